#pragma once
// Between TIdPeer and the system's socket address records, which Linux and Windows
// Sockets lay out alike; for the platform files only.

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstring>

#include "sntp/os/IdStack.h"

inline int SocketFamily(TIdIPVersion version) { return version == TIdIPVersion::IPv6 ? AF_INET6 : AF_INET; }

// Fills `record` for the peer and returns its length.
inline socklen_t ToSocketAddress(const TIdPeer& peer, sockaddr_storage& record) {
  record = {};
  if (peer.Address.Version == TIdIPVersion::IPv6) {
    auto& address = reinterpret_cast<sockaddr_in6&>(record);
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(peer.Port);
    std::memcpy(&address.sin6_addr, peer.Address.Bytes.data(), sizeof address.sin6_addr);
    address.sin6_scope_id = peer.Address.ScopeId;
    return sizeof address;
  }
  auto& address = reinterpret_cast<sockaddr_in&>(record);
  address.sin_family = AF_INET;
  address.sin_port = htons(peer.Port);
  std::memcpy(&address.sin_addr, peer.Address.Bytes.data(), sizeof address.sin_addr);
  return sizeof address;
}

// The address of a record of either family; the port is left to the caller.
inline TIdAddress AddressOf(const sockaddr* record) {
  TIdAddress result;
  if (record->sa_family == AF_INET6) {
    const auto* address = reinterpret_cast<const sockaddr_in6*>(record);
    result.Version = TIdIPVersion::IPv6;
    std::memcpy(result.Bytes.data(), &address->sin6_addr, sizeof address->sin6_addr);
    result.ScopeId = address->sin6_scope_id;
  } else {
    std::memcpy(result.Bytes.data(), &reinterpret_cast<const sockaddr_in*>(record)->sin_addr, 4);
  }
  return result;
}

inline TIdPeer PeerOf(const sockaddr_storage& record) {
  const auto* any = reinterpret_cast<const sockaddr*>(&record);
  const std::uint16_t port = any->sa_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6*>(any)->sin6_port)
                                                        : ntohs(reinterpret_cast<const sockaddr_in*>(any)->sin_port);
  return TIdPeer{AddressOf(any), port};
}
