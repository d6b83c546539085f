#include "sntp/os/IdStack.h"

#include <linux/net_tstamp.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "sntp/IdSocketErrors.h"
#include "sntp/os/IdDeadline.h"
#include "sntp/os/IdSocketAddress.h"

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

// Makes a socket call again while a signal interrupts it.
template <class Call>
ssize_t Uninterrupted(const Call& call) {
  ssize_t result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

// Waits at most timeoutMs for one of `events` on the socket; an interrupted wait
// reports none.
int WaitFor(TIdSocketHandle socket, short events, int timeoutMs, bool& ready) {
  pollfd entry{Descriptor(socket), events, 0};
  const int result = poll(&entry, 1, timeoutMs);
  if (result < 0 && errno != EINTR) return LastSocketError();
  ready = result > 0;
  return 0;
}

using TInstant = std::chrono::system_clock::time_point;

TInstant SystemTime(const timespec& stamp) {
  return TInstant(std::chrono::duration_cast<TInstant::duration>(std::chrono::seconds(stamp.tv_sec) +
                                                                 std::chrono::nanoseconds(stamp.tv_nsec)));
}

// Reads the entries of the socket's error queue, which holds departure stamps alone
// (nothing else is asked for there), until one lies between `notBefore` and now, which
// `taken` gets, or the queue is empty; returns how many there were. A stamp of the last
// send is the queue's last entry, so the queue is empty either way, which matters for
// itself: while it holds anything, every wait on the socket ends at once.
int ReadErrorQueue(int descriptor, TInstant notBefore, std::optional<TInstant>& taken) {
  int entries = 0;
  while (!taken) {
    // The timestamps and the extended error that carries them; no data (OPT_TSONLY).
    alignas(cmsghdr) char control[256];
    msghdr message{};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (Uninterrupted([&] { return recvmsg(descriptor, &message, MSG_ERRQUEUE | MSG_DONTWAIT); }) < 0) return entries;
    ++entries;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
      if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_TIMESTAMPING) continue;
      timespec software{};  // the first of the three: the software stamp
      std::memcpy(&software, CMSG_DATA(header), sizeof software);
      const TInstant at = SystemTime(software);
      if ((software.tv_sec != 0 || software.tv_nsec != 0) && at >= notBefore && at <= std::chrono::system_clock::now())
        taken = at;
    }
  }
  return entries;
}

// Empties the socket's error queue; true when it held anything.
bool DropErrorQueue(int descriptor) {
  std::optional<TInstant> none;
  return ReadErrorQueue(descriptor, TInstant::max(), none) > 0;
}

}  // namespace

int IdResolve(const std::string& host, TIdIPVersion version, bool numericOnly, TIdAddress& address) {
  addrinfo hints{};
  hints.ai_family = SocketFamily(version);
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found); error != 0)
    return SocketErrorFromResolver(error);
  address = AddressOf(found->ai_addr);
  freeaddrinfo(found);
  return 0;
}

bool IdRoutable(const TIdAddress& address) {
  const int descriptor = ::socket(SocketFamily(address.Version), SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (descriptor < 0) return true;
  // Connecting a datagram socket only chooses its route.
  sockaddr_storage peer{};
  const socklen_t length = ToSocketAddress(TIdPeer{address, 123}, peer);
  const bool unreachable = connect(descriptor, reinterpret_cast<const sockaddr*>(&peer), length) != 0 &&
                           (errno == ENETUNREACH || errno == EHOSTUNREACH);
  close(descriptor);
  return !unreachable;
}

int IdOpenUDPSocket(TIdIPVersion version, TIdSocketHandle& socket) {
  // Address reuse and broadcast are off on a new socket; child processes don't inherit it.
  const int descriptor = ::socket(SocketFamily(version), SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP);
  if (descriptor < 0) return LastSocketError();
  const int on = 1;
  // IPv4 has its own socket.
  if (version == TIdIPVersion::IPv6 && setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0) {
    const int error = LastSocketError();
    close(descriptor);
    return error;
  }
  // The kernel stamps each datagram with the time it arrived.
  setsockopt(descriptor, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
  socket = descriptor;
  return 0;
}

int IdBindAnyPort(TIdSocketHandle socket, TIdIPVersion version) {
  // The unspecified address of either version is all zeros.
  sockaddr_storage any{};
  const socklen_t length = ToSocketAddress(TIdPeer{TIdAddress{version}, 0}, any);
  if (bind(Descriptor(socket), reinterpret_cast<const sockaddr*>(&any), length) != 0) return LastSocketError();
  return 0;
}

int IdSendTo(TIdSocketHandle socket, const std::uint8_t* data, std::size_t length, const TIdPeer& to,
             std::size_t& sent) {
  sockaddr_storage peer{};
  const socklen_t peerLength = ToSocketAddress(to, peer);
  const ssize_t result = Uninterrupted([&] {
    return sendto(Descriptor(socket), data, length, 0, reinterpret_cast<const sockaddr*>(&peer), peerLength);
  });
  if (result < 0) return LastSocketError();
  sent = static_cast<std::size_t>(result);
  return 0;
}

bool IdStampDepartures(TIdSocketHandle socket) {
  // The software stamp taken as the datagram goes to the device, queued on the
  // socket's error queue without the datagram.
  const int flags = SOF_TIMESTAMPING_TX_SOFTWARE | SOF_TIMESTAMPING_SOFTWARE | SOF_TIMESTAMPING_OPT_TSONLY;
  return setsockopt(Descriptor(socket), SOL_SOCKET, SO_TIMESTAMPING, &flags, sizeof flags) == 0;
}

int IdSendToStamped(TIdSocketHandle socket, const std::uint8_t* data, std::size_t length, const TIdPeer& to,
                    std::size_t& sent, std::optional<std::chrono::system_clock::time_point>& departed) {
  departed.reset();
  // A stamp that came too late for an earlier send is older than this send, and is read
  // past, before this one's.
  const TInstant before = std::chrono::system_clock::now();
  if (const int error = IdSendTo(socket, data, length, to, sent)) return error;
  const auto deadline = std::chrono::steady_clock::now() + IdDepartureStampWait;
  for (;;) {
    ReadErrorQueue(Descriptor(socket), before, departed);
    const int left = MillisecondsUntil(deadline);
    // The error queue's entries wake a wait for no event at all.
    bool queued = false;
    if (departed || left == 0 || WaitFor(socket, 0, left, queued) != 0 || !queued) return 0;
  }
}

int IdWaitReadable(TIdSocketHandle socket, int timeoutMs, bool& readable) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    pollfd entry{Descriptor(socket), POLLIN, 0};
    const int result = poll(&entry, 1, MillisecondsUntil(deadline));
    if (result < 0 && errno != EINTR) return LastSocketError();
    // A departure stamp that came after its send stopped waiting for it is dropped,
    // else it would end this wait, and every one after it, at once.
    const bool lateStampOnly =
        result > 0 && (entry.revents & (POLLIN | POLLERR)) == POLLERR && DropErrorQueue(Descriptor(socket));
    if (lateStampOnly && MillisecondsUntil(deadline) > 0) continue;
    readable = result > 0 && !lateStampOnly;
    return 0;
  }
}

int IdReceiveFrom(TIdSocketHandle socket, std::uint8_t* buffer, std::size_t capacity, TIdReceived& received) {
  sockaddr_storage sender{};
  iovec data{buffer, capacity};
  // The arrival as SO_TIMESTAMPNS gives it, and as departure stamps' SO_TIMESTAMPING
  // also gives it (unused), so that neither is cut.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec)) + CMSG_SPACE(3 * sizeof(timespec))];
  msghdr message{};
  message.msg_name = &sender;
  message.msg_namelen = sizeof sender;
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t result = Uninterrupted([&] { return recvmsg(Descriptor(socket), &message, 0); });
  if (result < 0) return LastSocketError();
  received.Length = static_cast<std::size_t>(result);
  received.Truncated = (message.msg_flags & MSG_TRUNC) != 0;
  received.From = PeerOf(sender);
  received.Arrived.reset();
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_TIMESTAMPNS) continue;
    timespec stamp{};
    std::memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
    received.Arrived = SystemTime(stamp);
  }
  return 0;
}

void IdCloseSocket(TIdSocketHandle socket) { close(Descriptor(socket)); }

int IdOpenTCPConnection(const TIdPeer& to, TIdSocketHandle& socket) {
  // A peer that drops the connection while the TLS library writes (a close_notify
  // after a refused handshake, say) must fail the write, not end the program.
  [[maybe_unused]] static const bool pipeSignalIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  const int descriptor =
      ::socket(SocketFamily(to.Address.Version), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (descriptor < 0) return LastSocketError();
  const int on = 1;
  sockaddr_storage peer{};
  const socklen_t length = ToSocketAddress(to, peer);
  if (setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0 ||
      (connect(descriptor, reinterpret_cast<const sockaddr*>(&peer), length) != 0 && errno != EINPROGRESS)) {
    const int error = LastSocketError();
    close(descriptor);
    return error;
  }
  socket = descriptor;
  return 0;
}

int IdWaitWritable(TIdSocketHandle socket, int timeoutMs, bool& writable) {
  return WaitFor(socket, POLLOUT, timeoutMs, writable);
}

int IdConnectionError(TIdSocketHandle socket) {
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(Descriptor(socket), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return LastSocketError();
  return error == 0 ? 0 : SocketErrorFromErrno(error);
}
