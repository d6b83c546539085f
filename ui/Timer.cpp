#include "ui/Timer.h"

#include "ui/ErrorBox.h"

TTimer::TTimer(QObject* parent) : QObject(parent) {
  FTimer.setTimerType(Qt::PreciseTimer);
  connect(&FTimer, &QTimer::timeout, this, [this] {
    if (OnTimer) Dispatch(OnTimer);
  });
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
  FTimer.stop();
  if (FEnabled && FInterval > 0) FTimer.start(FInterval);
}
