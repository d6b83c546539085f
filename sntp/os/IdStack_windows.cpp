#include "sntp/os/IdStack.h"

// Windows Sockets before windows.h, which would bring the old one.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "sntp/os/IdSocketAddress.h"
#include "sntp/os/IdUtf16.h"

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

// Makes a socket call again while it reports an interrupted call.
template <class Call>
int Uninterrupted(const Call& call) {
  int result;
  do result = call();
  while (result == SOCKET_ERROR && WSAGetLastError() == WSAEINTR);
  return result;
}

// Waits at most timeoutMs for one of `events` on the socket.
int WaitFor(TIdSocketHandle socket, SHORT events, int timeoutMs, bool& ready) {
  WSAPOLLFD entry{Native(socket), events, 0};
  const int result = WSAPoll(&entry, 1, timeoutMs);
  if (result == SOCKET_ERROR) return WSAGetLastError();
  ready = result > 0;
  return 0;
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
  const SOCKET probe =
      WSASocketW(SocketFamily(address.Version), SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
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
  // Non-blocking from the start, as on every system.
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
  const int result = Uninterrupted([&] {
    return sendto(Native(socket), reinterpret_cast<const char*>(data), static_cast<int>(length), 0,
                  reinterpret_cast<const sockaddr*>(&peer), peerLength);
  });
  if (result == SOCKET_ERROR) return WSAGetLastError();
  sent = static_cast<std::size_t>(result);
  return 0;
}

int IdWaitReadable(TIdSocketHandle socket, int timeoutMs, bool& readable) {
  return WaitFor(socket, POLLRDNORM, timeoutMs, readable);
}

int IdReceiveFrom(TIdSocketHandle socket, std::uint8_t* buffer, std::size_t capacity, TIdReceived& received) {
  sockaddr_storage sender{};
  int senderLength = sizeof sender;
  const int result = Uninterrupted([&] {
    return recvfrom(Native(socket), reinterpret_cast<char*>(buffer), static_cast<int>(capacity), 0,
                    reinterpret_cast<sockaddr*>(&sender), &senderLength);
  });
  // A datagram longer than the buffer fills it and is reported as this error.
  const bool truncated = result == SOCKET_ERROR && WSAGetLastError() == WSAEMSGSIZE;
  if (result == SOCKET_ERROR && !truncated) return WSAGetLastError();
  received.Length = truncated ? capacity : static_cast<std::size_t>(result);
  received.Truncated = truncated;
  received.From = PeerOf(sender);
  // Windows doesn't say here when a datagram arrived.
  received.Arrived.reset();
  return 0;
}

void IdCloseSocket(TIdSocketHandle socket) { closesocket(Native(socket)); }

int IdOpenTCPConnection(const TIdPeer& to, TIdSocketHandle& socket) {
  if (const int error = StartWinsock()) return error;
  const SOCKET created =
      WSASocketW(SocketFamily(to.Address.Version), SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (created == INVALID_SOCKET) return WSAGetLastError();
  const DWORD on = 1;
  u_long nonBlocking = 1;
  sockaddr_storage peer{};
  const socklen_t length = ToSocketAddress(to, peer);
  if (setsockopt(created, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on) != 0 ||
      ioctlsocket(created, FIONBIO, &nonBlocking) != 0 ||
      (connect(created, reinterpret_cast<const sockaddr*>(&peer), length) != 0 &&
       WSAGetLastError() != WSAEWOULDBLOCK)) {
    const int error = WSAGetLastError();
    closesocket(created);
    return error;
  }
  socket = static_cast<TIdSocketHandle>(created);
  return 0;
}

int IdWaitWritable(TIdSocketHandle socket, int timeoutMs, bool& writable) {
  // A failed connection is reported as an error condition, not as writable.
  return WaitFor(socket, POLLWRNORM, timeoutMs, writable);
}

int IdConnectionError(TIdSocketHandle socket) {
  int error = 0;
  int length = sizeof error;
  if (getsockopt(Native(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
    return WSAGetLastError();
  return error;
}
