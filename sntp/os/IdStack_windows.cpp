#include "sntp/os/IdStack.h"

// Windows Sockets before windows.h, which would bring the old one.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <mswsock.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "sntp/os/IdSocketAddress.h"
#include "sntp/os/IdUtf16.h"
#include "sntp/os/IdWinsockStamps.h"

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

using TInstant = std::chrono::system_clock::time_point;

// Each socket numbers its stamped sends on its own, so the stamp a send drains (its
// socket's previous one, come too late) is that socket's whatever other sockets (a
// list's servers, each on a thread) send meanwhile: numbered for the whole process, a
// send drained another socket's number, and a socket's own late stamps filled its room.
std::mutex stampIdsLock;
std::map<SOCKET, UINT32> lastStampIds;

UINT32 NextStampId(SOCKET socket) {
  const std::lock_guard guard(stampIdsLock);
  return ++lastStampIds[socket];
}

void ForgetStampIds(SOCKET socket) {
  const std::lock_guard guard(stampIdsLock);
  lastStampIds.erase(socket);
}

// The performance counter now: what software stamps are taken with.
UINT64 CounterNow() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<UINT64>(now.QuadPart);
}

// The system's stamp of the departure numbered `id`, once it is there: the performance
// counter's reading then.
std::optional<UINT64> DepartureStamp(SOCKET socket, UINT32 id) {
  UINT64 stamp = 0;
  DWORD returned = 0;
  if (WSAIoctl(socket, SIO_GET_TX_TIMESTAMP, &id, sizeof id, &stamp, sizeof stamp, &returned, nullptr, nullptr) != 0)
    return std::nullopt;
  return stamp;
}

// When, by the system clock, the performance counter read `stamp`, which is not later
// than its reading now.
TInstant CounterInstant(UINT64 stamp) {
  const UINT64 now = CounterNow();
  const TInstant wallNow = std::chrono::system_clock::now();
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  const std::chrono::duration<long double> age(static_cast<long double>(now - stamp) /
                                               static_cast<long double>(frequency.QuadPart));
  return wallNow - std::chrono::duration_cast<TInstant::duration>(age);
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

bool IdStampDepartures(TIdSocketHandle socket) {
  // Room for the stamps of a few sends whose stamp came after its send stopped waiting.
  TIMESTAMPING_CONFIG config{TIMESTAMPING_FLAG_TX, 8};
  DWORD returned = 0;
  return WSAIoctl(Native(socket), SIO_TIMESTAMPING, &config, sizeof config, nullptr, 0, &returned, nullptr, nullptr) ==
         0;
}

int IdSendToStamped(TIdSocketHandle socket, const std::uint8_t* data, std::size_t length, const TIdPeer& to,
                    std::size_t& sent, std::optional<std::chrono::system_clock::time_point>& departed) {
  departed.reset();
  // Each stamped send carries a number of its own, which its stamp is asked for by.
  const UINT32 id = NextStampId(Native(socket));
  // The stamp of the socket's send before, if it came too late, so stale ones can't fill the room.
  DepartureStamp(Native(socket), id - 1);

  sockaddr_storage peer{};
  WSABUF buffer{static_cast<ULONG>(length), reinterpret_cast<char*>(const_cast<std::uint8_t*>(data))};
  alignas(WSACMSGHDR) char control[WSA_CMSG_SPACE(sizeof(UINT32))] = {};
  auto* header = reinterpret_cast<WSACMSGHDR*>(control);
  header->cmsg_len = WSA_CMSG_LEN(sizeof(UINT32));
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SO_TIMESTAMP_ID;
  std::memcpy(WSA_CMSG_DATA(header), &id, sizeof id);
  WSAMSG message{};
  message.name = reinterpret_cast<sockaddr*>(&peer);
  message.namelen = ToSocketAddress(to, peer);
  message.lpBuffers = &buffer;
  message.dwBufferCount = 1;
  message.Control = {sizeof control, control};
  const UINT64 before = CounterNow();
  DWORD count = 0;
  if (Uninterrupted([&] { return WSASendMsg(Native(socket), &message, 0, &count, nullptr, nullptr); }) == SOCKET_ERROR)
    return WSAGetLastError();
  sent = count;
  const auto deadline = std::chrono::steady_clock::now() + IdDepartureStampWait;
  do {
    if (const std::optional<UINT64> stamp = DepartureStamp(Native(socket), id)) {
      // Only a reading of the counter taken while the send was under way is a time of
      // this one's: a stamp of the network card's own clock (a hardware stamp) is none.
      if (*stamp >= before && *stamp <= CounterNow()) departed = CounterInstant(*stamp);
      break;
    }
    std::this_thread::yield();
  } while (std::chrono::steady_clock::now() < deadline);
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

void IdCloseSocket(TIdSocketHandle socket) {
  ForgetStampIds(Native(socket));
  closesocket(Native(socket));
}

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
