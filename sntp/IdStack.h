#pragma once
// The operating system's IPv4 datagram sockets and resolver, one implementation file
// per platform. Each call returns 0 or the Windows Sockets number of its failure.

#include <chrono>
#include <cstddef>
#include <optional>
#include <cstdint>
#include <string>

using TIdSocketHandle = std::intptr_t;
inline constexpr TIdSocketHandle IdInvalidSocket = -1;

// An IPv4 address and UDP port, both in host byte order.
struct TIdPeer {
  std::uint32_t Address = 0;
  std::uint16_t Port = 0;
  bool operator==(const TIdPeer&) const = default;
};

// The first IPv4 address the system's resolver gives for a name.
int IdResolveIPv4(const std::string& host, std::uint32_t& address);

// A new IPv4 UDP socket with address reuse and broadcast off, which notes when each
// datagram arrives where the system can.
int IdOpenUDPSocket(TIdSocketHandle& socket);

// Binds to any local address and a port the system chooses.
int IdBindAnyPort(TIdSocketHandle socket);

int IdSendTo(TIdSocketHandle socket, const std::uint8_t* data, std::size_t length, const TIdPeer& to,
             std::size_t& sent);

// Waits at most timeoutMs for a datagram; an interrupted wait reports none.
int IdWaitReadable(TIdSocketHandle socket, int timeoutMs, bool& readable);

// Takes one waiting datagram. `length` is the datagram's full length, which exceeds
// `capacity` when the datagram didn't fit; only `capacity` bytes are stored then.
// `arrived` is when it arrived, by the system clock, where the system tells.
// Nothing waiting gives Id_WSAEWOULDBLOCK.
int IdReceiveFrom(TIdSocketHandle socket, std::uint8_t* buffer, std::size_t capacity, std::size_t& length,
                  TIdPeer& from, std::optional<std::chrono::system_clock::time_point>& arrived);

void IdCloseSocket(TIdSocketHandle socket);
