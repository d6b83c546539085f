#pragma once
// The program's command line: --help and --version, answered without a display,
// --sync, which syncs once without a window, and no other option or argument of its
// own (Qt's, such as -platform, stay Qt's).

#include <QStringList>
#include <optional>

// Before the window system is touched: answers --help and --version on standard
// output, syncs once for --sync (its record line on standard output and in the system
// log), or says on standard error that there is no display. The exit status to end
// with, or nothing to go on.
std::optional<int> AnswerBeforeTheWindow(int argc, char** argv);

// Once the application has taken Qt's own options from `arguments`: an unknown
// option or an argument is an error, said on standard error, with exit status 2.
std::optional<int> RefuseUnknownArguments(const QStringList& arguments);
