#pragma once
// An unconnected UDP client: Host is looked up afresh for each send, which goes to
// Host:Port over IPv4 or IPv6; a receive takes only datagrams from where the last
// send went.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sntp/os/IdStack.h"

using TIdBytes = std::vector<std::uint8_t>;

enum class TIdDatagramAction { Take, Drop };

// What the caller makes of a datagram from the peer: `length` bytes of it were read,
// and it was longer when `truncated`. It may raise, which ends the receive.
using TIdDatagramJudge = std::function<TIdDatagramAction(const std::uint8_t* data, std::size_t length, bool truncated)>;

class TIdUDPClient {
public:
  TIdUDPClient() = default;
  virtual ~TIdUDPClient();
  TIdUDPClient(const TIdUDPClient&) = delete;
  TIdUDPClient& operator=(const TIdUDPClient&) = delete;

  const std::string& Host() const { return FHost; }
  // Where the last send went.
  const TIdPeer& LastPeer() const { return FPeer; }
  void SetHost(std::string host) { FHost = std::move(host); }
  std::uint16_t Port() const { return FPort; }
  void SetPort(std::uint16_t port) { FPort = port; }
  int ReceiveTimeout() const { return FReceiveTimeout; }  // milliseconds
  void SetReceiveTimeout(int milliseconds) { FReceiveTimeout = milliseconds; }

  // Host:Port, Host looked up afresh (a literal address needs no lookup). Raises the
  // socket error of a failed lookup. A lookup can take long: a caller that stamps a
  // datagram with the time looks up first.
  TIdPeer ResolvePeer() const;

  // Sends one datagram to a peer that ResolvePeer gave. Each IP version has a socket
  // of its own, made at the first send to such an address and kept until the client
  // goes.
  void SendBuffer(const TIdPeer& peer, const TIdBytes& buffer);

  // When the datagram of the last send left, by the system clock, where the system
  // stamped it in time (Linux does; Wine doesn't): a process held up between reading
  // the time it carries and the send can't make it look older than it is.
  std::optional<std::chrono::system_clock::time_point> LastDeparture() const { return FLastDeparture; }

  // Waits up to ReceiveTimeout for a datagram from the peer of the last send that
  // `judge` takes, reads it into `buffer` and returns how many bytes of it were read;
  // 0 when the time runs out first. Datagrams from elsewhere, and those the judge
  // drops, are dropped and the wait goes on until the same deadline, which a stream of
  // them can't push back.
  std::size_t ReceiveBuffer(TIdBytes& buffer, const TIdDatagramJudge& judge);

  // When the datagram the last receive took arrived, by the system clock, where the
  // system tells (Linux does; Windows doesn't).
  std::optional<std::chrono::system_clock::time_point> LastArrival() const { return FLastArrival; }
  // Whether, during the last receive, data was waiting when a turn of the window of
  // more than a few milliseconds ended: a datagram taken then may have waited in the
  // socket that long.
  bool DataWaitedOutLongTurn() const { return FDataWaitedOutLongTurn; }

private:
  using TClock = std::chrono::steady_clock;

  struct TSocket {
    TIdSocketHandle Handle = IdInvalidSocket;
    bool StampsDepartures = false;
  };

  TSocket& Socket(TIdIPVersion version);
  const TSocket& EnsureSocket(TIdIPVersion version);
  bool WaitForData(TIdSocketHandle socket, TClock::time_point deadline);

  std::string FHost;
  std::uint16_t FPort = 0;
  int FReceiveTimeout = 0;
  TSocket FSocketIPv4;
  TSocket FSocketIPv6;
  TIdPeer FPeer;
  std::chrono::system_clock::time_point FSentAt;  // just before the last send
  std::optional<std::chrono::system_clock::time_point> FLastDeparture;
  std::optional<std::chrono::system_clock::time_point> FLastArrival;
  bool FDataWaitedOutLongTurn = false;
};
