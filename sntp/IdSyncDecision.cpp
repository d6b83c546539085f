#include "sntp/IdSyncDecision.h"

std::string ClockSetReason(const TClockSetting& setting, TStepVerdict step) {
  return std::string(step == TStepVerdict::AtUsersWord ? "clock set at the user's word, " : "clock set, ") +
         setting.HardwareClock;
}
