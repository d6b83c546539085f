#include "ui/qt/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/CommandLine.h"

namespace {

constexpr int NoDisplay = 1;

void Describe(QCommandLineParser& parser) {
  parser.setApplicationDescription(QString::fromLatin1(ProgramDescription));
  parser.addHelpOption();
  parser.addVersionOption();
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
