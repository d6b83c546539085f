#pragma once
// The operating system's datagram sockets (IPv4 and IPv6) and resolver, one
// implementation file per platform, each written the same way: sockets non-blocking
// from the start, a call interrupted by a signal made again, a datagram too long for
// the buffer read as far as it fits and said to be cut. Each call returns 0 or the
// Windows Sockets number of its failure.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sntp/IdAddress.h"

using TIdSocketHandle = std::intptr_t;
inline constexpr TIdSocketHandle IdInvalidSocket = -1;

// The first address of the given version that the resolver gives for a name. With
// `numericOnly` the text must be such an address itself and nothing is asked.
int IdResolve(const std::string& host, TIdIPVersion version, bool numericOnly, TIdAddress& address);

// Whether the system has a route to the address; true where it can't tell. Sends
// nothing.
bool IdRoutable(const TIdAddress& address);

// A new non-blocking UDP socket of the given version, with address reuse and
// broadcast off (an IPv6 one takes IPv6 alone), which notes when each datagram arrives
// where the system can.
int IdOpenUDPSocket(TIdIPVersion version, TIdSocketHandle& socket);

// Binds to any local address of the version and a port the system chooses.
int IdBindAnyPort(TIdSocketHandle socket, TIdIPVersion version);

int IdSendTo(TIdSocketHandle socket, const std::uint8_t* data, std::size_t length, const TIdPeer& to,
             std::size_t& sent);

// Asks the system to stamp when each datagram sent on the socket leaves; false where
// it has no such stamps (an old kernel, Wine, Windows before 10).
bool IdStampDepartures(TIdSocketHandle socket);

// How long a stamped send waits for its stamp. Where the system stamps, the stamp is
// there by the time the send returns; a driver that never stamps costs this much.
inline constexpr std::chrono::milliseconds IdDepartureStampWait{10};

// Sends as IdSendTo on a socket whose departures are stamped, then waits at most
// IdDepartureStampWait for the stamp: `departed` is when the datagram left, by the
// system clock, and stays empty when no stamp came in that time.
int IdSendToStamped(TIdSocketHandle socket, const std::uint8_t* data, std::size_t length, const TIdPeer& to,
                    std::size_t& sent, std::optional<std::chrono::system_clock::time_point>& departed);

// Waits at most timeoutMs for a datagram; an interrupted wait reports none.
int IdWaitReadable(TIdSocketHandle socket, int timeoutMs, bool& readable);

// A datagram taken from a socket.
struct TIdReceived {
  std::size_t Length = 0;  // bytes stored, at most the buffer's capacity
  bool Truncated = false;  // the datagram was longer than the buffer; its rest is lost
  TIdPeer From;
  // When it arrived, by the system clock, where the system tells.
  std::optional<std::chrono::system_clock::time_point> Arrived;
};

// Takes one waiting datagram into `buffer`. Nothing waiting gives Id_WSAEWOULDBLOCK.
int IdReceiveFrom(TIdSocketHandle socket, std::uint8_t* buffer, std::size_t capacity, TIdReceived& received);

void IdCloseSocket(TIdSocketHandle socket);

// A new non-blocking TCP socket of the peer's version, Nagle's algorithm off (each
// short message goes out at once instead of waiting for the last one's
// acknowledgement), with a connection to the peer begun. 0 once it is under way.
int IdOpenTCPConnection(const TIdPeer& to, TIdSocketHandle& socket);
// Waits at most timeoutMs for the socket to take data (a connection begun: made or
// failed); an interrupted wait reports it doesn't.
int IdWaitWritable(TIdSocketHandle socket, int timeoutMs, bool& writable);
// How the connection begun on the socket went: 0 when it was made.
int IdConnectionError(TIdSocketHandle socket);
