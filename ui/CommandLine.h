#pragma once
// The program's command line: --help and --version answer, --sync syncs once without
// a window, and anything else of the program's own is refused with exit status 2. A
// toolkit's own options are the toolkit's to take before these rules see the rest.

#include <optional>
#include <string>
#include <vector>

inline constexpr char ProgramDescription[] = "Sets the computer's clock from a network time server.";
inline constexpr int UsageErrorStatus = 2;
// After it every argument is a server, one that begins with '-' too.
inline constexpr char EndOfOptions[] = "--";

// The options of one sync without a window, and what --help says of them.
inline constexpr char SyncOption[] = "sync";
inline constexpr char SyncOptionHelp[] =
    "Syncs once from SERVERS (the window's kept servers when none are given), without a window, writes the sync's "
    "record line and exits: 0 set or in step, 1 no time or not set, 2 a wrong command line.";
inline constexpr char AllowBigStepOption[] = "allow-big-step";
inline constexpr char AllowBigStepHelp[] =
    "With --sync: makes a change of the clock that would need a person's word (more than 1000 s, unless three NTS or "
    "web servers valid at this computer's time, behind two trust anchors or more, agree).";

// What the help says after the options: the servers the window starts with, how to
// have authenticated time, and time from web servers where NTP is blocked.
inline constexpr char NtsHelp[] =
    "\nThe servers the window starts with:\n"
    "  nts://time.cloudflare.com nts://any.time.nl nts://nts.netnod.se\n"
    "  nts://ptbtime1.ptb.de: four operators' NTS services for public use. A first\n"
    "  sync so takes authenticated time that more than half of them agree on: one\n"
    "  that lies or is down is outvoted, and a clock far off is set when three\n"
    "  agree. Type a single plain server to sync from it alone, unauthenticated.\n"
    "\nAuthenticated time (Network Time Security, RFC 8915):\n"
    "  Type the server as nts://HOST or nts://HOST:PORT (PORT: the key exchange's,\n"
    "  4460 when not given), e.g. nts://time.cloudflare.com. The time is then taken\n"
    "  only from replies sealed with keys agreed over TLS 1.3 with a server whose\n"
    "  certificate the system trusts for that name; nothing goes to it unprotected,\n"
    "  and a failure fails the sync. This protects against anyone on the network\n"
    "  path forging or changing the time; it cannot protect against a server that\n"
    "  itself tells the wrong time: for that, list several.\n"
    "\nSeveral servers (a list, separated by spaces or commas):\n"
    "  Every server is asked at once. The clock is set only when more than half of\n"
    "  the servers typed agree (their replies' error intervals share a time), to the\n"
    "  middle of what they share; else the sync fails and says who said what. Four\n"
    "  servers outvote one that lies; two liars of three win. In a list with nts://\n"
    "  servers only they are asked, and one whose certificate is not valid at the\n"
    "  time agreed on has no vote. One server typed twice is one voice, and so are\n"
    "  servers with one certificate key: a voice of what they all allow, and of no\n"
    "  time where they disagree. A list names at most 16 servers.\n"
    "\nA big change of the clock (more than 1000 s):\n"
    "  made without asking only when three or more nts:// or https:// servers whose\n"
    "  certificates are valid at this computer's time, and whose chains end in two\n"
    "  trust anchors or more, agree on it. Any other (one server, plain servers,\n"
    "  servers one anchor vouches for, certificates valid at another time) can be\n"
    "  forged or wrong by years: after a click on Sync a box asks, and only Yes\n"
    "  makes it; an automatic sync never does, and says that a click can. So it\n"
    "  is, whatever the size, once the changes made unasked add up to more than\n"
    "  1000 s within a day.\n"
    "\nA clock far off (a certificate \"good, but not at this computer's time\"):\n"
    "  list three or more nts:// servers, e.g. nts://time.cloudflare.com\n"
    "  nts://nts.netnod.se nts://ptbtime1.ptb.de: when three agree (and no server's\n"
    "  certificate is valid at this clock's time), a click on Sync asks whether to\n"
    "  set their time, and the next sync checks the dates again. Or sync once from a\n"
    "  plain server.\n"
    "\nWhere NTP and NTS are blocked (time from web servers over HTTPS):\n"
    "  Type a server as https://HOST or https://HOST:PORT, e.g.\n"
    "  https://www.google.com https://www.cloudflare.com https://www.microsoft.com:\n"
    "  its time is read from the Date header of its answers to HEAD requests over\n"
    "  TLS 1.2 or 1.3 (its certificate checked as an NTS server's), through the proxy\n"
    "  of https_proxy and no_proxy where one is set. At most 10 requests in about 3 s\n"
    "  find when its second changes, to about 20 ms, and confirm it; the automatic\n"
    "  sync asks such a server at most once a minute. A web server is no time authority: choose large\n"
    "  sites whose clocks are kept by NTP, and list three or more, alone or with\n"
    "  nts:// servers.\n";

// The product's name and version, as --version prints them.
std::string VersionText();

struct TCommandLine {
  enum class TAction { Run, Help, Version, Sync, Refuse };
  TAction Action = TAction::Run;
  // What to tell the user: the help, the version, or why the command line is refused.
  std::string Text;
  // For Sync: the server text (the arguments after the options, one server or a list;
  // nothing where none were given: the window's kept ones), and whether a change that
  // needs a person's word may be made.
  std::optional<std::string> Servers;
  bool AllowBigStep = false;
};

// Whether `arguments` ask for a sync without a window: they name --sync or
// --allow-big-step before any "--", whose sense ReadCommandLine then says.
bool AsksForSync(const std::vector<std::string>& arguments);

// What the program's arguments (without the program's own name) ask for. A server text
// given that names no server (blanks, '') or one written wrongly ('nts:foo') is a wrong
// command line.
TCommandLine ReadCommandLine(const std::vector<std::string>& arguments);
