// quorvel-set-time.exe, the service QuorvelSetTime: the only program that holds the
// right to set the clock. It runs as NT AUTHORITY\LocalService with
// SeSystemtimePrivilege as its one required privilege (the service control manager
// strips the others), serves its pipe (TSetterPipe) until it is stopped, and reads
// nothing else. Started otherwise than by the service control manager, it does
// nothing.

#include <windows.h>

#include "setter/SetTimeRequest.h"
#include "setter/SetterPipe_windows.h"

namespace {

SERVICE_STATUS_HANDLE service = nullptr;
HANDLE stop = nullptr;

void Report(DWORD state, DWORD exitCode = NO_ERROR) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  status.dwWin32ExitCode = exitCode;
  status.dwWaitHint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : 5000;
  SetServiceStatus(service, &status);
}

DWORD WINAPI Control(DWORD control, DWORD, void*, void*) {
  if (control != SERVICE_CONTROL_STOP && control != SERVICE_CONTROL_SHUTDOWN)
    return control == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
  Report(SERVICE_STOP_PENDING);
  SetEvent(stop);
  return NO_ERROR;
}

void WINAPI ServiceMain(DWORD, wchar_t**) {
  service = RegisterServiceCtrlHandlerExW(SetterServiceName, Control, nullptr);
  if (service == nullptr) return;
  stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Report(SERVICE_START_PENDING);
  TSetterPipe pipe(SetterPipeName, MayChangeTheTime);
  // A pipe of that name made by another first: it is not served, and the service stops.
  if (stop == nullptr || !pipe.Made()) {
    Report(SERVICE_STOPPED, pipe.Made() ? GetLastError() : pipe.Error());
    return;
  }
  Report(SERVICE_RUNNING);
  pipe.Serve(stop);
  Report(SERVICE_STOPPED);
}

}  // namespace

int wmain() {
  const SERVICE_TABLE_ENTRYW services[] = {{const_cast<wchar_t*>(SetterServiceName), ServiceMain}, {nullptr, nullptr}};
  return StartServiceCtrlDispatcherW(services) ? 0 : 2;
}
