#include "sntp/IdSNTP.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sntp/IdExtendedPrecision.h"
#include "sntp/IdLocalClock.h"
#include "sntp/IdTimeZone.h"

namespace {

// The arithmetic below is defined on a significand of at least 64 bits, each result
// rounded to double where it is assigned.
static_assert(std::numeric_limits<long double>::digits >= 64, "long double must carry 64 bits");

// Scale of the fraction word: one more than 2^32.
constexpr long double NTPMaxInt = 4294967297.0L;
// Seconds from 1900-01-01 00:00:00 UTC to the start of era 1, 2036-02-07 06:28:16 UTC.
constexpr long double NTPEra1Start = 4294967296.0L;
constexpr long double SecsPerDay = 86400;
// The date-time value of 1900-01-01 00:00.
constexpr long double NTPEpochDay = 2;

constexpr std::uint8_t ClientRequestHead = 0x1B;  // leap indicator 0, version 3, mode 3 (client)
constexpr std::size_t OriginateOffset = 24;
constexpr std::size_t TransmitOffset = 40;
constexpr std::size_t TimestampSize = 8;

// Truncation toward zero into a signed 64-bit integer. A value out of range gives
// INT64_MIN, as the x86 conversion does, rather than undefined behaviour.
std::int64_t Trunc(long double value) {
  constexpr long double limit = 9223372036854775808.0L;
  if (!(value > -limit && value < limit)) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

void PutBE32(std::uint8_t* data, std::uint32_t value) {
  data[0] = static_cast<std::uint8_t>(value >> 24);
  data[1] = static_cast<std::uint8_t>(value >> 16);
  data[2] = static_cast<std::uint8_t>(value >> 8);
  data[3] = static_cast<std::uint8_t>(value);
}

// A client request stamped with the local time: byte 0 and the transmit timestamp
// set, every other byte zero.
TIdBytes MakeRequest(const TLocalReading& now) {
  TIdBytes request(NTPGramSize, 0);
  request[0] = ClientRequestHead;
  std::uint32_t second = 0;
  std::uint32_t fraction = 0;
  TIdSNTP::DateTimeToNTP(now.Time, now.Bias, second, fraction);
  PutBE32(&request[TransmitOffset], second);
  PutBE32(&request[TransmitOffset + 4], fraction);
  return request;
}

}  // namespace

TIdSNTP::TIdSNTP() {
  SetPort(123);
  SetReceiveTimeout(2000);
}

void TIdSNTP::DateTimeToNTP(TDateTime value, std::uint32_t& second, std::uint32_t& fraction) {
  DateTimeToNTP(value, TimeZoneBias(), second, fraction);
}

TDateTime TIdSNTP::NTPToDateTime(std::uint32_t second, std::uint32_t fraction) {
  return NTPToDateTime(second, fraction, TimeZoneBias());
}

void TIdSNTP::DateTimeToNTP(TDateTime value, TDateTime bias, std::uint32_t& second, std::uint32_t& fraction) {
  const TExtendedPrecision precision;
  Fence(value);
  Fence(bias);
  const double seconds = (static_cast<long double>(value) + bias - NTPEpochDay) * SecsPerDay;
  // The low 32 bits of the count are the seconds of its era.
  second = static_cast<std::uint32_t>(Trunc(seconds));
  const double scaled = (seconds - std::trunc(seconds)) * NTPMaxInt;
  fraction = static_cast<std::uint32_t>(Trunc(scaled));
  Fence(second);
  Fence(fraction);
}

TDateTime TIdSNTP::NTPToDateTime(std::uint32_t second, std::uint32_t fraction, TDateTime bias) {
  const TExtendedPrecision precision;
  Fence(second);
  Fence(fraction);
  Fence(bias);
  // RFC 4330 era rule: the top bit set means 1968-2036 (era 0), clear means 2036-2104.
  const double seconds = (second & 0x80000000u) != 0 ? second : NTPEra1Start + second;
  const std::int64_t milliseconds = Trunc(fraction / NTPMaxInt * 1000);
  const double part = milliseconds / 1000.0L;
  double result = (static_cast<long double>(seconds) + part) / SecsPerDay - bias + NTPEpochDay;
  Fence(result);
  return result;
}

TDateTime TIdSNTP::GetDateTime() {
  // Looked up before the request is stamped: the lookup's time is no network delay.
  const TIdPeer server = ResolvePeer();
  TIdBytes buffer = MakeRequest(ReadLocalTime());
  SendBuffer(server, buffer);

  // Only the reply to this request counts: its originate timestamp echoes the
  // request's transmit timestamp. A late reply to an earlier request is dropped.
  std::uint8_t transmitted[TimestampSize];
  std::copy_n(&buffer[TransmitOffset], TimestampSize, transmitted);
  const auto answersThisRequest = [&transmitted](const std::uint8_t* data, std::size_t length) {
    return length != NTPGramSize || std::equal(transmitted, transmitted + TimestampSize, data + OriginateOffset);
  };
  const std::size_t received = ReceiveBuffer(buffer, answersThisRequest);
  // A reply whose arrival the system doesn't tell may have waited in the socket
  // through a long turn of the window (an open dialog): its times would take that
  // wait in, so it gives no time.
  if (received > 0 && !LastArrival() && DataWaitedOutLongTurn()) {
    FLastReply.reset();
    return 0;
  }
  return TakeReply(buffer.data(), received);
}

TDateTime TIdSNTP::TakeReply(const std::uint8_t* data, std::size_t length) {
  const std::optional<TNTPGram> reply = ParseNTPGram(data, length);
  FLastReply = reply;
  if (!reply) return 0;
  // One reading, so that a daylight-saving change during the exchange can't put T4
  // and the server's times an hour apart. T4 is when the reply arrived, which can
  // be a while before it was read.
  const TLocalReading arrival = ReadLocalTime();
  const TNTPExchange times = ComputeExchange(*reply, arrival.Time - ReplyAge(), arrival.Bias);
  FDestinationTimestamp = times.Destination;
  FLocalClockOffset = times.LocalClockOffset;
  FOriginateTimestamp = times.Originate;
  FReceiveTimestamp = times.Receive;
  FRoundTripDelay = times.RoundTripDelay;
  FTransmitTimestamp = times.Transmit;
  FZoneBias = arrival.Bias;
  return Disregard(*reply) ? 0 : FTransmitTimestamp;
}

TDateTime TIdSNTP::ReplyAge() const {
  const std::optional<std::chrono::system_clock::time_point> arrived = LastArrival();
  if (!arrived) return 0;
  return std::chrono::duration<double, std::ratio<86400>>(LocalClock().Since(*arrived)).count();
}

TNTPExchange TIdSNTP::LastExchange() const {
  return {FDestinationTimestamp, FLocalClockOffset, FOriginateTimestamp,
          FReceiveTimestamp,     FRoundTripDelay,   FTransmitTimestamp};
}

bool TIdSNTP::SyncTime() {
  if (GetDateTime() == 0) return false;
  // The sum is the server's time when the reply arrived; the clock gets it moved on by
  // the time that has passed since. Back to UTC with the bias the exchange's times
  // were made with, so the clock gets the server's instant whatever the zone does.
  const TDateTime atArrival = (FOriginateTimestamp + FLocalClockOffset) + FRoundTripDelay;
  return IndySetLocalTime(atArrival + ReplyAge(), FZoneBias);
}
