#include "LookupInterceptor.h"

#include <dlfcn.h>
#include <netdb.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

std::atomic<std::chrono::milliseconds::rep> delayMs{0};

}  // namespace

namespace LookupInterceptor {

void SetDelay(std::chrono::milliseconds delay) { delayMs = delay.count(); }

}  // namespace LookupInterceptor

extern "C" int getaddrinfo(const char* __restrict node, const char* __restrict service,
                           const addrinfo* __restrict hints, addrinfo** __restrict result) {
  using Function = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static const auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "getaddrinfo"));
  if (node != nullptr && std::strcmp(node, SlowLookupHost) == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
    node = "127.0.0.1";
  }
  return next(node, service, hints, result);
}
