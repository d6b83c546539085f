#include "sntp/web/IdWebSource.h"

#include "sntp/IdHost.h"
#include "sntp/IdSNTP.h"
#include "sntp/IdServerWords.h"

namespace {

TDateTime Days(std::chrono::nanoseconds duration) { return TDays(duration).count(); }

// "the server's Date clock over HTTPS, offset +5.002 s (within 0.021 s), round trip
// 0.001 s, 10 requests, authenticated by TLS (certificate CN=example.com, trust anchor
// ISRG Root X1)": a web server's search, which measures the clock its Date is read
// from; "(within 0.512 s: its Date clock contradicted itself)" where the search found
// no one clock.
std::string WebFigures(const TServerAnswer& answer) {
  const double radius = answer.Interval ? (answer.Interval->High - answer.Interval->Low) / 2 : 0;
  return "the server's Date clock over HTTPS, offset " + SecondsText("%+.3f s", answer.Offset) + " (within " +
         SecondsText("%.3f s", radius) + (answer.Widened.empty() ? "" : ": " + answer.Widened) + "), round trip " +
         SecondsText("%.3f s", answer.Delay) + ", " + std::to_string(answer.Requests) +
         " requests, authenticated by TLS (" + CertificateText(answer.Certificate, answer.Anchor) + ")";
}

}  // namespace

void TWebSource::Follow(const TIdSNTP& like) {
  FLimits = {std::chrono::milliseconds(like.KeyExchangeTimeout()), std::chrono::milliseconds(like.ReceiveTimeout())};
}

TServerAnswer TWebSource::Ask() {
  FTime.reset();
  const TWebServer server = ParseWebServer(FText);
  TWebTime time = AskWebServer(server, FDates, FLimits);
  // The search's offsets are from the system clock; the clock in use may lead it (a
  // stand-in of the tests') by whole milliseconds. Its reading is cut to the
  // millisecond, up to one short of the system clock's finer one: half a millisecond
  // more leaves the system clock's own reading no lead.
  FReading = ReadLocalTime();
  FReadAt = std::chrono::system_clock::now();
  const std::chrono::nanoseconds ahead = LocalToUtc(FReading.Time, FReading.Bias) - FReadAt;
  const auto lead = std::chrono::round<std::chrono::milliseconds>(ahead + std::chrono::microseconds(500));
  time.Low -= lead;
  time.High -= lead;
  FTime = std::move(time);

  TServerAnswer answer;
  answer.Kind = "web";
  answer.State = TServerState::Answered;
  answer.Offset = DaysToSeconds(Days((FTime->Low + FTime->High) / 2));
  answer.Delay = DaysToSeconds(Days(FTime->RoundTrip));
  answer.Address = FTime->Peer ? AddressText(FTime->Peer->Address) : "through the proxy " + *FTime->Proxy;
  answer.Peer = FTime->Peer;
  answer.Authenticated = true;
  answer.Requests = FTime->Requests;
  answer.Widened = FTime->Widened;
  answer.CertificateHost = Unbracketed(server.Host);
  answer.Certificate = FTime->Certificate.Subject;
  answer.PublicKey = FTime->Certificate.PublicKey;
  answer.Validity = FTime->Certificate.Validity;
  answer.Anchor = FTime->Certificate.Anchor;
  answer.DatesLeftForLater = FTime->DatesLeftForLater;
  // Its range, widened by what the server's own clock and the arithmetic may be off.
  const double radius = std::chrono::duration<double>(ErrorBound()).count();
  answer.Interval = TOffsetInterval{answer.Offset - radius, answer.Offset + radius};
  answer.Figures = WebFigures(answer);
  return answer;
}

std::string TWebSource::Source() const { return FText + ", a web server's Date over HTTPS, authenticated"; }

std::string TWebSource::StepSource() const {
  return FText + ", one web server's Date over HTTPS, authenticated (certificate " +
         (FTime ? FTime->Certificate.Subject : std::string()) +
         "), but alone, and no time authority: it may still be wrong";
}

// A search has no reply to move on from: its offset is what it found.
TClockSetting TWebSource::SetClockFromLastExchange() {
  return SetClockByOffset(Days((FTime->Low + FTime->High) / 2), ErrorBound());
}

TClockSetting TWebSource::SetClockByOffset(TDateTime offset, std::chrono::microseconds errorBound) {
  const TLocalClock::TElapsed age = LocalClock().Since(FReadAt);
  return IndySetLocalTime(FReading.Time + offset + Days(age.Age), FReading.Bias, errorBound, age.ReadAt);
}

// Half its range, the allowance for the server's clock, and the millisecond the
// conversions can lose.
std::chrono::microseconds TWebSource::ErrorBound() const {
  const std::chrono::nanoseconds halfRange = FTime ? (FTime->High - FTime->Low) / 2 : std::chrono::nanoseconds();
  return std::chrono::ceil<std::chrono::microseconds>(halfRange) + WebServerClockAllowance +
         std::chrono::milliseconds(1);
}
