/*
 * Implements the fake sockets with the POSIX calls of Linux. Addresses pass between TIdPeer and
 * sockaddr_storage through ToSocketAddress and PeerOf, so the callers never handle the system's
 * records. A socket from BindUdp or ListenTcp belongs to the caller until CloseSocket.
 */
#include "FakeSockets.h"

#include <dirent.h>
#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include "sntp/os/IdSocketAddress.h"

TFakeSocket BindUdp(const std::string& address, std::uint16_t port) {
  TIdPeer local{{}, port};
  // The text is tried as IPv4 first and as IPv6 only when that fails; names are not looked up, so
  // "localhost" gives -1.
  if (inet_pton(AF_INET, address.c_str(), local.Address.Bytes.data()) != 1) {
    local.Address.Version = TIdIPVersion::IPv6;
    if (inet_pton(AF_INET6, address.c_str(), local.Address.Bytes.data()) != 1) return -1;
  }
  // SOCK_CLOEXEC keeps the descriptor out of programs the tests start.
  const int descriptor = socket(SocketFamily(local.Address.Version), SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return -1;
  sockaddr_storage record{};
  const socklen_t length = ToSocketAddress(local, record);
  if (bind(descriptor, reinterpret_cast<const sockaddr*>(&record), length) != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

// Gives the real port after a bind to port 0, where the system chose it.
std::uint16_t LocalPort(TFakeSocket socket) {
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  getsockname(static_cast<int>(socket), reinterpret_cast<sockaddr*>(&local), &length);
  return PeerOf(local).Port;
}

bool WaitReadable(TFakeSocket socket, int timeoutMs) {
  pollfd entry{static_cast<int>(socket), POLLIN, 0};
  // A timeout (0) and a failed poll (-1) both come out as false, so callers simply ask again.
  return poll(&entry, 1, timeoutMs) > 0;
}

long ReceiveFrom(TFakeSocket socket, std::uint8_t* buffer, std::size_t capacity, TFakePeer& from) {
  sockaddr_storage sender{};
  socklen_t length = sizeof sender;
  const ssize_t received =
      recvfrom(static_cast<int>(socket), buffer, capacity, 0, reinterpret_cast<sockaddr*>(&sender), &length);
  from = PeerOf(sender);
  // A failure stays -1, and an empty datagram is 0, which is no error for UDP.
  return static_cast<long>(received);
}

void SendTo(TFakeSocket socket, const std::uint8_t* data, std::size_t length, const TFakePeer& to) {
  sockaddr_storage peer{};
  const socklen_t peerLength = ToSocketAddress(to, peer);
  sendto(static_cast<int>(socket), data, length, 0, reinterpret_cast<const sockaddr*>(&peer), peerLength);
}

void CloseSocket(TFakeSocket socket) { close(static_cast<int>(socket)); }

TFakeSocket ListenTcp(const std::string& address, std::uint16_t port) {
  TIdPeer local{{}, port};
  if (inet_pton(AF_INET, address.c_str(), local.Address.Bytes.data()) != 1) return -1;
  const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return -1;
  sockaddr_storage record{};
  const socklen_t length = ToSocketAddress(local, record);
  // Up to about eight finished connections wait here until AcceptTcp takes them.
  if (bind(descriptor, reinterpret_cast<const sockaddr*>(&record), length) != 0 || listen(descriptor, 8) != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

TFakeSocket AcceptTcp(TFakeSocket listening) {
  return accept4(static_cast<int>(listening), nullptr, nullptr, SOCK_CLOEXEC);
}

std::optional<int> OpenHandles() {
  int count = 0;
  // Each call counts the same three extra entries (".", ".." and this folder's own descriptor), so
  // they cancel out when two readings are compared.
  DIR* folder = opendir("/proc/self/fd");
  while (readdir(folder) != nullptr) ++count;
  closedir(folder);
  return count;
}

std::optional<std::size_t> HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return std::nullopt;  // AddressSanitizer's allocator keeps mallinfo2's count empty
#else
  return mallinfo2().uordblks;
#endif
}
