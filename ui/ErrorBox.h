#pragma once
// The standard error box: how an exception that leaves an event handler reaches the
// user. Every handler runs through Dispatch, so this is the one place they are caught.

#include <QString>
#include <exception>
#include <functional>
#include <utility>

// The application's title: the program file's name without its folder and without
// everything from its first full stop, every character after the first in lower case.
QString ApplicationTitle(const QString& programPath);

// The message of the innermost exception that has one, with a full stop added when it
// doesn't end in one (or in a character coded below it).
QString ErrorBoxText(const std::exception& error);

// Shows the box (OK button, error icon, the application's title) and returns when the
// user closes it.
void ShowErrorBox(const std::exception& error);

// Whether an error box is on screen now.
bool ErrorBoxShowing();

// Runs an event handler; an exception that leaves it is shown in the error box and
// the event loop goes on.
void Dispatch(const std::function<void()>& handler);

// The handler wrapped in Dispatch, for connecting to a signal or a control's event.
template <class Handler>
auto Guarded(Handler handler) {
  return [handler = std::move(handler)] { Dispatch(handler); };
}
