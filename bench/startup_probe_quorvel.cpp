// Quorvel's start-up, stopped as soon as its main window is shown. Prints the
// nanoseconds from QUORVEL_BENCH_T0 (a CLOCK_MONOTONIC reading taken by the
// benchmark just before it started this process) to that moment.

#include "StartupProbe.h"
#include "ui/qt/Application.h"

int main(int argc, char** argv) {
  return RunQuorvel(argc, argv, [](TMainWindow& form) {
    ReportShown();
    form.close();
  });
}
