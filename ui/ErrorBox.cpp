/*
 * Takes an exception from an event handler to a box on screen: Dispatch catches it, ShowErrorBox
 * builds title and text and waits for the box to close, and the keys that box took are kept for
 * ReleaseOfAKeyABoxTook to match against later releases. The state is shared by all these
 * functions without a lock, so they belong on one thread.
 */
#include "ui/ErrorBox.h"

#include <algorithm>
#include <vector>

#include "ui/Application.h"

namespace {

// A count and not a flag, so that closing a box opened over another leaves ErrorBoxShowing true.
int openBoxes = 0;
bool suppressed = false;
std::vector<TKeyCode> keysBoxesTook;

// Goes down the nested exceptions first and falls back a level where the inner message is empty or
// the inner exception is no std::exception.
std::string InnermostMessage(const std::exception& error) {
  try {
    std::rethrow_if_nested(error);
  } catch (const std::exception& inner) {
    std::string message = InnermostMessage(inner);
    if (!message.empty()) return message;
  } catch (...) {
  }
  return error.what();
}

// The length of the UTF-8 character that starts with `lead`.
std::size_t CharacterLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string ApplicationTitle(const std::string& programPath) {
#if defined(_WIN32)
  const std::size_t folderEnd = programPath.find_last_of("/\\");
#else
  const std::size_t folderEnd = programPath.find_last_of('/');
#endif
  const std::string name = folderEnd == std::string::npos ? programPath : programPath.substr(folderEnd + 1);
  // "/opt/MyApp.v2.bin" gives "Myapp": the cut is at the first full stop, and the loop below
  // starts after the first character, whole even when it takes several bytes.
  std::string title = name.substr(0, name.find('.'));
  // Letters beyond ASCII keep their case.
  for (std::size_t i = title.empty() ? 0 : CharacterLength(static_cast<unsigned char>(title[0])); i < title.size(); ++i)
    if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
  return title;
}

std::string ErrorBoxText(const std::exception& error) {
  // "no reply" becomes "no reply.", while a closing ")" or "!" is coded below the full stop and
  // stays as it is. Without the cast, a signed char would make bytes beyond ASCII negative.
  std::string message = InnermostMessage(error);
  // Bytes of characters beyond ASCII are all above the full stop too.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

void ShowErrorBox(const std::exception& error) {
  if (suppressed) return;
  TApplication& application = Application();
  ++openBoxes;
  // Only the last box's keys count: one whose release went elsewhere is forgotten.
  keysBoxesTook = application.ShowErrorBox(ApplicationTitle(application.ExeName()), ErrorBoxText(error));
  --openBoxes;
}

bool AskAboutStep(const TStepQuestion& question) {
  if (suppressed) return false;
  TApplication& application = Application();
  return application.AskYesNo(ApplicationTitle(application.ExeName()), StepQuestionText(question));
}

bool ErrorBoxShowing() { return openBoxes > 0; }

bool ReleaseOfAKeyABoxTook(TKeyCode key) {
  const auto taken = std::find(keysBoxesTook.begin(), keysBoxesTook.end(), key);
  if (taken == keysBoxesTook.end()) return false;
  // Erased so that a later press and release of the same key counts as the field's own.
  keysBoxesTook.erase(taken);
  return true;
}

void SuppressErrorBoxes(bool suppress) { suppressed = suppress; }

void Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowErrorBox(error);
  }
}
