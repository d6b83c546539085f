#pragma once
// A timer that ticks every Interval milliseconds while enabled, over the toolkit's
// tick source. Enabling it, or changing the interval, starts the countdown afresh; an
// interval of 0 or less never ticks.

#include "ui/Controls.h"

class TTimer {
public:
  explicit TTimer(TTickSource& ticks);
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  int Interval() const { return FInterval; }
  void SetInterval(int milliseconds);
  // Whether ticks are on their way: enabled with an interval above 0.
  bool Ticking() const { return FEnabled && FInterval > 0; }

  TNotifyEvent OnTimer;

private:
  void Update();

  TTickSource& FTicks;
  bool FEnabled = true;
  int FInterval = 1000;
};
