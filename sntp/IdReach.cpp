/*
 * Sorts the exception of one failed exchange into a TReach, and turns the results of several
 * servers into a single advice text when they are all alike.
 */
#include "sntp/IdReach.h"

#include <algorithm>

#include "sntp/IdSocketErrors.h"

namespace {

// Errors of a connection that never reached the other end: a firewall that refuses,
// resets or drops it, or no route there.
bool NeverConnected(int lastError) {
  switch (lastError) {
    case Id_WSAECONNREFUSED:
    case Id_WSAECONNRESET:
    case Id_WSAECONNABORTED:
    case Id_WSAETIMEDOUT:
    case Id_WSAENETUNREACH:
    case Id_WSAEHOSTUNREACH:
    case Id_WSAENETDOWN:
    case Id_WSAEHOSTDOWN: return true;
    default: return false;
  }
}

}  // namespace

TReach ReachOf(const Exception& error, bool inKeyExchange) {
  if (const auto* socket = dynamic_cast<const EIdSocketError*>(&error)) {
    // Tested whatever `inKeyExchange` says, since a plain server's name lookup can fail this way
    // too; a refused connection outside a key exchange ends as Further.
    if (socket->LastError() == Id_WSATRY_AGAIN) return TReach::NameNotLookedUp;
    if (inKeyExchange && NeverConnected(socket->LastError())) return TReach::KeyExchangeNotReached;
  }
  if (inKeyExchange && dynamic_cast<const EIdNtsTimedOut*>(&error) != nullptr) return TReach::KeyExchangeNotReached;
  return TReach::Further;
}

const char* UnreachedAdvice(const std::vector<TReach>& failures) {
  const auto every = [&](TReach reach) {
    // all_of is true of an empty list, so without the empty check no failures at all would read as
    // being offline.
    return !failures.empty() && std::all_of(failures.begin(), failures.end(), [&](TReach r) { return r == reach; });
  };
  if (every(TReach::NameNotLookedUp))
    return "This computer seems to be offline: no server's name could be looked up (the resolver gave no answer).";
  if (every(TReach::KeyExchangeNotReached))
    return "No NTS server could be reached: this network may block NTS (TCP port 4460). Where it lets web traffic "
           "through, authenticated time is had from web servers over HTTPS: type three or more, such as "
           "https://www.google.com https://www.cloudflare.com https://www.microsoft.com. Plain time, which anyone "
           "on the network path can forge, is had by typing a plain server such as time.cloudflare.com.";
  // Mixed failures end here, such as one NameNotLookedUp beside one KeyExchangeNotReached;
  // RaiseTheFirstError then rethrows the server's own error unchanged.
  return "";
}
