#include "sntp/IdStack.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sntp/IdSocketErrors.h"

namespace {

int SocketErrorFromErrno(int error) {
  switch (error) {
    case EINTR: return Id_WSAEINTR;
    case EBADF: return Id_WSAEBADF;
    case EACCES:
    case EPERM: return Id_WSAEACCES;
    case EFAULT: return Id_WSAEFAULT;
    case EINVAL: return Id_WSAEINVAL;
    case EMFILE:
    case ENFILE: return Id_WSAEMFILE;
    case EAGAIN: return Id_WSAEWOULDBLOCK;
    case EINPROGRESS: return Id_WSAEINPROGRESS;
    case EALREADY: return Id_WSAEALREADY;
    case ENOTSOCK: return Id_WSAENOTSOCK;
    case EDESTADDRREQ: return Id_WSAEDESTADDRREQ;
    case EMSGSIZE: return Id_WSAEMSGSIZE;
    case EPROTOTYPE: return Id_WSAEPROTOTYPE;
    case ENOPROTOOPT: return Id_WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return Id_WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return Id_WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return Id_WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return Id_WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return Id_WSAEAFNOSUPPORT;
    case EADDRINUSE: return Id_WSAEADDRINUSE;
    case EADDRNOTAVAIL: return Id_WSAEADDRNOTAVAIL;
    case ENETDOWN: return Id_WSAENETDOWN;
    case ENETUNREACH: return Id_WSAENETUNREACH;
    case ENETRESET: return Id_WSAENETRESET;
    case ECONNABORTED: return Id_WSAECONNABORTED;
    case ECONNRESET: return Id_WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return Id_WSAENOBUFS;
    case EISCONN: return Id_WSAEISCONN;
    case ENOTCONN: return Id_WSAENOTCONN;
    case ESHUTDOWN: return Id_WSAESHUTDOWN;
    case ETIMEDOUT: return Id_WSAETIMEDOUT;
    case ECONNREFUSED: return Id_WSAECONNREFUSED;
    case ENAMETOOLONG: return Id_WSAENAMETOOLONG;
    case EHOSTDOWN: return Id_WSAEHOSTDOWN;
    case EHOSTUNREACH: return Id_WSAEHOSTUNREACH;
    default: return error;
  }
}

int LastSocketError() { return SocketErrorFromErrno(errno); }

int SocketErrorFromResolver(int error) {
  switch (error) {
    case EAI_NONAME: return Id_WSAHOST_NOT_FOUND;
    case EAI_AGAIN: return Id_WSATRY_AGAIN;
    case EAI_NODATA:
    case EAI_ADDRFAMILY: return Id_WSANO_DATA;
    case EAI_MEMORY: return Id_WSAENOBUFS;
    case EAI_SYSTEM: return LastSocketError();
    default: return Id_WSANO_RECOVERY;
  }
}

int Descriptor(TIdSocketHandle socket) { return static_cast<int>(socket); }

}  // namespace

int IdResolveIPv4(const std::string& host, std::uint32_t& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found); error != 0)
    return SocketErrorFromResolver(error);
  address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return 0;
}

int IdOpenUDPSocket(TIdSocketHandle& socket) {
  // Address reuse and broadcast are off on a new socket.
  const int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (descriptor < 0) return LastSocketError();
  // The kernel stamps each datagram with the time it arrived.
  const int on = 1;
  setsockopt(descriptor, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
  socket = descriptor;
  return 0;
}

int IdBindAnyPort(TIdSocketHandle socket) {
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(Descriptor(socket), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0)
    return LastSocketError();
  return 0;
}

int IdSendTo(TIdSocketHandle socket, const std::uint8_t* data, std::size_t length, const TIdPeer& to,
             std::size_t& sent) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = htonl(to.Address);
  peer.sin_port = htons(to.Port);
  const ssize_t result =
      sendto(Descriptor(socket), data, length, 0, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
  if (result < 0) return LastSocketError();
  sent = static_cast<std::size_t>(result);
  return 0;
}

int IdWaitReadable(TIdSocketHandle socket, int timeoutMs, bool& readable) {
  pollfd entry{Descriptor(socket), POLLIN, 0};
  const int result = poll(&entry, 1, timeoutMs);
  if (result < 0 && errno != EINTR) return LastSocketError();
  readable = result > 0;
  return 0;
}

int IdReceiveFrom(TIdSocketHandle socket, std::uint8_t* buffer, std::size_t capacity, std::size_t& length,
                  TIdPeer& from, std::optional<std::chrono::system_clock::time_point>& arrived) {
  sockaddr_in sender{};
  iovec data{buffer, capacity};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
  msghdr message{};
  message.msg_name = &sender;
  message.msg_namelen = sizeof sender;
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  // MSG_TRUNC reports the datagram's real length, so an oversized one is seen, not cut.
  const ssize_t result = recvmsg(Descriptor(socket), &message, MSG_TRUNC | MSG_DONTWAIT);
  if (result < 0) return LastSocketError();
  length = static_cast<std::size_t>(result);
  from = TIdPeer{ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port)};
  arrived.reset();
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_TIMESTAMPNS) continue;
    timespec stamp{};
    std::memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
    arrived = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
  }
  return 0;
}

void IdCloseSocket(TIdSocketHandle socket) { close(Descriptor(socket)); }
