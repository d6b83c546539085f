/*
 * Implements the same fake sockets with Windows Sockets, turning its unsigned handles and error
 * values into the signed -1 and false the callers test. BindUdp and ListenTcp start the library;
 * the other calls need a socket from one of those and so rely on it having run.
 */
#include "FakeSockets.h"

// Windows Sockets before windows.h, which would bring the old one.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "sntp/os/IdSocketAddress.h"

namespace {

SOCKET Native(TFakeSocket socket) { return static_cast<SOCKET>(socket); }

// Windows Sockets for the tests' own sockets, started once.
void StartWinsock() {
  // A static local is initialised once even when several threads arrive together. A failed start
  // isn't reported here; the socket call after it then fails and the caller gets -1.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

}  // namespace

TFakeSocket BindUdp(const std::string& address, std::uint16_t port) {
  // Comes before inet_pton too, since Winsock functions fail until WSAStartup has run.
  StartWinsock();
  TIdPeer local{{}, port};
  if (inet_pton(AF_INET, address.c_str(), local.Address.Bytes.data()) != 1) {
    local.Address.Version = TIdIPVersion::IPv6;
    if (inet_pton(AF_INET6, address.c_str(), local.Address.Bytes.data()) != 1) return -1;
  }
  const SOCKET created = socket(SocketFamily(local.Address.Version), SOCK_DGRAM, 0);
  // SOCKET is unsigned, so failure is tested by INVALID_SOCKET and not by a value below 0.
  if (created == INVALID_SOCKET) return -1;
  sockaddr_storage record{};
  const socklen_t length = ToSocketAddress(local, record);
  if (bind(created, reinterpret_cast<const sockaddr*>(&record), length) != 0) {
    closesocket(created);
    return -1;
  }
  return static_cast<TFakeSocket>(created);
}

TFakeSocket ListenTcp(const std::string& address, std::uint16_t port) {
  StartWinsock();
  TIdPeer local{{}, port};
  if (inet_pton(AF_INET, address.c_str(), local.Address.Bytes.data()) != 1) return -1;
  const SOCKET created = socket(AF_INET, SOCK_STREAM, 0);
  if (created == INVALID_SOCKET) return -1;
  sockaddr_storage record{};
  const socklen_t length = ToSocketAddress(local, record);
  if (bind(created, reinterpret_cast<const sockaddr*>(&record), length) != 0 || listen(created, 8) != 0) {
    closesocket(created);
    return -1;
  }
  return static_cast<TFakeSocket>(created);
}

TFakeSocket AcceptTcp(TFakeSocket listening) {
  const SOCKET accepted = accept(Native(listening), nullptr, nullptr);
  return accepted == INVALID_SOCKET ? -1 : static_cast<TFakeSocket>(accepted);
}

std::uint16_t LocalPort(TFakeSocket socket) {
  sockaddr_storage local{};
  // Winsock takes the address length as an int, in and out.
  int length = sizeof local;
  getsockname(Native(socket), reinterpret_cast<sockaddr*>(&local), &length);
  return PeerOf(local).Port;
}

bool WaitReadable(TFakeSocket socket, int timeoutMs) {
  WSAPOLLFD entry{Native(socket), POLLRDNORM, 0};
  // WSAPoll gives 0 on a timeout and -1 on an error; both become false.
  return WSAPoll(&entry, 1, timeoutMs) > 0;
}

long ReceiveFrom(TFakeSocket socket, std::uint8_t* buffer, std::size_t capacity, TFakePeer& from) {
  sockaddr_storage sender{};
  int length = sizeof sender;
  const int received = recvfrom(Native(socket), reinterpret_cast<char*>(buffer), static_cast<int>(capacity), 0,
                                reinterpret_cast<sockaddr*>(&sender), &length);
  from = PeerOf(sender);
  // Winsock also fails where Linux would not: a datagram larger than the buffer is an error rather
  // than cut short, and an earlier send to a closed port can show up here as a reset. The fake
  // server passes over a -1 and goes on listening.
  return received == SOCKET_ERROR ? -1 : received;
}

void SendTo(TFakeSocket socket, const std::uint8_t* data, std::size_t length, const TFakePeer& to) {
  sockaddr_storage peer{};
  const socklen_t peerLength = ToSocketAddress(to, peer);
  sendto(Native(socket), reinterpret_cast<const char*>(data), static_cast<int>(length), 0,
         reinterpret_cast<const sockaddr*>(&peer), peerLength);
}

// Sockets need closesocket here; the C library's close takes file descriptors, which these are
// not.
void CloseSocket(TFakeSocket socket) { closesocket(Native(socket)); }

std::optional<int> OpenHandles() {
  DWORD count = 0;
  // A count of 0 can't be true of a running process, so it is taken as not counted.
  if (!GetProcessHandleCount(GetCurrentProcess(), &count) || count == 0) return std::nullopt;
  return static_cast<int>(count);
}

// With no value, ExpectHeapGrowthBelow prints a note and checks nothing.
std::optional<std::size_t> HeapInUse() { return std::nullopt; }
