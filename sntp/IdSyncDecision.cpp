#include "sntp/IdSyncDecision.h"

#include <cstdlib>

#include "sntp/IdException.h"
#include "sntp/IdLocalClock.h"

TSyncOutcome SyncWhenDifferent(TIdSNTP& client) {
  const TDateTime localTime = Now();
  const TDateTime serverTime = client.GetDateTime();
  if (std::llabs(DateTimeToMilliseconds(serverTime) - DateTimeToMilliseconds(localTime)) < 1)
    return TSyncOutcome::NotNeeded;
  try {
    return client.SyncTime() ? TSyncOutcome::Set : TSyncOutcome::NotSet;
  } catch (const Exception&) {
    return TSyncOutcome::Failed;
  }
}
