#pragma once
// The few system calls the fake server and the tests make themselves, one
// implementation file per system: IPv4 and IPv6 sockets, each failure reported as the Linux
// calls do (-1, false), the count of the process's open handles, and the heap in use.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sntp/os/IdStack.h"

using TFakeSocket = std::intptr_t;

// Where a datagram came from, to send the answer back there.
using TFakePeer = TIdPeer;

// A UDP socket bound to address:port, the address IPv4 ("127.0.0.1") or IPv6 ("::1")
// (port 0: the system chooses); -1 when it can't be.
TFakeSocket BindUdp(const std::string& address, std::uint16_t port);
std::uint16_t LocalPort(TFakeSocket socket);
bool WaitReadable(TFakeSocket socket, int timeoutMs);
// The datagram's length, or -1.
long ReceiveFrom(TFakeSocket socket, std::uint8_t* buffer, std::size_t capacity, TFakePeer& from);
void SendTo(TFakeSocket socket, const std::uint8_t* data, std::size_t length, const TFakePeer& to);
void CloseSocket(TFakeSocket socket);

// A TCP socket listening on an IPv4 address:port (port 0: the system chooses);
// connections complete (in its backlog) whether or not anyone takes them. -1 when it
// can't be.
TFakeSocket ListenTcp(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
// A TCP port of 127.0.0.1 that nobody listens on: one the system just gave and took back.
inline std::uint16_t ClosedTcpPort() {
  const TFakeSocket closed = ListenTcp();
  const std::uint16_t port = LocalPort(closed);
  CloseSocket(closed);
  return port;
}

// A connection the listening socket has, blocking; -1 when there is none.
TFakeSocket AcceptTcp(TFakeSocket listening);

// How many files, sockets and other handles the process has open, where this system
// tells (Wine doesn't count them).
std::optional<int> OpenHandles();

// The bytes the C library's heap has in use, where this system tells.
std::optional<std::size_t> HeapInUse();
