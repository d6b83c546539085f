#include "DepartureStampInterceptor.h"

// Windows Sockets before windows.h, which would bring the old one.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <mswsock.h>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "sntp/os/IdWinsockStamps.h"

namespace {

enum class TMode { System, StandIn, Late, Refused };

std::mutex lock;
TMode mode = TMode::System;
std::set<SOCKET> stamped;  // the sockets the stand-in stamps

// Late stamps: the room each socket asked for, the stamps waiting in it by their
// number, the sends whose stamp hasn't come yet, and the stamps lost to a full room.
std::map<SOCKET, std::size_t> room;
std::map<SOCKET, std::map<UINT32, UINT64>> waiting;
std::vector<std::pair<SOCKET, UINT32>> coming;
int lost = 0;

// How far off the moment of the send the stand-in's stamps are.
std::chrono::milliseconds shift{0};

UINT64 CounterNow() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<UINT64>(now.QuadPart);
}

// The number a stamped send carries, if it carries one.
std::optional<UINT32> StampId(const WSAMSG* message) {
  for (WSACMSGHDR* header = WSA_CMSG_FIRSTHDR(message); header != nullptr;
       header = WSA_CMSG_NXTHDR(message, header))
    if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SO_TIMESTAMP_ID) {
      UINT32 id = 0;
      std::memcpy(&id, WSA_CMSG_DATA(header), sizeof id);
      return id;
    }
  return std::nullopt;
}

}  // namespace

// The linker's wrapping sends every WSASendMsg of this binary here, and __real_ to the system's.
extern "C" int WSAAPI __real_WSASendMsg(SOCKET, LPWSAMSG, DWORD, LPDWORD, LPWSAOVERLAPPED,
                                        LPWSAOVERLAPPED_COMPLETION_ROUTINE);
extern "C" int WSAAPI __wrap_WSASendMsg(SOCKET socket, LPWSAMSG message, DWORD flags, LPDWORD sent,
                                        LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE completion) {
  {
    const std::lock_guard guard(lock);
    if (mode == TMode::Late && room.count(socket) != 0) {
      // The stamps of the sends before come now, each into its own socket's room.
      for (const auto& [to, id] : coming) {
        if (waiting[to].size() < room[to])
          waiting[to][id] = CounterNow();
        else
          ++lost;
      }
      coming.clear();
      if (const std::optional<UINT32> id = StampId(message)) coming.emplace_back(socket, *id);
    }
  }
  return __real_WSASendMsg(socket, message, flags, sent, overlapped, completion);
}

namespace {

int WSAAPI InterceptIoctl(SOCKET socket, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                          LPDWORD returned, LPWSAOVERLAPPED overlapped,
                          LPWSAOVERLAPPED_COMPLETION_ROUTINE completion) {
  static const auto system =
      reinterpret_cast<decltype(&WSAIoctl)>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ws2_32.dll"), "WSAIoctl")));
  {
    const std::lock_guard guard(lock);
    if (code == SIO_TIMESTAMPING && mode == TMode::Refused) {
      WSASetLastError(WSAEOPNOTSUPP);
      return SOCKET_ERROR;
    }
    if (code == SIO_TIMESTAMPING && mode == TMode::StandIn) {
      const bool departures = inSize >= sizeof(TIMESTAMPING_CONFIG) &&
                              (static_cast<const TIMESTAMPING_CONFIG*>(in)->Flags & TIMESTAMPING_FLAG_TX) != 0;
      if (!departures) {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
      }
      stamped.insert(socket);
      return 0;
    }
    if (code == SIO_TIMESTAMPING && mode == TMode::Late && inSize >= sizeof(TIMESTAMPING_CONFIG)) {
      room[socket] = static_cast<const TIMESTAMPING_CONFIG*>(in)->TxTimestampsBuffered;
      return 0;
    }
    // A late stamp is there once it has come, and is taken by the asking.
    if (code == SIO_GET_TX_TIMESTAMP && room.count(socket) != 0 && inSize >= sizeof(UINT32) &&
        outSize >= sizeof(UINT64)) {
      std::map<UINT32, UINT64>& stamps = waiting[socket];
      const auto found = stamps.find(*static_cast<const UINT32*>(in));
      if (found == stamps.end()) {
        WSASetLastError(WSAEWOULDBLOCK);
        return SOCKET_ERROR;
      }
      *static_cast<UINT64*>(out) = found->second;
      *returned = sizeof(UINT64);
      stamps.erase(found);
      return 0;
    }
    // The datagram asked about has left: its stamp is the performance counter now.
    if (code == SIO_GET_TX_TIMESTAMP && stamped.count(socket) != 0 && outSize >= sizeof(UINT64)) {
      LARGE_INTEGER now;
      LARGE_INTEGER frequency;
      QueryPerformanceCounter(&now);
      QueryPerformanceFrequency(&frequency);
      *static_cast<UINT64*>(out) = static_cast<UINT64>(now.QuadPart + frequency.QuadPart * shift.count() / 1000);
      *returned = sizeof(UINT64);
      return 0;
    }
  }
  return system(socket, code, in, inSize, out, outSize, returned, overlapped, completion);
}

}  // namespace

// The import pointer: every WSAIoctl of this binary goes through it.
extern "C" {
decltype(&WSAIoctl) __imp_WSAIoctl = InterceptIoctl;
}

ScopedDepartureStamps::ScopedDepartureStamps(bool given) {
  const std::lock_guard guard(lock);
  mode = given ? TMode::StandIn : TMode::Refused;
}

ScopedDepartureStamps::~ScopedDepartureStamps() {
  const std::lock_guard guard(lock);
  mode = TMode::System;
  stamped.clear();
}

ScopedLateDepartureStamps::ScopedLateDepartureStamps() {
  const std::lock_guard guard(lock);
  mode = TMode::Late;
  lost = 0;
}

ScopedLateDepartureStamps::~ScopedLateDepartureStamps() {
  const std::lock_guard guard(lock);
  mode = TMode::System;
  room.clear();
  waiting.clear();
  coming.clear();
}

int ScopedLateDepartureStamps::Lost() {
  const std::lock_guard guard(lock);
  return lost;
}

ScopedMisplacedDepartureStamps::ScopedMisplacedDepartureStamps(std::chrono::milliseconds by) {
  const std::lock_guard guard(lock);
  shift = by;
}

ScopedMisplacedDepartureStamps::~ScopedMisplacedDepartureStamps() {
  const std::lock_guard guard(lock);
  shift = std::chrono::milliseconds(0);
}
