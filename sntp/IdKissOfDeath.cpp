#include "sntp/IdKissOfDeath.h"

#include <algorithm>

namespace {

constexpr std::chrono::seconds FirstRateWait(64);
constexpr std::chrono::seconds LongestRateWait(1024);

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
  if (FRateWait != TClock::duration::zero() && now < FRateUntil)
    return "automatic requests held back: the server sent Kiss-o'-Death RATE, at most one every " +
           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(FRateWait).count()) + " s";
  return std::nullopt;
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
  if (code == "RATE") {
    FRateWait = FRateWait == TClock::duration::zero() ? TClock::duration(FirstRateWait)
                                                      : std::min<TClock::duration>(2 * FRateWait, LongestRateWait);
    FRateUntil = now + FRateWait;
  }
}

void TKissOfDeathGate::StartAfresh(const std::string& host) {
  FHost = host;
  FDeniedWith.clear();
  FRateWait = TClock::duration::zero();
}
