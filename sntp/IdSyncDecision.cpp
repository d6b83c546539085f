#include "sntp/IdSyncDecision.h"

#include <cstdlib>

#include "sntp/IdException.h"
#include "sntp/IdLocalClock.h"
#include "sntp/IdReach.h"

namespace {

// Why SyncTime gave false: its exchange got no usable time, or the clock refused.
constexpr const char* NakReason =
    "NTS NAK: the server takes this program's cookies no more; the next sync starts with a new key exchange";

std::string NotSetReason(const TIdSNTP& client) {
  const std::string noTime = NoTimeReason(client);
  return noTime.empty() ? NotAllowedReason : noTime;
}

// The change the last exchange of `client` asks for, and who gives it.
TStepQuestion StepQuestionOf(const TIdSNTP& client) {
  return StepQuestionNow(client.UsesNts() ? client.Host() + ", one NTS server, authenticated (certificate " +
                                                client.CertificateSubject() + "), but alone: it may still be wrong"
                                          : client.Host() +
                                                ", plain SNTP, not authenticated: anyone on the network path can "
                                                "send such an answer",
                         client.GetAdjustmentTime() * 86400);
}

}  // namespace

std::string NoTimeReason(const TIdSNTP& client) {
  const std::optional<TNTPGram>& reply = client.LastReply();
  if (client.LastWasNak()) return NakReason;
  if (!reply) return client.UsesNts() ? "no authenticated reply within the time-out" : "no reply within the time-out";
  const std::string unusable = DisregardReason(*reply, client.CheckStratum());
  return unusable.empty() ? "" : "reply not usable: " + unusable;
}

std::string ClockSetReason(const TClockSetting& setting, TStepVerdict step) {
  return std::string(step == TStepVerdict::AtUsersWord ? "clock set at the user's word, " : "clock set, ") +
         setting.HardwareClock;
}

TSyncReport SyncWhenDifferent(TIdSNTP& client, TKissOfDeathGate& gate, TSyncTrigger trigger, const TStepAsker& ask) {
  const std::string host = client.Host();
  if (trigger == TSyncTrigger::User) {
    gate.UserAsks(host);
  } else if (const std::optional<std::string> held = gate.HoldsBack(host, TKissOfDeathGate::TClock::now())) {
    return {TSyncOutcome::Withheld, *held};
  }
  // The gate hears what each exchange brought, and of each failed key exchange.
  const auto heard = [&](bool gaveTime) {
    gate.Heard(host, client.LastReply(), gaveTime, TKissOfDeathGate::TClock::now());
  };
  const auto exchange = [&](const auto& run) {
    try {
      return run();
    } catch (const Exception&) {
      if (client.LastKeyExchangeFailed()) gate.KeyExchangeFailed(host, TKissOfDeathGate::TClock::now());
      throw;
    }
  };

  const TDateTime localTime = Now();
  const TDateTime serverTime = exchange([&] {
    try {
      return client.GetDateTime();
    } catch (const Exception& error) {
      // Offline, or NTS blocked: the box says so first, then what failed.
      const std::string unreached = UnreachedAdvice({ReachOf(error, client.LastKeyExchangeFailed())});
      if (unreached.empty()) throw;
      throw EIdNotReached(unreached + " " + MessageOnOneLine(error));
    }
  });
  heard(serverTime != 0);
  if (client.LastWasNak()) {
    gate.NakReceived(host, TKissOfDeathGate::TClock::now());
    return {TSyncOutcome::NotSet, NakReason};
  }
  if (serverTime == 0 && client.LastReply()) {
    // A server that asks to be asked less gets no second request now.
    if (const std::optional<std::string> code = HeededKissCode(*client.LastReply()))
      return {TSyncOutcome::NotSet, "reply not usable: Kiss-o'-Death " + *code + ", not asked again now"};
  }
  if (std::llabs(DateTimeToMilliseconds(serverTime) - DateTimeToMilliseconds(localTime)) < 1)
    return {TSyncOutcome::NotNeeded, "no need, the clocks agree to the millisecond"};
  try {
    // The second exchange, as SyncTime makes it; the clock is set by it.
    const TDateTime time = exchange([&] { return client.GetDateTime(); });
    heard(client.LastReply() && !client.Disregard(*client.LastReply()));
    if (client.LastWasNak()) gate.NakReceived(host, TKissOfDeathGate::TClock::now());
    if (time == 0) return {TSyncOutcome::NotSet, NotSetReason(client)};
    const TStepDecision step =
        WeighStep(StepQuestionOf(client), TStepWarrant::Ordinary, trigger == TSyncTrigger::User, ask);
    if (!step.Made()) return {TSyncOutcome::NotSet, step.Reason};
    // After a Yes, the time the box was open is counted in.
    const TClockSetting setting = step.Verdict == TStepVerdict::AtUsersWord
                                      ? client.SetClockByOffset(client.GetAdjustmentTime(), client.ErrorBound())
                                      : client.SetClockFromLastExchange();
    if (setting.Set) return {TSyncOutcome::Set, ClockSetReason(setting, step.Verdict)};
    return {TSyncOutcome::NotSet, NotAllowedReason};
  } catch (const Exception& error) {
    return {TSyncOutcome::Failed, MessageOnOneLine(error)};
  }
}
