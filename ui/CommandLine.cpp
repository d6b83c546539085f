/*
 * Reads the arguments in one pass into flags and a list of plain arguments, then checks how they
 * fit together and returns one TCommandLine for the caller to act on. Since the checks come after
 * the pass, --allow-big-step may stand before --sync. An unknown option ends the pass at once, so
 * it is refused even beside --help. Server texts are checked here too, so a Sync result holds
 * either no servers or a list that passed CheckServerText.
 */
#include "ui/CommandLine.h"

#include "sntp/IdException.h"
#include "sntp/IdServerList.h"
#include "sntp/IdTimeSources.h"
#include "ui/UnitConst.h"

namespace {

bool IsOneOf(const std::string& argument, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (argument == name) return true;
  return false;
}

TCommandLine Told(TCommandLine::TAction action, std::string text) {
  TCommandLine read;
  read.Action = action;
  read.Text = std::move(text);
  return read;
}

std::string Refusal(const std::string& why) { return "quorvel: " + why + "\nTry 'quorvel --help'.\n"; }

// An option's name without its leading dashes; a lone dash is its own name.
std::string OptionName(const std::string& option) {
  // "--foo" gives "foo"; "-" has no other character, so it comes back whole and the refusal still
  // names something.
  const std::size_t start = option.find_first_not_of('-');
  return start == std::string::npos ? option : option.substr(start);
}

}  // namespace

std::string VersionText() { return std::string(ProductName) + " " + FileVersion; }

bool AsksForSync(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    // Arguments after "--" are servers, so "-- --sync" asks for no sync here, as in
    // ReadCommandLine.
    if (argument == EndOfOptions) return false;
    if (argument == std::string("--") + SyncOption || argument == std::string("--") + AllowBigStepOption) return true;
  }
  return false;
}

TCommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  using TAction = TCommandLine::TAction;
  TAction action = TAction::Run;
  bool sync = false;
  bool allowBigStep = false;
  std::vector<std::string> given;  // the arguments that are no option
  bool options = true;
  for (const std::string& argument : arguments) {
    if (!options) {
      given.push_back(argument);
    } else if (argument == EndOfOptions) {
      // Only the first "--" is dropped; a second one is kept as a server text.
      options = false;
    } else if (IsOneOf(argument, {"-h", "--help", "--help-all", "-?", "/?"})) {
      action = TAction::Help;
    } else if (IsOneOf(argument, {"-v", "--version"})) {
      // Help wins over the version in whichever order the two are given.
      if (action != TAction::Help) action = TAction::Version;
    } else if (argument == std::string("--") + SyncOption) {
      sync = true;
    } else if (argument == std::string("--") + AllowBigStepOption) {
      allowBigStep = true;
    } else if (!argument.empty() && argument[0] == '-') {
      return Told(TAction::Refuse, Refusal("Unknown option '" + OptionName(argument) + "'."));
    } else {
      given.push_back(argument);
    }
  }
  // These two refusals come before the switch, so "--help extra" is refused rather than answered,
  // while "--sync --help extra" shows the help.
  if (allowBigStep && !sync) return Told(TAction::Refuse, Refusal("--allow-big-step goes with --sync"));
  if (!given.empty() && !sync)
    return Told(TAction::Refuse, Refusal("takes no arguments, was given '" + given.front() + "'"));
  switch (action) {
    case TAction::Help:
      return Told(action,
                  std::string("Usage: quorvel [options]\n       quorvel --sync [--allow-big-step] [--] [SERVERS]\n") +
                      ProgramDescription +
                      "\n\nOptions:\n  -h, --help        Displays help on commandline options.\n"
                      "  -v, --version     Displays version information.\n"
                      "  --sync            " +
                      SyncOptionHelp +
                      "\n"
                      "  --allow-big-step  " +
                      AllowBigStepHelp + "\n" + NtsHelp);
    case TAction::Version: return Told(action, VersionText() + "\n");
    default: break;
  }
  if (!sync) return Told(action, {});
  TCommandLine read = Told(TAction::Sync, {});
  read.AllowBigStep = allowBigStep;
  // Servers stays unset here, which tells the caller to use the kept ones.
  if (given.empty()) return read;
  // The servers, as the window's field takes them: arguments joined make a list.
  std::string servers;
  for (const std::string& argument : given) servers += (servers.empty() ? "" : " ") + argument;
  const std::vector<std::string> list = ServerList(servers);
  // Arguments such as '' were given but name nothing; they are refused rather than taken as a sync
  // from the kept servers.
  if (list.empty()) return Told(TAction::Refuse, Refusal("no server was given (the arguments after --sync are blank)"));
  for (const std::string& server : list) {
    try {
      CheckServerText(server);
    } catch (const Exception& error) {
      return Told(TAction::Refuse, Refusal(error.Message()));
    }
  }
  // The joined text is handed on, not the split list, so whoever uses it splits it again.
  read.Servers = servers;
  return read;
}
