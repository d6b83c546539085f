#include "sntp/IdSNTP.h"

#include <algorithm>
#include <array>

#include "sntp/IdBigEndian.h"
#include "sntp/IdException.h"
#include "sntp/IdLocalClock.h"
#include "sntp/IdNTPTimestamp.h"
#include "sntp/IdSocketErrors.h"

namespace {

constexpr std::uint8_t ClientRequestHead = 0x1B;  // leap indicator 0, version 3, mode 3 (client)

TDateTime Days(std::chrono::nanoseconds duration) { return TDays(duration).count(); }

// A reply's age in days; 0 where it isn't known.
TDateTime Days(const std::optional<TLocalClock::TElapsed>& age) { return age ? Days(age->Age) : 0; }

}  // namespace

TIdSNTP::TIdSNTP() {
  SetPort(123);
  SetReceiveTimeout(2000);
}

void TIdSNTP::DateTimeToNTP(TDateTime value, std::uint32_t& second, std::uint32_t& fraction) {
  ::DateTimeToNTP(value, TimeZoneBias(), second, fraction);
}

TDateTime TIdSNTP::NTPToDateTime(std::uint32_t second, std::uint32_t fraction) {
  return ::NTPToDateTime(second, fraction, TimeZoneBias());
}

TIdBytes TIdSNTP::MakeRequest(const TLocalReading& now, std::uint8_t head) {
  TIdBytes request(NTPGramSize, 0);
  request[0] = head;
  std::uint32_t second = 0;
  std::uint32_t fraction = 0;
  ::DateTimeToNTP(now.Time, now.Bias, second, fraction);
  PutBE32(&request[NTPTransmitOffset], second);
  PutBE32(&request[NTPTransmitOffset + 4], fraction);
  return request;
}

TDateTime TIdSNTP::GetDateTime() {
  // Looked up before the request is stamped: the lookup's time is no network delay.
  const TIdPeer server = ResolvePeer();
  TIdBytes buffer = MakeRequest(ReadRequestTime(), ClientRequestHead);
  SendBuffer(server, buffer);

  std::array<std::uint8_t, NTPGramSize> request;
  std::copy(buffer.begin(), buffer.end(), request.begin());
  // What the last datagram judged was; no datagram at all gives no time, as a short one.
  TDatagramVerdict verdict = TDatagramVerdict::Short;
  const auto judge = [&](const std::uint8_t* data, std::size_t length, bool truncated) {
    verdict = JudgeDatagram(data, length, truncated, request);
    if (verdict == TDatagramVerdict::Oversized) RaiseSocketError(Id_WSAEMSGSIZE);
    return verdict == TDatagramVerdict::ForAnotherRequest ? TIdDatagramAction::Drop : TIdDatagramAction::Take;
  };
  ReceiveBuffer(buffer, judge);
  // A reply whose arrival the system doesn't tell may have waited in the socket
  // through a long turn of the window (an open dialog): its times would take that
  // wait in, so it gives no time.
  const bool waitedOutLongTurn = !LastArrival() && DataWaitedOutLongTurn();
  if (verdict != TDatagramVerdict::Reply || waitedOutLongTurn) {
    TakeNoReply();
    return 0;
  }
  return TakeReply(ParseNTPGram(std::span<const std::uint8_t, NTPGramSize>(buffer.data(), NTPGramSize)));
}

TDateTime TIdSNTP::TakeReply(const TNTPGram& reply) {
  FLastReply = reply;
  // One reading, so that a daylight-saving change during the exchange can't put T4
  // and the server's times an hour apart. T4 is when the reply arrived, which can
  // be a while before it was read.
  const TLocalReading arrival = ReadLocalTime();
  FReplyReadAt = std::chrono::system_clock::now();
  FExchange = ComputeExchange(reply, arrival.Time - Days(ReplyAge()), arrival.Bias, DepartureLag());
  FZoneBias = arrival.Bias;
  return Disregard(reply) ? 0 : FExchange.Transmit;
}

TLocalReading TIdSNTP::ReadRequestTime() {
  FRequestReadAt = std::chrono::system_clock::now();
  return ReadLocalTime();
}

TDateTime TIdSNTP::DepartureLag() const {
  const std::optional<std::chrono::system_clock::time_point> departed = LastDeparture();
  if (!departed) return 0;
  TLocalClock& clock = LocalClock();
  return Days(clock.Since(FRequestReadAt).Age - clock.Since(*departed).Age);
}

std::optional<TLocalClock::TElapsed> TIdSNTP::ReplyAge() const {
  const std::optional<std::chrono::system_clock::time_point> arrived = LastArrival();
  if (!arrived) return std::nullopt;
  return LocalClock().Since(*arrived);
}

std::chrono::microseconds TIdSNTP::ErrorBound() const {
  const TDays halfRoundTrip(std::max(FExchange.RoundTripDelay, 0.0) / 2);
  return std::chrono::ceil<std::chrono::microseconds>(halfRoundTrip) + std::chrono::milliseconds(1);
}

bool TIdSNTP::SyncTime() {
  FLastSetting = {};
  if (GetDateTime() == 0) return false;
  return SetClockFromLastExchange().Set;
}

TClockSetting TIdSNTP::SetClockFromLastExchange() {
  // The sum is the server's time when the reply arrived; the clock gets it moved on by
  // the time that has passed since, as of the reading that measured that time. Back
  // to UTC with the bias the exchange's times were made with, so the clock gets the
  // server's instant whatever the zone does.
  const TDateTime atArrival = (FExchange.Originate + FExchange.LocalClockOffset) + FExchange.RoundTripDelay;
  const std::optional<TLocalClock::TElapsed> age = ReplyAge();
  FLastSetting =
      IndySetLocalTime(atArrival + Days(age), FZoneBias, ErrorBound(), age ? std::optional(age->ReadAt) : std::nullopt);
  return FLastSetting;
}

TClockSetting TIdSNTP::SetClockByOffset(TDateTime offset, std::chrono::microseconds errorBound) {
  // Where the system doesn't tell when the reply arrived, the time since counts from
  // the reading of its arrival time.
  const TLocalClock::TElapsed age = LocalClock().Since(LastArrival().value_or(FReplyReadAt));
  FLastSetting = IndySetLocalTime(FExchange.Destination + offset + Days(age.Age), FZoneBias, errorBound, age.ReadAt);
  return FLastSetting;
}
