#include "ui/qt/WakeWatch.h"

#include <QDBusConnection>

TQtWakeWatch::TQtWakeWatch(std::function<void()> woke, QObject* parent)
    : QObject(parent), FWoke(std::move(woke)), FNetwork([this] {
        QMetaObject::invokeMethod(
            this, [this] { FWoke(); }, Qt::QueuedConnection);
      }) {
  // Only logind itself, the owner of its name, is heard.
  QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                       QStringLiteral("/org/freedesktop/login1"),
                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                       QStringLiteral("PrepareForSleep"), this, SLOT(PrepareForSleep(bool)));
}

void TQtWakeWatch::PrepareForSleep(bool sleeping) {
  if (!sleeping) FWoke();
}
