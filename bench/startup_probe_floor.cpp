// The floor for start-up: a minimal Qt 6 program that shows one empty window, then
// stops, reporting as the Quorvel probe does.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "StartupProbe.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.show();
  QTimer::singleShot(0, &window, [&window] {
    ReportShown();
    window.close();
  });
  return QApplication::exec();
}
