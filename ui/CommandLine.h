#pragma once
// The program's command line: --help and --version answer, anything else of the
// program's own is refused with exit status 2. A toolkit's own options are the
// toolkit's to take before these rules see the rest.

#include <string>
#include <vector>

inline constexpr char ProgramDescription[] = "Sets the computer's clock from a network time server.";
inline constexpr int UsageErrorStatus = 2;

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
