/*
 * Turns the argument list into one action and the text to show, leaving the printing and the exit
 * status to the caller. Arguments are scanned left to right: help and version only note the
 * action, while the first argument that is neither ends the scan with a refusal, so --help
 * followed by an unknown option is still refused.
 */
#include "ui/CommandLine.h"

#include "ui/UnitConst.h"

namespace {

bool IsOneOf(const std::string& argument, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (argument == name) return true;
  return false;
}

std::string Refusal(const std::string& why) { return "quorvel: " + why + "\nTry 'quorvel --help'.\n"; }

// An option's name without its leading dashes; a lone dash is its own name.
std::string OptionName(const std::string& option) {
  // For --foo this finds the f and gives foo; an option made of dashes alone has no such position
  // and is returned whole.
  const std::size_t start = option.find_first_not_of('-');
  return start == std::string::npos ? option : option.substr(start);
}

}  // namespace

std::string VersionText() { return std::string(ProductName) + " " + FileVersion; }

TCommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  TCommandLine::TAction action = TCommandLine::TAction::Run;
  for (const std::string& argument : arguments) {
    if (IsOneOf(argument, {"-h", "--help", "--help-all", "-?", "/?"})) {
      action = TCommandLine::TAction::Help;
    } else if (IsOneOf(argument, {"-v", "--version"})) {
      // Help outranks version in either order: -v after -h leaves Help standing.
      if (action != TCommandLine::TAction::Help) action = TCommandLine::TAction::Version;
    } else if (!argument.empty() && argument[0] == '-') {
      return {TCommandLine::TAction::Refuse, Refusal("Unknown option '" + OptionName(argument) + "'.")};
    } else {
      return {TCommandLine::TAction::Refuse, Refusal("takes no arguments, was given '" + argument + "'")};
    }
  }
  switch (action) {
    case TCommandLine::TAction::Help:
      return {action, std::string("Usage: quorvel [options]\n") + ProgramDescription +
                          "\n\nOptions:\n  -h, --help     Displays help on commandline options.\n"
                          "  -v, --version  Displays version information.\n" +
                          NtsHelp};
    case TCommandLine::TAction::Version: return {action, VersionText() + "\n"};
    default: return {action, {}};
  }
}
