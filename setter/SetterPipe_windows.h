#pragma once
// The clock setter's pipe on Windows, which the service QuorvelSetTime serves: made
// once, so that nobody holds its name before it, reachable from this computer alone by
// the accounts it lets in; each caller identified, allowed or refused, and answered in
// turn, and each request written to the Event Log with who asked.

#include <windows.h>

#include <functional>
#include <string>

// Whether the account of `token` (the caller's) may change the time.
using TCallerRule = std::function<bool(HANDLE token)>;

// Those Windows itself lets change the time (holders of SeSystemtimePrivilege), the
// administrators, elevated or not (an unelevated one's token links the elevated one),
// and the members of the local group Quorvel, which the installer makes.
bool MayChangeTheTime(HANDLE token);

class TSetterPipe {
public:
  TSetterPipe(const std::wstring& name, TCallerRule mayChange);
  ~TSetterPipe();
  TSetterPipe(const TSetterPipe&) = delete;
  TSetterPipe& operator=(const TSetterPipe&) = delete;

  // Whether the pipe was made; the system's error where it wasn't.
  bool Made() const { return FPipe != INVALID_HANDLE_VALUE; }
  DWORD Error() const { return FError; }

  // Serves callers one after another until `stop` is signalled.
  void Serve(HANDLE stop);

private:
  bool Wait(OVERLAPPED& pending, HANDLE stop, DWORD milliseconds, DWORD& transferred);
  void ServeOne(HANDLE stop);

  HANDLE FPipe = INVALID_HANDLE_VALUE;
  HANDLE FEvent = nullptr;
  DWORD FError = 0;
  TCallerRule FMayChange;
};
