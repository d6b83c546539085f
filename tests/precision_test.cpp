#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "sntp/IdDateTime.h"
#include "sntp/IdNTPTimestamp.h"

namespace {

struct Results {
  std::vector<TDateTime> Local;
  std::vector<std::uint32_t> Words;
  std::vector<std::int64_t> Milliseconds;
  bool operator==(const Results&) const = default;
};

// Every conversion whose arithmetic takes the 64-bit significand, over a spread of
// timestamps, values and biases.
Results Convert() {
  Results results;
  const TDateTime biases[] = {0, -330.0 / 1440, 300.0 / 1440};
  for (std::uint32_t i = 0; i < 3000; ++i) {
    const TDateTime bias = biases[i % 3];
    const std::uint32_t second = 3804148800u + i * 7919u;
    const std::uint32_t fraction = i * 2654435761u;
    results.Local.push_back(NTPToDateTime(second, fraction, bias));
    const TDateTime value = 44031.5 + i * 0.000123456789;
    std::uint32_t words[2] = {};
    DateTimeToNTP(value, bias, words[0], words[1]);
    results.Words.insert(results.Words.end(), words, words + 2);
    results.Milliseconds.push_back(DateTimeToMilliseconds(value));
  }
  return results;
}

// Windows starts a thread made by CreateThread with the x87 unit at 53 bits; the
// conversions must come out as on a thread at 64.
TEST(ExtendedPrecisionTest, ConversionsAreTheSameOnAThreadAt53Bits) {
#if defined(__i386__) || defined(__x86_64__)
  const Results expected = Convert();
  Results on53Bits;
  std::thread([&on53Bits] {
    unsigned short control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    const unsigned short double53 = (control & ~0x0300) | 0x0200;
    asm volatile("fldcw %0" : : "m"(double53));
    on53Bits = Convert();
    unsigned short after = 0;
    asm volatile("fnstcw %0" : "=m"(after));
    EXPECT_EQ(after, double53) << "the caller's precision is put back";
  }).join();
  EXPECT_TRUE(on53Bits == expected);
#else
  GTEST_SKIP() << "no x87 unit";
#endif
}

}  // namespace
