#include "DepartureStampInterceptor.h"

// Windows Sockets before windows.h, which would bring the old one.
#include <winsock2.h>
#include <windows.h>

#include <mutex>
#include <set>

#include "sntp/os/IdWinsockStamps.h"

namespace {

enum class TMode { System, StandIn, Refused };

std::mutex lock;
TMode mode = TMode::System;
std::set<SOCKET> stamped;  // the sockets the stand-in stamps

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
      stamped.insert(socket);
      return 0;
    }
    // The datagram asked about has left: its stamp is the performance counter now.
    if (code == SIO_GET_TX_TIMESTAMP && stamped.count(socket) != 0 && outSize >= sizeof(UINT64)) {
      LARGE_INTEGER now;
      QueryPerformanceCounter(&now);
      *static_cast<UINT64*>(out) = static_cast<UINT64>(now.QuadPart);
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
