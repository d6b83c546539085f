/*
 * Turns the tick source's ticks into OnTimer calls. A setter given the value already held returns
 * early, so the countdown under way isn't restarted.
 */
#include "ui/Timer.h"

TTimer::TTimer(TTickSource& ticks) : FTicks(ticks) {
  FTicks.OnTick = [this] {
    if (OnTimer) OnTimer();
  };
  Update();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  Update();
}

void TTimer::SetInterval(int milliseconds) {
  if (milliseconds == FInterval) return;
  FInterval = milliseconds;
  Update();
}

void TTimer::Update() {
  FTicks.Stop();
  if (Ticking()) FTicks.Start(FInterval);
}
