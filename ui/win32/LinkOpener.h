#pragma once
// Opening a web or mail address from the elevated program without handing the
// elevation on: the desktop shell's own process (Explorer), which runs with the user's
// ordinary rights, is asked to open it, as Windows documents for starting an
// unelevated program from an elevated one. Only where no desktop shell runs is the
// address opened from this process.

#include <functional>
#include <string>

struct TLinkOpeners {
  // Asks the desktop shell to open the address; false where there is no desktop shell.
  std::function<bool(const std::wstring& url)> ThroughDesktopShell;
  // Opens the address from this process (ShellExecuteW, "open").
  std::function<void(const std::wstring& url)> FromThisProcess;
};

// The real ones, which the program uses.
TLinkOpeners ShellLinkOpeners();

enum class TLinkWay { DesktopShell, ThisProcess };

// Opens `url` the unelevated way where it can; says which way it went.
TLinkWay OpenLink(const TLinkOpeners& openers, const std::wstring& url);
