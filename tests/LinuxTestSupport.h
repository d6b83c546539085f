#pragma once
// Helpers for the tests that run on Linux alone: a time zone chosen in the middle of
// a run (Windows takes its zone once, at the start), and the heap-growth check.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

// Sets TZ for the life of the object; the conversions read the zone afresh.
class ScopedTimeZone {
public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* previous = std::getenv("TZ")) FPrevious = previous;
    setenv("TZ", zone, 1);
  }
  ~ScopedTimeZone() {
    if (FPrevious)
      setenv("TZ", FPrevious->c_str(), 1);
    else
      unsetenv("TZ");
  }

private:
  std::optional<std::string> FPrevious;
};

// Checks that the heap in use has grown by less than `bound` bytes since `before`
// (mallinfo2's count). AddressSanitizer's allocator keeps that count empty, so there
// the check is left out, and says so.
inline void ExpectHeapGrowthBelow(std::size_t before, std::size_t bound) {
#if defined(__SANITIZE_ADDRESS__)
  (void)before;
  (void)bound;
  std::printf("heap growth not checked: AddressSanitizer's allocator doesn't report it\n");
#else
  EXPECT_LT(mallinfo2().uordblks, before + bound);
#endif
}
