// Any bytes, of any length, taken as the reply of an exchange: parsed, converted,
// judged, with offset, delay and the time the clock would be set to.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "sntp/IdSNTP.h"

namespace {

class ReplyProbe : public TIdSNTP {
public:
  void Take(const std::uint8_t* data, std::size_t size) {
    const TDateTime before[] = {FDestinationTimestamp, FLocalClockOffset, FOriginateTimestamp,
                                FReceiveTimestamp,     FRoundTripDelay,   FTransmitTimestamp};
    const TDateTime result = TakeReply(data, size);
    if (size < NTPGramSize) {
      const TDateTime after[] = {FDestinationTimestamp, FLocalClockOffset, FOriginateTimestamp,
                                 FReceiveTimestamp,     FRoundTripDelay,   FTransmitTimestamp};
      if (result != 0 || !std::equal(std::begin(before), std::end(before), std::begin(after))) std::abort();
      return;
    }
    const bool disregarded = Disregard(TNTPGram::FromBytes(data));
    if (disregarded != (result == 0) || (result != 0 && result != FTransmitTimestamp)) std::abort();
    if (!std::isfinite(FLocalClockOffset) || !std::isfinite(FRoundTripDelay)) std::abort();
    // The time the clock would be set to, broken down as for the clock call.
    DateTimeToSystemTime((FOriginateTimestamp + FLocalClockOffset) + FRoundTripDelay);
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "XXX-5:30", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReplyProbe client;
  client.SetCheckStratum(size % 2 == 0);
  client.Take(data, size);
  return 0;
}
