#include "FakeSockets.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Ipv4(std::uint32_t address, std::uint16_t port) {
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_addr.s_addr = htonl(address);
  socketAddress.sin_port = htons(port);
  return socketAddress;
}

}  // namespace

TFakeSocket BindUdp(const std::string& address, std::uint16_t port) {
  in_addr parsed{};
  if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return -1;
  const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return -1;
  const sockaddr_in local = Ipv4(ntohl(parsed.s_addr), port);
  if (bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

std::uint16_t LocalPort(TFakeSocket socket) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  getsockname(static_cast<int>(socket), reinterpret_cast<sockaddr*>(&local), &length);
  return ntohs(local.sin_port);
}

bool WaitReadable(TFakeSocket socket, int timeoutMs) {
  pollfd entry{static_cast<int>(socket), POLLIN, 0};
  return poll(&entry, 1, timeoutMs) > 0;
}

long ReceiveFrom(TFakeSocket socket, std::uint8_t* buffer, std::size_t capacity, TFakePeer& from) {
  sockaddr_in sender{};
  socklen_t length = sizeof sender;
  const ssize_t received =
      recvfrom(static_cast<int>(socket), buffer, capacity, 0, reinterpret_cast<sockaddr*>(&sender), &length);
  from = {ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port)};
  return static_cast<long>(received);
}

void SendTo(TFakeSocket socket, const std::uint8_t* data, std::size_t length, const TFakePeer& to) {
  const sockaddr_in peer = Ipv4(to.Address, to.Port);
  sendto(static_cast<int>(socket), data, length, 0, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
}

void CloseSocket(TFakeSocket socket) { close(static_cast<int>(socket)); }

std::optional<int> OpenHandles() {
  int count = 0;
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
