#include "sntp/IdUDPClient.h"

#include <algorithm>

#include "sntp/IdAntiFreeze.h"
#include "sntp/IdException.h"
#include "sntp/IdHost.h"
#include "sntp/IdSocketErrors.h"
#include "sntp/os/IdDeadline.h"

namespace {

// A turn of the window longer than this may have left a datagram waiting in the
// socket long enough to matter to its arrival time.
constexpr std::chrono::milliseconds LongTurn(5);

}  // namespace

TIdUDPClient::~TIdUDPClient() {
  for (const TSocket& socket : {FSocketIPv4, FSocketIPv6})
    if (socket.Handle != IdInvalidSocket) IdCloseSocket(socket.Handle);
}

TIdUDPClient::TSocket& TIdUDPClient::Socket(TIdIPVersion version) {
  return version == TIdIPVersion::IPv6 ? FSocketIPv6 : FSocketIPv4;
}

const TIdUDPClient::TSocket& TIdUDPClient::EnsureSocket(TIdIPVersion version) {
  TSocket& kept = Socket(version);
  if (kept.Handle != IdInvalidSocket) return kept;
  TIdSocketHandle socket = IdInvalidSocket;
  if (const int error = IdOpenUDPSocket(version, socket)) RaiseSocketError(error);
  if (IdBindAnyPort(socket, version) != 0) {
    IdCloseSocket(socket);
    throw EIdCouldNotBindSocket();
  }
  kept = {socket, IdStampDepartures(socket)};
  return kept;
}

TIdPeer TIdUDPClient::ResolvePeer() const { return TIdPeer{ResolveHost(FHost), FPort}; }

void TIdUDPClient::SendBuffer(const TIdPeer& peer, const TIdBytes& buffer) {
  const TSocket& socket = EnsureSocket(peer.Address.Version);
  std::size_t sent = 0;
  FLastDeparture.reset();
  FSentAt = std::chrono::system_clock::now();
  const int error = socket.StampsDepartures
                        ? IdSendToStamped(socket.Handle, buffer.data(), buffer.size(), peer, sent, FLastDeparture)
                        : IdSendTo(socket.Handle, buffer.data(), buffer.size(), peer, sent);
  if (error != 0) {
    if (error == Id_WSAEMSGSIZE) throw EIdPackageSizeTooBig();
    RaiseSocketError(error);
  }
  if (sent < buffer.size()) throw EIdNotAllBytesSent();
  FPeer = peer;
}

std::size_t TIdUDPClient::ReceiveBuffer(TIdBytes& buffer, const TIdDatagramJudge& judge) {
  // The socket the last send went out on.
  const TIdSocketHandle socket = Socket(FPeer.Address.Version).Handle;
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
      // A stamp that this process's clock can't place between the send and now is of
      // another clock (the system clock stepped meanwhile, or a process whose clock is
      // moved, as libfaketime moves it): the arrival isn't known.
      if (datagram.Arrived && *datagram.Arrived >= FSentAt && *datagram.Arrived <= std::chrono::system_clock::now())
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
