#include "sntp/IdHost.h"

#include "sntp/IdAntiFreeze.h"
#include "sntp/IdException.h"
#include "sntp/IdSocketErrors.h"

namespace {

// IPv4 first, as ever; IPv6 for a name the resolver knows no IPv4 address of, or
// whose IPv4 address this machine has no route to (an IPv6-only network).
int LookUp(const std::string& host, TIdAddress& address) {
  const int error = IdResolve(host, TIdIPVersion::IPv4, false, address);
  if (error == 0 && IdRoutable(address)) return 0;
  // Only an answer that the name has no IPv4 address leads on to IPv6. Any other resolver error
  // ends the lookup here.
  if (error != 0 && error != Id_WSAHOST_NOT_FOUND && error != Id_WSANO_DATA) return error;
  TIdAddress ipv6;
  // The IPv6 result goes into its own variable so that a failed lookup leaves the IPv4 one alone.
  // When an IPv4 address was found without a route, error is still 0 here, and a failed IPv6
  // lookup then returns success with that IPv4 address.
  if (IdResolve(host, TIdIPVersion::IPv6, false, ipv6) != 0) return error;
  address = ipv6;
  return 0;
}

}  // namespace

TIdAddress ResolveHost(const std::string& host) {
  if (const auto literal = LiteralIPv4(host)) return TIdAddress::IPv4(*literal);
  TIdAddress address;
  const std::string unbracketed = Unbracketed(host);
  // A failure here isn't raised. The text goes on to the ordinary lookup as it was given, brackets
  // included, and that lookup's error is the one reported.
  if (unbracketed.find(':') != std::string::npos && IdResolve(unbracketed, TIdIPVersion::IPv6, true, address) == 0)
    return address;
  // A resolver that doesn't answer can take many seconds.
  int error = 0;
  // The lambda writes to locals that are read right after the call, so RunAside must not return
  // before the lookup has ended.
  TIdAntiFreeze::RunAside([&] { error = LookUp(host, address); });
  if (error != 0) RaiseSocketError(error);
  return address;
}
