#pragma once
// The standard error box: how an exception that leaves an event handler reaches the
// user. Every handler runs through Dispatch, so this is the one place they are caught.
// Beside it, the one question the program asks: whether to make a change of the clock
// that needs a person's word.

#include <exception>
#include <functional>
#include <string>

#include "sntp/IdStepRule.h"
#include "ui/Controls.h"

// The application's title: the program file's name without its folder and without
// everything from its first full stop, every character after the first in lower case.
std::string ApplicationTitle(const std::string& programPath);

// The message of the innermost exception that has one, with a full stop added when it
// doesn't end in one (or in a character coded below it).
std::string ErrorBoxText(const std::exception& error);

// Shows the box (OK button, error icon, the application's title) and returns when the
// user closes it.
void ShowErrorBox(const std::exception& error);

// Asks the user, in a box with Yes and No and the application's title, whether to
// make a change of the clock that needs their word; true for Yes. No box opens while
// boxes are suppressed: the answer is then No.
bool AskAboutStep(const TStepQuestion& question);

// Whether an error box is on screen now.
bool ErrorBoxShowing();

// Whether the release of `key` belongs to a press that an error box took (the Enter
// that closed it): true once for each such press. A field whose key release shows an
// error box must not take that release as its own, or the box would open again.
bool ReleaseOfAKeyABoxTook(TKeyCode key);

// While suppressed, ShowErrorBox shows nothing and returns at once: once the program
// is asked to stop, no box may hold it up.
void SuppressErrorBoxes(bool suppress);

// Runs an event handler; an exception that leaves it is shown in the error box and
// the event loop goes on. The controls run their events' handlers through it: no
// exception unwinds through a toolkit's frames.
void Dispatch(const std::function<void()>& handler);
