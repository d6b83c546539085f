#pragma once
// This test binary carries its own getaddrinfo: SlowLookupHost resolves to 127.0.0.1
// after the delay a test sets, as a slow resolver would answer; every other name goes
// to the C library's resolver.

#include <chrono>

inline constexpr char SlowLookupHost[] = "slow-lookup.test";

namespace LookupInterceptor {

void SetDelay(std::chrono::milliseconds delay);

}  // namespace LookupInterceptor
