/*
 * Runs single exchanges through a client it owns and turns each into an answer: figures, a reason
 * where no time came, or an interval around the offset. Ask comes before the rest, since
 * SecondRound and TellGate read the client's last reply and AgreesToTheMillisecond reads the time
 * kept in FTime. A derived source can reuse the exchange through AskClient with its own wording.
 */
#include "sntp/IdSntpSource.h"

#include <algorithm>
#include <cstdlib>

#include "sntp/IdHost.h"
#include "sntp/IdServerWords.h"

namespace {

// The millisecond the conversions of one exchange can lose.
constexpr double ArithmeticError = 0.001;

}  // namespace

TSntpSource::TSntpSource(const std::string& host) : TSntpSource(host, std::make_unique<TIdSNTP>()) {}

// The client must not be null, as it is given its host at once.
TSntpSource::TSntpSource(const std::string& host, std::unique_ptr<TIdSNTP> client) : FClient(std::move(client)) {
  FClient->SetHost(host);
}

// The host isn't taken from `like`; it stays the one given at construction.
void TSntpSource::Follow(const TIdSNTP& like) {
  FClient->SetPort(like.Port());
  FClient->SetReceiveTimeout(like.ReceiveTimeout());
  FClient->SetCheckStratum(like.CheckStratum());
  FClient->SetKeyExchangeTimeout(like.KeyExchangeTimeout());
}

TServerAnswer TSntpSource::Ask() { return AskClient("plain", "no reply within the time-out"); }

TServerAnswer TSntpSource::AskClient(const char* kind, const char* noReply) {
  // Cleared first, so an exchange that raises leaves no earlier time behind.
  FTime = 0;
  FTime = FClient->GetDateTime();
  TServerAnswer answer;
  answer.Kind = kind;
  answer.State = TServerState::NoTime;
  answer.Address = AddressText(FClient->LastPeer().Address);
  answer.Peer = FClient->LastPeer();
  answer.CertificateHost = FClient->Host();
  const std::optional<TNTPGram>& reply = FClient->LastReply();
  if (!reply) {
    answer.Detail = noReply;
    return answer;
  }
  answer.Stratum = reply->Head2;
  answer.Offset = DaysToSeconds(FClient->GetAdjustmentTime());
  answer.Delay = DaysToSeconds(FClient->RoundTripDelay());
  answer.Figures = ReplyFigures(answer.Stratum, answer.Offset, answer.Delay);
  // A reply came but gave no time: its figures stay in the answer, the state stays NoTime, and no
  // interval is set.
  if (FTime == 0) {
    const std::string unusable = DisregardReason(*reply, FClient->CheckStratum());
    answer.Detail = unusable.empty() ? "" : "reply not usable: " + unusable;
    return answer;
  }
  answer.State = TServerState::Answered;
  // Half the round trip either way, the server's own distance from its reference,
  // and what the arithmetic can lose.
  const double radius = std::max(answer.Delay, 0.0) / 2 + reply->RootDelay / NTPShortUnitsPerSecond / 2 +
                        reply->RootDispersion / NTPShortUnitsPerSecond + ArithmeticError;
  // With offset 5.002, delay 0.020, root delay 0.010 and root dispersion 0.005 seconds, the radius
  // is 0.010 + 0.005 + 0.005 + 0.001 = 0.021, so the interval runs from 4.981 to 5.023.
  answer.Interval = TOffsetInterval{answer.Offset - radius, answer.Offset + radius};
  return answer;
}

TSecondRound TSntpSource::SecondRound(std::string& why) const {
  // A server that asks to be asked less gets no second request now.
  if (const std::optional<TNTPGram>& reply = FClient->LastReply())
    if (const std::optional<std::string> code = HeededKissCode(*reply)) {
      why = "reply not usable: Kiss-o'-Death " + *code + ", not asked again now";
      return TSecondRound::NotAgain;
    }
  // Also reached when no reply came; `why` is then left untouched.
  return TSecondRound::AskAgain;
}

void TSntpSource::TellGate(TKissOfDeathGate& gate, const std::string& server, const TServerAnswer& answer,
                           TKissOfDeathGate::TClock::time_point now) const {
  // A NoTime answer is passed on too, marked as not answered.
  if (answer.State != TServerState::Failed)
    gate.Heard(server, FClient->LastReply(), answer.State == TServerState::Answered, now);
}

std::string TSntpSource::Source() const { return FClient->Host() + ", plain SNTP, not authenticated"; }

std::string TSntpSource::StepSource() const {
  return Source() + ": anyone on the network path can send such an answer";
}

// Both times are compared as local time in whole milliseconds, so a difference below 1 means equal
// counts. It needs an exchange that gave a time, or the zero in FTime is compared as a date.
std::optional<bool> TSntpSource::AgreesToTheMillisecond(TUtcTime before) const {
  return std::llabs(DateTimeToMilliseconds(FTime) -
                    DateTimeToMilliseconds(SystemTimeToDateTime(SysLocalTime(before)))) < 1;
}

TClockSetting TSntpSource::SetClockFromLastExchange() { return FClient->SetClockFromLastExchange(); }

TClockSetting TSntpSource::SetClockByOffset(TDateTime offset, std::chrono::microseconds errorBound) {
  return FClient->SetClockByOffset(offset, errorBound);
}

std::chrono::microseconds TSntpSource::ErrorBound() const { return FClient->ErrorBound(); }
