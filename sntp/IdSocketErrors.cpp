#include "sntp/IdSocketErrors.h"

#include <unordered_map>

std::string SocketErrorText(int lastError) {
  static const std::unordered_map<int, const char*> texts{
      {Id_WSAEINTR, "Interrupted system call."},
      {Id_WSAEBADF, "Bad file number."},
      {Id_WSAEACCES, "Access denied."},
      {Id_WSAEFAULT, "Bad address."},
      {Id_WSAEINVAL, "Invalid argument."},
      {Id_WSAEMFILE, "Too many open files."},
      {Id_WSAEWOULDBLOCK, "Operation would block."},
      {Id_WSAEINPROGRESS, "Operation now in progress."},
      {Id_WSAEALREADY, "Operation already in progress."},
      {Id_WSAENOTSOCK, "Socket operation on non-socket."},
      {Id_WSAEDESTADDRREQ, "Destination address required."},
      {Id_WSAEMSGSIZE, "Message too long."},
      {Id_WSAEPROTOTYPE, "Protocol wrong type for socket."},
      {Id_WSAENOPROTOOPT, "Bad protocol option."},
      {Id_WSAEPROTONOSUPPORT, "Protocol not supported."},
      {Id_WSAESOCKTNOSUPPORT, "Socket type not supported."},
      {Id_WSAEOPNOTSUPP, "Operation not supported on socket."},
      {Id_WSAEPFNOSUPPORT, "Protocol family not supported."},
      {Id_WSAEAFNOSUPPORT, "Address family not supported by protocol family."},
      {Id_WSAEADDRINUSE, "Address already in use."},
      {Id_WSAEADDRNOTAVAIL, "Cannot assign requested address."},
      {Id_WSAENETDOWN, "Network is down."},
      {Id_WSAENETUNREACH, "Network is unreachable."},
      {Id_WSAENETRESET, "Net dropped connection or reset."},
      {Id_WSAECONNABORTED, "Software caused connection abort."},
      {Id_WSAECONNRESET, "Connection reset by peer."},
      {Id_WSAENOBUFS, "No buffer space available."},
      {Id_WSAEISCONN, "Socket is already connected."},
      {Id_WSAENOTCONN, "Socket is not connected."},
      {Id_WSAESHUTDOWN, "Cannot send or receive after socket is closed."},
      {Id_WSAETIMEDOUT, "Connection timed out."},
      {Id_WSAECONNREFUSED, "Connection refused."},
      {Id_WSAENAMETOOLONG, "Name too long."},
      {Id_WSAEHOSTDOWN, "Host is down."},
      {Id_WSAEHOSTUNREACH, "No route to host."},
      {Id_WSAHOST_NOT_FOUND, "Host not found."},
      {Id_WSATRY_AGAIN, "Non-authoritative response (try again or check DNS setup)."},
      {Id_WSANO_RECOVERY, "Non-recoverable errors: FORMERR, REFUSED, NOTIMP."},
      {Id_WSANO_DATA, "Valid name, no data record (check DNS setup)."},
  };
  const auto found = texts.find(lastError);
  return found == texts.end() ? std::string() : found->second;
}
