#include "sntp/IdSyncDecision.h"

#include "sntp/IdKissOfDeath.h"

namespace {

constexpr const char* NakReason =
    "NTS NAK: the server takes this program's cookies no more; the next sync starts with a new key exchange";

}  // namespace

std::string NoTimeReason(const TIdSNTP& client) {
  const std::optional<TNTPGram>& reply = client.LastReply();
  if (client.LastWasNak()) return NakReason;
  if (!reply) return client.UsesNts() ? "no authenticated reply within the time-out" : "no reply within the time-out";
  const std::string unusable = DisregardReason(*reply, client.CheckStratum());
  return unusable.empty() ? "" : "reply not usable: " + unusable;
}

std::optional<std::string> NotAskedAgainReason(const TIdSNTP& client) {
  if (client.LastWasNak()) return NakReason;
  // A server that asks to be asked less gets no second request now.
  if (const std::optional<TNTPGram>& reply = client.LastReply())
    if (const std::optional<std::string> code = HeededKissCode(*reply))
      return "reply not usable: Kiss-o'-Death " + *code + ", not asked again now";
  return std::nullopt;
}

std::string ClockSetReason(const TClockSetting& setting, TStepVerdict step) {
  return std::string(step == TStepVerdict::AtUsersWord ? "clock set at the user's word, " : "clock set, ") +
         setting.HardwareClock;
}
