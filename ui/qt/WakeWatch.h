#pragma once
// Hears the computer resume from sleep or hibernation (logind's PrepareForSleep(false)
// on the system bus) and its network come back (IdNetworkWatch), and reports either on
// the window's thread. Without a system bus or logind only the network is heard.

#include <QObject>
#include <functional>

#include "sntp/os/IdNetworkWatch.h"

class TQtWakeWatch : public QObject {
  Q_OBJECT

public:
  TQtWakeWatch(std::function<void()> woke, QObject* parent);

private slots:
  void PrepareForSleep(bool sleeping);

private:
  std::function<void()> FWoke;
  TIdNetworkWatch FNetwork;  // last: it ends, and calls no more, before the rest goes
};
