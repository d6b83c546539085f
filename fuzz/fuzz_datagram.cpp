// Any bytes, of any length, taken as a reply: parsed, judged, and turned into the
// times of an exchange, offset, delay and the time the clock would be set to.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "sntp/IdDateTime.h"
#include "sntp/IdNTPGram.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<TNTPGram> reply = ParseNTPGram(data, size);
  if (reply.has_value() != (size >= NTPGramSize)) std::abort();
  if (!reply) return 0;
  // The stratum test only adds reasons to disregard a reply.
  if (Disregard(*reply, false) && !Disregard(*reply, true)) std::abort();
  // Five and a half hours east of UTC; the arrival at 2020-07-19 12:00.
  const TDateTime bias = -5.5 / 24;
  const TNTPExchange times = ComputeExchange(*reply, 44031.5, bias);
  if (!std::isfinite(times.LocalClockOffset) || !std::isfinite(times.RoundTripDelay)) std::abort();
  // The time the clock would be set to, as an instant and broken down.
  const TDateTime newTime = (times.Originate + times.LocalClockOffset) + times.RoundTripDelay;
  LocalToUtc(newTime, bias);
  DateTimeToSystemTime(newTime);
  return 0;
}
