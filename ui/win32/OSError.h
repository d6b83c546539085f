#pragma once
// Raising the system's last error, where the program can't go on without the call that
// failed (making its windows).

#include <windows.h>

#include <string>

#include "sntp/IdException.h"
#include "sntp/os/IdUtf16.h"

class EOSError : public Exception {
public:
  using Exception::Exception;
};

// "System Error.  Code: 1400.\r\nInvalid window handle."
[[noreturn]] inline void RaiseLastOSError() {
  const DWORD code = GetLastError();
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = text != nullptr ? Utf8(text) : std::string();
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  throw EOSError("System Error.  Code: " + std::to_string(code) + ".\r\n" + message);
}
