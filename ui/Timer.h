#pragma once
// A timer that ticks every Interval milliseconds while enabled. Enabling it, or
// changing the interval, starts the countdown afresh; an interval of 0 never ticks.
// OnTimer runs through Dispatch.

#include <QObject>
#include <QTimer>
#include <functional>

class TTimer : public QObject {
public:
  explicit TTimer(QObject* parent);

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  int Interval() const { return FInterval; }
  void SetInterval(int milliseconds);
  // Whether ticks are on their way: enabled with an interval above 0.
  bool Ticking() const { return FTimer.isActive(); }

  std::function<void()> OnTimer;

private:
  void Update();

  QTimer FTimer;
  bool FEnabled = true;
  int FInterval = 1000;
};
