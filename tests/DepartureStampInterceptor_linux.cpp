#include "DepartureStampInterceptor.h"

#include <dlfcn.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<bool> refused{false};

}  // namespace

ScopedDepartureStamps::ScopedDepartureStamps(bool given) { refused = !given; }
ScopedDepartureStamps::~ScopedDepartureStamps() { refused = false; }

// A kernel without SO_TIMESTAMPING's flags refuses them as an option it doesn't know.
extern "C" int setsockopt(int descriptor, int level, int name, const void* value, socklen_t length) {
  using Function = int (*)(int, int, int, const void*, socklen_t);
  static const auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "setsockopt"));
  if (refused && level == SOL_SOCKET && name == SO_TIMESTAMPING) {
    errno = ENOPROTOOPT;
    return -1;
  }
  return next(descriptor, level, name, value, length);
}
