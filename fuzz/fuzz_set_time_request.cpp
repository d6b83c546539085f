// Any bytes as what the clock setter reads (a request) and what the program reads back
// (an answer): each is refused in words, or taken, and what is taken is the very bytes
// that were sent once written again.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "setter/SetTimeRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace std::chrono;
  const std::span<const std::uint8_t> bytes(data, size);
  const system_clock::time_point now = sys_days(year(2027) / 3 / 1);
  const auto request = ReadSetTimeRequest(bytes, now, sys_days(year(2027) / 1 / 4));
  if (const auto* taken = std::get_if<TSetTimeRequest>(&request)) {
    const auto again = EncodeSetTimeRequest(*taken);
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) std::abort();
    if (now + taken->Step >= sys_days(year(2200) / 1 / 1)) std::abort();
  } else if (std::get<std::string>(request).empty()) {
    std::abort();
  }
  if (const auto answer = ReadSetTimeAnswer(bytes)) {
    const auto again = EncodeSetTimeAnswer(*answer);
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) std::abort();
  }
  return 0;
}
