#include "sntp/IdUDPClient.h"

#include <algorithm>

#include "sntp/IdAntiFreeze.h"
#include "sntp/IdException.h"
#include "sntp/IdHost.h"
#include "sntp/IdSocketErrors.h"

namespace {

// Whole milliseconds left until the deadline, rounded up so a wait never ends early.
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// A turn of the window longer than this may have left a datagram waiting in the
// socket long enough to matter to its arrival time.
constexpr std::chrono::milliseconds LongTurn(5);

}  // namespace

TIdUDPClient::~TIdUDPClient() {
  for (const TIdSocketHandle socket : {FSocketIPv4, FSocketIPv6})
    if (socket != IdInvalidSocket) IdCloseSocket(socket);
}

TIdSocketHandle& TIdUDPClient::Socket(TIdIPVersion version) {
  return version == TIdIPVersion::IPv6 ? FSocketIPv6 : FSocketIPv4;
}

TIdSocketHandle TIdUDPClient::EnsureSocket(TIdIPVersion version) {
  TIdSocketHandle& kept = Socket(version);
  if (kept != IdInvalidSocket) return kept;
  TIdSocketHandle socket = IdInvalidSocket;
  if (const int error = IdOpenUDPSocket(version, socket)) RaiseSocketError(error);
  if (IdBindAnyPort(socket, version) != 0) {
    IdCloseSocket(socket);
    throw EIdCouldNotBindSocket();
  }
  kept = socket;
  return socket;
}

TIdPeer TIdUDPClient::ResolvePeer() const { return TIdPeer{ResolveHost(FHost), FPort}; }

void TIdUDPClient::SendBuffer(const TIdPeer& peer, const TIdBytes& buffer) {
  const TIdSocketHandle socket = EnsureSocket(peer.Address.Version);
  std::size_t sent = 0;
  if (const int error = IdSendTo(socket, buffer.data(), buffer.size(), peer, sent)) {
    if (error == Id_WSAEMSGSIZE) throw EIdPackageSizeTooBig();
    RaiseSocketError(error);
  }
  if (sent < buffer.size()) throw EIdNotAllBytesSent();
  FPeer = peer;
}

std::size_t TIdUDPClient::ReceiveBuffer(TIdBytes& buffer, const TIdDatagramJudge& judge) {
  // The socket the last send went out on.
  const TIdSocketHandle socket = Socket(FPeer.Address.Version);
  if (socket == IdInvalidSocket) throw EIdNotASocket();
  // One deadline for the whole receive, so dropped datagrams can't stretch the wait.
  const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(FReceiveTimeout);
  FLastArrival.reset();
  FDataWaitedOutLongTurn = false;
  while (WaitForData(socket, deadline)) {
    TIdReceived datagram;
    const int error = IdReceiveFrom(socket, buffer.data(), buffer.size(), datagram);
    if (error != 0 && error != Id_WSAEWOULDBLOCK) RaiseSocketError(error);
    if (error == 0 && datagram.From == FPeer &&
        judge(buffer.data(), datagram.Length, datagram.Truncated) == TIdDatagramAction::Take) {
      FLastArrival = datagram.Arrived;
      return datagram.Length;
    }
    // Datagrams to drop can keep the socket from ever running dry.
    if (TClock::now() >= deadline) return 0;
  }
  return 0;
}

bool TIdUDPClient::WaitForData(TIdSocketHandle socket, TClock::time_point deadline) {
  TIdAntiFreeze* const antiFreeze = TIdAntiFreeze::ForThisThread();
  const auto processMessages = [&] {
    const TClock::time_point start = TClock::now();
    antiFreeze->DoProcess();
    // Data waiting when a long turn ends came in during the turn, or before it.
    bool waiting = false;
    if (TClock::now() - start > LongTurn && IdWaitReadable(socket, 0, waiting) == 0 && waiting)
      FDataWaitedOutLongTurn = true;
  };
  for (;;) {
    // The window's turn is due a slice after its last one, whatever waited meanwhile
    // (a lookup, an earlier receive, a stream of datagrams to drop): no wait outlasts it.
    if (antiFreeze != nullptr && TClock::now() >= antiFreeze->NextTurn()) processMessages();
    int slice = MillisecondsUntil(deadline);
    if (antiFreeze != nullptr) slice = std::min(slice, MillisecondsUntil(antiFreeze->NextTurn()));
    bool readable = false;
    if (const int error = IdWaitReadable(socket, slice, readable)) RaiseSocketError(error);
    if (readable) return true;
    if (antiFreeze != nullptr) processMessages();
    if (TClock::now() >= deadline) return false;
  }
}
