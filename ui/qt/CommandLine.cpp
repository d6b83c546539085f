#include "ui/qt/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ui/CommandLine.h"
#include "ui/SyncOnce.h"
#include "ui/SystemLog.h"
#include "ui/qt/Settings.h"

namespace {

constexpr int NoDisplay = 1;

void Describe(QCommandLineParser& parser) {
  parser.setApplicationDescription(QString::fromLatin1(ProgramDescription));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption({QString::fromLatin1(SyncOption), QString::fromLatin1(SyncOptionHelp)});
  parser.addOption({QString::fromLatin1(AllowBigStepOption), QString::fromLatin1(AllowBigStepHelp)});
  parser.addPositionalArgument(QStringLiteral("SERVERS"), QStringLiteral("With --sync: the servers to sync from."),
                               QStringLiteral("[--sync [--allow-big-step] [SERVERS]]"));
}

// One sync without a window: its record line on standard output and in the system log,
// what the box would add on standard error.
int SyncWithoutAWindow(const TCommandLine& read) {
  const TSyncOnce done = SyncOnce(read.Servers, read.AllowBigStep, QtUserSettings());
  WriteToSystemLog(done.Level, done.Line);
  std::printf("%s\n", done.Line.c_str());
  if (!done.Box.empty()) std::fprintf(stderr, "quorvel: %s\n", done.Box.c_str());
  return done.Status;
}

bool Mentions(int argc, char** argv, std::initializer_list<const char*> options) {
  for (int i = 1; i < argc; ++i)
    for (const char* option : options)
      if (std::strcmp(argv[i], option) == 0) return true;
  return false;
}

// A window system to show the window on: one named to Qt, or an X11 or Wayland display.
bool DisplayGiven(int argc, char** argv) {
  return Mentions(argc, argv, {"-platform", "--platform"}) || std::getenv("QT_QPA_PLATFORM") != nullptr ||
         std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

int ParseError(const QCommandLineParser& parser) {
  std::fprintf(stderr, "quorvel: %s\nTry 'quorvel --help'.\n", qPrintable(parser.errorText()));
  return UsageErrorStatus;
}

}  // namespace

std::optional<int> AnswerBeforeTheWindow(int argc, char** argv) {
  // A sync without a window needs no display, and nothing of Qt: --help and --version
  // still answer as Qt words them.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (AsksForSync(arguments)) {
    const TCommandLine read = ReadCommandLine(arguments);
    if (read.Action == TCommandLine::TAction::Sync) return SyncWithoutAWindow(read);
    if (read.Action == TCommandLine::TAction::Refuse) {
      std::fputs(read.Text.c_str(), stderr);
      return UsageErrorStatus;
    }
  }
  const bool display = DisplayGiven(argc, argv);
  if (display && !Mentions(argc, argv, {"-h", "--help", "--help-all", "-?", "-v", "--version"})) return std::nullopt;
  QCoreApplication application(argc, argv);
  QCommandLineParser parser;
  Describe(parser);
  if (!parser.parse(QCoreApplication::arguments())) return ParseError(parser);
  if (parser.isSet(QStringLiteral("version"))) {
    std::printf("%s\n", VersionText().c_str());
    return 0;
  }
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    std::fputs(NtsHelp, stdout);
    return 0;
  }
  if (const std::optional<int> status = RefuseUnknownArguments(QCoreApplication::arguments())) return status;
  std::fputs("quorvel: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", stderr);
  return NoDisplay;
}

std::optional<int> RefuseUnknownArguments(const QStringList& arguments) {
  QCommandLineParser parser;
  Describe(parser);
  if (!parser.parse(arguments)) return ParseError(parser);
  if (!parser.positionalArguments().isEmpty()) {
    std::fprintf(stderr, "quorvel: takes no arguments, was given '%s'\nTry 'quorvel --help'.\n",
                 qPrintable(parser.positionalArguments().front()));
    return UsageErrorStatus;
  }
  return std::nullopt;
}
