// A second floor for start-up: a minimal Qt 6 window that shows one line of text, so
// it pays for the font database as any window with text does.

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "StartupProbe.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QLabel window(QStringLiteral("Quorvel"));
  window.show();
  QTimer::singleShot(0, &window, [&window] {
    ReportShown();
    window.close();
  });
  return QApplication::exec();
}
