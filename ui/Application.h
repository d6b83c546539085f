#pragma once
// The application object: what the handlers need of the toolkit in use as a whole.
// The toolkit installs its own at start-up, before any window is made.

#include <string>
#include <vector>

#include "ui/Controls.h"

class TApplication {
public:
  virtual ~TApplication() = default;
  // Handles every window message waiting in the queue, then returns.
  virtual void ProcessMessages() = 0;
  // A modal message box with an OK button, an error icon, the title and the text, which
  // returns once the user has closed it; events go on meanwhile. Returns the keys
  // pressed in the box whose release it didn't see (the Enter that closed it).
  virtual std::vector<TKeyCode> ShowErrorBox(const std::string& title, const std::string& text) = 0;
  // A modal question with Yes and No, a warning icon, the title and the text; No has
  // the focus, so Enter alone never says yes, and Escape is No. True for Yes. Events
  // go on meanwhile.
  virtual bool AskYesNo(const std::string& title, const std::string& text) = 0;
  // The path of the program file.
  virtual std::string ExeName() const = 0;
  // Asks the desktop's shell to open a web or mail address, and returns at once.
  virtual void OpenURL(const std::string& url) = 0;
};

// The installed application object.
TApplication& Application();

// Installs the toolkit's application object; nullptr takes it away.
void SetApplication(TApplication* application);
