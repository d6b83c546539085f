#include "sntp/IdStack.h"

// Windows Sockets before windows.h, which would bring the old one.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sntp/IdSocketAddress.h"

namespace {

// Windows Sockets, started once for the process and kept until it ends.
struct TWinsock {
  TWinsock() {
    WSADATA data;
    FStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~TWinsock() {
    if (FStarted) WSACleanup();
  }
  bool FStarted = false;
};

int StartWinsock() {
  static const TWinsock winsock;
  return winsock.FStarted ? 0 : WSASYSNOTREADY;
}

SOCKET Native(TIdSocketHandle socket) { return static_cast<SOCKET>(socket); }

// The name as UTF-16, for the resolver; invalid UTF-8 becomes U+FFFD.
std::wstring Utf16(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

}  // namespace

int IdResolve(const std::string& host, TIdIPVersion version, bool numericOnly, TIdAddress& address) {
  if (const int error = StartWinsock()) return error;
  ADDRINFOW hints{};
  hints.ai_family = SocketFamily(version);
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
  ADDRINFOW* found = nullptr;
  if (const int error = GetAddrInfoW(Utf16(host).c_str(), nullptr, &hints, &found); error != 0) return error;
  address = AddressOf(found->ai_addr);
  FreeAddrInfoW(found);
  return 0;
}

bool IdRoutable(const TIdAddress& address) {
  if (StartWinsock() != 0) return true;
  const SOCKET probe = WSASocketW(SocketFamily(address.Version), SOCK_DGRAM, IPPROTO_UDP, nullptr, 0,
                                  WSA_FLAG_NO_HANDLE_INHERIT);
  if (probe == INVALID_SOCKET) return true;
  // Connecting a datagram socket only chooses its route.
  sockaddr_storage peer{};
  const socklen_t length = ToSocketAddress(TIdPeer{address, 123}, peer);
  const int error = connect(probe, reinterpret_cast<const sockaddr*>(&peer), length) != 0 ? WSAGetLastError() : 0;
  const bool unreachable = error == WSAENETUNREACH || error == WSAEHOSTUNREACH;
  closesocket(probe);
  return !unreachable;
}

int IdOpenUDPSocket(TIdIPVersion version, TIdSocketHandle& socket) {
  if (const int error = StartWinsock()) return error;
  // Address reuse and broadcast are off on a new socket; child processes don't inherit it.
  const SOCKET created =
      WSASocketW(SocketFamily(version), SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (created == INVALID_SOCKET) return WSAGetLastError();
  // IPv4 has its own socket (IPv6 alone is Windows' default; set, not assumed).
  const DWORD on = 1;
  // Non-blocking, so a receive with nothing waiting says so instead of waiting.
  u_long nonBlocking = 1;
  if ((version == TIdIPVersion::IPv6 &&
       setsockopt(created, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&on), sizeof on) != 0) ||
      ioctlsocket(created, FIONBIO, &nonBlocking) != 0) {
    const int error = WSAGetLastError();
    closesocket(created);
    return error;
  }
  socket = static_cast<TIdSocketHandle>(created);
  return 0;
}

int IdBindAnyPort(TIdSocketHandle socket, TIdIPVersion version) {
  // The unspecified address of either version is all zeros.
  sockaddr_storage any{};
  const socklen_t length = ToSocketAddress(TIdPeer{TIdAddress{version}, 0}, any);
  if (bind(Native(socket), reinterpret_cast<const sockaddr*>(&any), length) != 0) return WSAGetLastError();
  return 0;
}

int IdSendTo(TIdSocketHandle socket, const std::uint8_t* data, std::size_t length, const TIdPeer& to,
             std::size_t& sent) {
  sockaddr_storage peer{};
  const socklen_t peerLength = ToSocketAddress(to, peer);
  const int result = sendto(Native(socket), reinterpret_cast<const char*>(data), static_cast<int>(length), 0,
                            reinterpret_cast<const sockaddr*>(&peer), peerLength);
  if (result == SOCKET_ERROR) return WSAGetLastError();
  sent = static_cast<std::size_t>(result);
  return 0;
}

int IdWaitReadable(TIdSocketHandle socket, int timeoutMs, bool& readable) {
  WSAPOLLFD entry{Native(socket), POLLRDNORM, 0};
  const int result = WSAPoll(&entry, 1, timeoutMs);
  if (result == SOCKET_ERROR) return WSAGetLastError();
  readable = result > 0;
  return 0;
}

int IdReceiveFrom(TIdSocketHandle socket, std::uint8_t* buffer, std::size_t capacity, std::size_t& length,
                  TIdPeer& from, std::optional<std::chrono::system_clock::time_point>& arrived) {
  // Windows doesn't say here when a datagram arrived.
  arrived.reset();
  // Windows cuts an oversized datagram without saying how long it was, so it is read
  // whole into room for the largest one and its full length reported.
  thread_local std::vector<char> scratch(65536);
  sockaddr_storage sender{};
  int senderLength = sizeof sender;
  const int result = recvfrom(Native(socket), scratch.data(), static_cast<int>(scratch.size()), 0,
                              reinterpret_cast<sockaddr*>(&sender), &senderLength);
  if (result == SOCKET_ERROR) return WSAGetLastError();
  length = static_cast<std::size_t>(result);
  std::memcpy(buffer, scratch.data(), std::min(length, capacity));
  from = PeerOf(sender);
  return 0;
}

void IdCloseSocket(TIdSocketHandle socket) { closesocket(Native(socket)); }
