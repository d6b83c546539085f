// Quorvel's start-up on Windows, stopped as soon as its main window is shown. Prints
// the milliseconds from the process's creation to that moment.

#include "StartupProbeWindows.h"
#include "ui/win32/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const TWin32Application application;
  return RunQuorvel([](TWin32MainWindow& form) {
    ReportShown();
    form.Close();
  });
}
