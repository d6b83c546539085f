// Any bytes, of any length, as a datagram from the server: judged against a request,
// and where they are a reply, parsed, checked, and turned into the times of an
// exchange, offset, delay and the time the clock would be set to.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "sntp/IdDateTime.h"
#include "sntp/IdNTPGram.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A request whose transmit timestamp is the datagram's originate timestamp, where it
  // has one: the datagram answers it.
  std::array<std::uint8_t, NTPGramSize> request{};
  if (size >= NTPOriginateOffset + NTPTimestampSize)
    std::copy_n(data + NTPOriginateOffset, NTPTimestampSize, request.begin() + NTPTransmitOffset);
  const TDatagramVerdict verdict = JudgeDatagram(data, std::min(size, NTPGramSize), size > NTPGramSize, request);
  const TDatagramVerdict expected = size > NTPGramSize   ? TDatagramVerdict::Oversized
                                    : size < NTPGramSize ? TDatagramVerdict::Short
                                                         : TDatagramVerdict::Reply;
  if (verdict != expected) std::abort();
  if (verdict != TDatagramVerdict::Reply) return 0;
  const TNTPGram reply = ParseNTPGram(std::span<const std::uint8_t, NTPGramSize>(data, NTPGramSize));
  // The stratum test only adds reasons to disregard a reply.
  if (Disregard(reply, false) && !Disregard(reply, true)) std::abort();
  if (Disregard(reply, true) == DisregardReason(reply, true).empty()) std::abort();
  // Five and a half hours east of UTC; the arrival at 2020-07-19 12:00.
  const TDateTime bias = -5.5 / 24;
  const TNTPExchange times = ComputeExchange(reply, 44031.5, bias);
  if (!std::isfinite(times.LocalClockOffset) || !std::isfinite(times.RoundTripDelay)) std::abort();
  // The time the clock would be set to, as an instant and broken down.
  const TDateTime newTime = (times.Originate + times.LocalClockOffset) + times.RoundTripDelay;
  LocalToUtc(newTime, bias);
  DateTimeToSystemTime(newTime);
  return 0;
}
