#include "sntp/IdKissOfDeath.h"

#include <algorithm>

namespace {

constexpr std::chrono::seconds FirstWait(64);
constexpr std::chrono::seconds LongestWait(1024);

std::string Seconds(std::chrono::steady_clock::duration wait) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) + " s";
}

}  // namespace

std::optional<std::string> HeededKissCode(const TNTPGram& reply) {
  const std::optional<std::string> code = KissCode(reply);
  if (code == "RATE" || code == "DENY" || code == "RSTR") return code;
  return std::nullopt;
}

std::optional<std::string> TKissOfDeathGate::HoldsBack(const std::string& host, TClock::time_point now) const {
  if (host != FHost) return std::nullopt;
  if (!FDeniedWith.empty())
    return "no automatic requests: the server sent Kiss-o'-Death " + FDeniedWith +
           "; click Sync or change the server to ask again";
  if (FRate.Holds(now))
    return "automatic requests held back: the server sent Kiss-o'-Death RATE, at most one every " + Seconds(FRate.Wait);
  if (FKeyExchange.Holds(now))
    return std::string("automatic requests held back: ") + FKeyExchangeCause + ", at most one every " +
           Seconds(FKeyExchange.Wait) + "; click Sync or change the server to try at once";
  if (FWebServerAsked && now < *FWebServerAsked + WebServerPollGap)
    return "automatic requests held back: a web server is asked at most once every " + Seconds(WebServerPollGap) +
           ", next in " + Seconds(std::chrono::ceil<std::chrono::seconds>(*FWebServerAsked + WebServerPollGap - now));
  return std::nullopt;
}

void TKissOfDeathGate::AskedWebServer(const std::string& host, TClock::time_point now) {
  if (host != FHost) StartAfresh(host);
  FWebServerAsked = now;
}

void TKissOfDeathGate::UserAsks(const std::string& host) {
  if (host != FHost) StartAfresh(host);
  FDeniedWith.clear();
}

void TKissOfDeathGate::Heard(const std::string& host, const std::optional<TNTPGram>& reply, bool gaveTime,
                             TClock::time_point now) {
  if (host != FHost || gaveTime) StartAfresh(host);
  if (gaveTime || !reply) return;
  const std::optional<std::string> code = HeededKissCode(*reply);
  if (code == "DENY" || code == "RSTR") FDeniedWith = *code;
  if (code == "RATE") FRate.Start(now);
}

void TKissOfDeathGate::KeyExchangeFailed(const std::string& host, TClock::time_point now) {
  if (host != FHost) StartAfresh(host);
  FKeyExchange.Start(now);
  FKeyExchangeCause = "the NTS key exchange failed";
}

void TKissOfDeathGate::NakReceived(const std::string& host, TClock::time_point now) {
  if (host != FHost) StartAfresh(host);
  FKeyExchange.Start(now);
  FKeyExchangeCause = "the server sent an NTS NAK and nothing authentic, so a new key exchange is needed";
}

void TKissOfDeathGate::TDoublingWait::Start(TClock::time_point now) {
  Wait = Wait == TClock::duration::zero() ? TClock::duration(FirstWait)
                                          : std::min<TClock::duration>(2 * Wait, LongestWait);
  Until = now + Wait;
}

void TKissOfDeathGate::StartAfresh(const std::string& host) {
  FHost = host;
  FDeniedWith.clear();
  FRate = {};
  FKeyExchange = {};
  FWebServerAsked.reset();
}
