#include "sntp/IdSyncDecision.h"

#include <cstdlib>

#include "sntp/IdException.h"
#include "sntp/IdLocalClock.h"

namespace {

// Why SyncTime gave false: its exchange got no usable time, or the clock refused.
std::string NotSetReason(const TIdSNTP& client) {
  const std::optional<TNTPGram>& reply = client.LastReply();
  if (!reply) return "no reply within the time-out";
  const std::string unusable = DisregardReason(*reply, client.CheckStratum());
  if (!unusable.empty()) return "reply not usable: " + unusable;
  return "not allowed to set the clock (only root and members of the group quorvel may)";
}

}  // namespace

TSyncReport SyncWhenDifferent(TIdSNTP& client) {
  const TDateTime localTime = Now();
  const TDateTime serverTime = client.GetDateTime();
  if (std::llabs(DateTimeToMilliseconds(serverTime) - DateTimeToMilliseconds(localTime)) < 1)
    return {TSyncOutcome::NotNeeded, "no need, the clocks agree to the millisecond"};
  try {
    if (client.SyncTime()) return {TSyncOutcome::Set, "clock set"};
    return {TSyncOutcome::NotSet, NotSetReason(client)};
  } catch (const Exception& error) {
    return {TSyncOutcome::Failed, MessageOnOneLine(error)};
  }
}
