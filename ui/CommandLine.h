#pragma once
// The program's command line: --help and --version answer, anything else of the
// program's own is refused with exit status 2. A toolkit's own options are the
// toolkit's to take before these rules see the rest.

#include <string>
#include <vector>

inline constexpr char ProgramDescription[] = "Sets the computer's clock from a network time server.";
inline constexpr int UsageErrorStatus = 2;

// What the help says after the options: how to have authenticated time.
inline constexpr char NtsHelp[] =
    "\nAuthenticated time (Network Time Security, RFC 8915):\n"
    "  Type the server as nts://HOST or nts://HOST:PORT (PORT: the key exchange's,\n"
    "  4460 when not given), e.g. nts://time.cloudflare.com. The time is then taken\n"
    "  only from replies sealed with keys agreed over TLS 1.3 with a server whose\n"
    "  certificate the system trusts for that name; nothing goes to it unprotected,\n"
    "  and a failure fails the sync. This protects against anyone on the network\n"
    "  path forging or changing the time; it cannot protect against a server that\n"
    "  itself tells the wrong time.\n";

// The product's name and version, as --version prints them.
std::string VersionText();

struct TCommandLine {
  enum class TAction { Run, Help, Version, Refuse };
  TAction Action = TAction::Run;
  // What to tell the user: the help, the version, or why the command line is refused.
  std::string Text;
};

// What the program's arguments (without the program's own name) ask for.
TCommandLine ReadCommandLine(const std::vector<std::string>& arguments);
