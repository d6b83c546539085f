#include "FakeSockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

namespace {

sockaddr_in Ipv4(std::uint32_t address, std::uint16_t port) {
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_addr.s_addr = htonl(address);
  socketAddress.sin_port = htons(port);
  return socketAddress;
}

SOCKET Native(TFakeSocket socket) { return static_cast<SOCKET>(socket); }

// Windows Sockets for the tests' own sockets, started once.
void StartWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

}  // namespace

TFakeSocket BindUdp(const std::string& address, std::uint16_t port) {
  StartWinsock();
  in_addr parsed{};
  if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return -1;
  const SOCKET created = socket(AF_INET, SOCK_DGRAM, 0);
  if (created == INVALID_SOCKET) return -1;
  const sockaddr_in local = Ipv4(ntohl(parsed.s_addr), port);
  if (bind(created, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    closesocket(created);
    return -1;
  }
  return static_cast<TFakeSocket>(created);
}

std::uint16_t LocalPort(TFakeSocket socket) {
  sockaddr_in local{};
  int length = sizeof local;
  getsockname(Native(socket), reinterpret_cast<sockaddr*>(&local), &length);
  return ntohs(local.sin_port);
}

bool WaitReadable(TFakeSocket socket, int timeoutMs) {
  WSAPOLLFD entry{Native(socket), POLLRDNORM, 0};
  return WSAPoll(&entry, 1, timeoutMs) > 0;
}

long ReceiveFrom(TFakeSocket socket, std::uint8_t* buffer, std::size_t capacity, TFakePeer& from) {
  sockaddr_in sender{};
  int length = sizeof sender;
  const int received = recvfrom(Native(socket), reinterpret_cast<char*>(buffer), static_cast<int>(capacity), 0,
                                reinterpret_cast<sockaddr*>(&sender), &length);
  from = {ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port)};
  return received == SOCKET_ERROR ? -1 : received;
}

void SendTo(TFakeSocket socket, const std::uint8_t* data, std::size_t length, const TFakePeer& to) {
  const sockaddr_in peer = Ipv4(to.Address, to.Port);
  sendto(Native(socket), reinterpret_cast<const char*>(data), static_cast<int>(length), 0,
         reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
}

void CloseSocket(TFakeSocket socket) { closesocket(Native(socket)); }

std::optional<int> OpenHandles() {
  DWORD count = 0;
  if (!GetProcessHandleCount(GetCurrentProcess(), &count) || count == 0) return std::nullopt;
  return static_cast<int>(count);
}

std::optional<std::size_t> HeapInUse() { return std::nullopt; }
