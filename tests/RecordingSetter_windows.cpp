#include "RecordingSetter.h"

#include <windows.h>

#include <thread>

#include "sntp/os/IdClockSetter.h"
#include "setter/SetterPipe_windows.h"

namespace {

std::wstring PipeName() { return L"\\\\.\\pipe\\QuorvelSetTime-test-" + std::to_wstring(GetCurrentProcessId()); }

// The setter's own pipe, served on a thread of this test program for its whole run.
class TStandIn {
public:
  TStandIn() : FPipe(PipeName(), MayChangeTheTime), FStop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    FThread = std::thread([this] { FPipe.Serve(FStop); });
  }

private:
  TSetterPipe FPipe;
  HANDLE FStop;
  std::thread FThread;
};

}  // namespace

std::string TheTestsSetter() {
  const std::wstring name = PipeName();
  return std::string(name.begin(), name.end());
}

void UseTheTestsSetter() {
  // Left to the end of the run, which ends its thread.
  static const TStandIn* const standIn = new TStandIn;
  (void)standIn;
  IdUseClockSetter(TheTestsSetter());
}
