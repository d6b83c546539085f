#include "LookupInterceptor.h"

#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

std::atomic<std::chrono::milliseconds::rep> delayMs{0};

bool Is(const char* node, const char* name) { return node != nullptr && std::strcmp(node, name) == 0; }

}  // namespace

namespace LookupInterceptor {

void SetDelay(std::chrono::milliseconds delay) { delayMs = delay.count(); }

}  // namespace LookupInterceptor

extern "C" int getaddrinfo(const char* __restrict node, const char* __restrict service,
                           const addrinfo* __restrict hints, addrinfo** __restrict result) {
  using Function = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static const auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "getaddrinfo"));
  const int family = hints != nullptr ? hints->ai_family : AF_UNSPEC;
  if (Is(node, SlowLookupHost) || Is(node, SilentResolverHost)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
    if (Is(node, SilentResolverHost)) return EAI_AGAIN;
    node = "127.0.0.1";
  } else if (Is(node, IPv6OnlyHost)) {
    if (family == AF_INET) return EAI_NODATA;
    node = "::1";
  } else if (Is(node, DualStackHost)) {
    node = family == AF_INET6 ? "::1" : "127.0.0.1";
  } else if (Is(node, FarIPv4Host)) {
    node = family == AF_INET6 ? "::1" : "192.0.2.1";
  } else if (Is(node, MissingHost)) {
    return EAI_NONAME;
  }
  return next(node, service, hints, result);
}
