#include "sntp/IdSNTP.h"

#include <algorithm>
#include <array>

#include "sntp/IdBigEndian.h"
#include "sntp/IdException.h"
#include "sntp/IdLocalClock.h"
#include "sntp/IdNTPTimestamp.h"
#include "sntp/IdSocketErrors.h"
#include "sntp/nts/IdNtsKeyExchange.h"

namespace {

constexpr std::uint8_t ClientRequestHead = 0x1B;     // leap indicator 0, version 3, mode 3 (client)
constexpr std::uint8_t NtsClientRequestHead = 0x23;  // leap indicator 0, version 4, mode 3 (client)
// Room for an NTS reply with its cookies; a longer datagram is no reply.
constexpr std::size_t NtsMaxDatagram = 4096;

// A client request stamped with the local time: byte 0 and the transmit timestamp
// set, every other byte zero.
TIdBytes MakeRequest(const TLocalReading& now, std::uint8_t head = ClientRequestHead) {
  TIdBytes request(NTPGramSize, 0);
  request[0] = head;
  std::uint32_t second = 0;
  std::uint32_t fraction = 0;
  DateTimeToNTP(now.Time, now.Bias, second, fraction);
  PutBE32(&request[NTPTransmitOffset], second);
  PutBE32(&request[NTPTransmitOffset + 4], fraction);
  return request;
}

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

TDateTime TIdSNTP::GetDateTime() {
  FKeyExchangeFailed = false;
  FWebTime.reset();
  if (const std::optional<TWebServer> web = ParseWebServer(Host())) return GetWebDateTime(*web);
  if (const std::optional<TNtsServer> nts = ParseNtsServer(Host())) return GetAuthenticatedDateTime(*nts);
  // Looked up before the request is stamped: the lookup's time is no network delay.
  const TIdPeer server = ResolvePeer();
  TIdBytes buffer = MakeRequest(ReadRequestTime());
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
    FLastReply.reset();
    return 0;
  }
  return TakeReply(ParseNTPGram(std::span<const std::uint8_t, NTPGramSize>(buffer.data(), NTPGramSize)));
}

TDateTime TIdSNTP::GetWebDateTime(const TWebServer& server) {
  FLastReply.reset();
  TWebTime time =
      AskWebServer(server, FCertificateDates,
                   {std::chrono::milliseconds(KeyExchangeTimeout()), std::chrono::milliseconds(ReceiveTimeout())});
  // The search's offsets are from the system clock; the clock in use may lead it (a
  // stand-in of the tests') by whole milliseconds. Its reading is cut to the
  // millisecond, up to one short of the system clock's finer one: half a millisecond
  // more leaves the system clock's own reading no lead.
  const TLocalReading reading = ReadLocalTime();
  FReplyReadAt = std::chrono::system_clock::now();
  const std::chrono::nanoseconds ahead = LocalToUtc(reading.Time, reading.Bias) - FReplyReadAt;
  const auto lead = std::chrono::round<std::chrono::milliseconds>(ahead + std::chrono::microseconds(500));
  time.Low -= lead;
  time.High -= lead;
  FExchange = {};
  FExchange.Destination = FExchange.Originate = reading.Time;
  FExchange.LocalClockOffset = Days((time.Low + time.High) / 2);
  FExchange.RoundTripDelay = Days(time.RoundTrip);
  FExchange.Receive = FExchange.Transmit = reading.Time + FExchange.LocalClockOffset;
  FZoneBias = reading.Bias;
  FWebTime = std::move(time);
  return FExchange.Transmit;
}

std::chrono::microseconds TIdSNTP::WebTimeRadius() const {
  const std::chrono::nanoseconds halfRange =
      FWebTime ? (FWebTime->High - FWebTime->Low) / 2 : std::chrono::nanoseconds();
  return std::chrono::ceil<std::chrono::microseconds>(halfRange) + WebServerClockAllowance +
         std::chrono::milliseconds(1);
}

TDateTime TIdSNTP::GetAuthenticatedDateTime(const TNtsServer& server) {
  try {
    FNts.Prepare(server, Host(), FCertificateDates);
  } catch (const Exception&) {
    FKeyExchangeFailed = true;
    throw;
  }
  // Stamped after the key exchange, which can take long.
  const TIdBytes header = MakeRequest(ReadRequestTime(), NtsClientRequestHead);
  TIdBytes buffer = FNts.Seal(header);
  SendBuffer(FNts.Peer(), buffer);

  buffer.assign(NtsMaxDatagram, 0);
  // Only the authentic reply that echoes the request's transmit time is taken; every
  // other datagram is dropped.
  const auto judge = [&](const std::uint8_t* data, std::size_t length, bool truncated) {
    const bool reply = !truncated && length >= NTPGramSize &&
                       std::equal(header.begin() + NTPTransmitOffset, header.end(), data + NTPOriginateOffset) &&
                       FNts.Authentic({data, length});
    return reply ? TIdDatagramAction::Take : TIdDatagramAction::Drop;
  };
  const std::size_t length = ReceiveBuffer(buffer, judge);
  FLastReply.reset();
  FNts.Finish(length != 0);
  if (length == 0 || (!LastArrival() && DataWaitedOutLongTurn())) return 0;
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
  if (FWebTime) return WebTimeRadius();
  const TDays halfRoundTrip(std::max(FExchange.RoundTripDelay, 0.0) / 2);
  return std::chrono::ceil<std::chrono::microseconds>(halfRoundTrip) + std::chrono::milliseconds(1);
}

bool TIdSNTP::SyncTime() {
  FLastSetting = {};
  if (GetDateTime() == 0) return false;
  return SetClockFromLastExchange().Set;
}

TClockSetting TIdSNTP::SetClockFromLastExchange() {
  // A web server's search has no reply to move on from: its offset is what it found.
  if (FWebTime) return SetClockByOffset(FExchange.LocalClockOffset, ErrorBound());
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
  const TLocalClock::TElapsed age = LocalClock().Since(FWebTime ? FReplyReadAt : LastArrival().value_or(FReplyReadAt));
  FLastSetting = IndySetLocalTime(FExchange.Destination + offset + Days(age.Age), FZoneBias, errorBound, age.ReadAt);
  return FLastSetting;
}

void TIdSNTP::ForgetKeysWithDatesLeftForLater() {
  if (const TNtsSession* session = FNts.Session(); session && session->DatesLeftForLater) FNts.Forget();
}
