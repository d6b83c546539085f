#pragma once
// What the windows' handlers need of their controls, and nothing of any toolkit: the
// state a handler reads or sets, and the events a control reports. Each toolkit
// implements these over its own controls and runs every event through Dispatch
// (ErrorBox.h); the handlers bind the events, as a window design binds them.

#include <functional>
#include <string>
#include <vector>

#include "ui/History.h"

using TNotifyEvent = std::function<void()>;

// A key of the keyboard, in the toolkit's own numbering: handlers only compare them.
using TKeyCode = int;

class TControl {
public:
  virtual ~TControl() = default;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

class TButtonControl : public TControl {
public:
  // Whether the button has the keyboard's focus.
  virtual bool Focused() const = 0;
  TNotifyEvent OnClick;
};

class TCheckBoxControl : public TControl {
public:
  virtual bool Checked() const = 0;
  // Ticks or clears the box, as no click does: OnClick doesn't run.
  virtual void SetChecked(bool checked) = 0;
  TNotifyEvent OnClick;  // after a click has changed the checked state
};

// A one-line edit. Texts are UTF-8.
class TEditControl : public TControl {
public:
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual void SetFocus() = 0;
  virtual void SelectAll() = 0;
  // The text shown when the pointer rests on it; lines are kept.
  virtual void SetHint(const std::string& hint) = 0;

  // A typed character, before it reaches the field; setting it to 0 discards it. Text
  // that an input method commits or a drop brings passes it character by character;
  // pasted text doesn't.
  std::function<void(char32_t& key)> OnKeyPress;
  // The release of a key while the field has the focus, wherever its press went (a Tab
  // pressed in another control, the Enter that closed an error box). A held key
  // repeats its press, not its release.
  std::function<void(TKeyCode key)> OnKeyUp;
  // The focus moved from the field to another control of the same window.
  TNotifyEvent OnExit;
  // The text changed, whoever changed it: typing, pasting, a handler.
  TNotifyEvent OnChange;
};

// The arrows beside an edit. A click on an arrow, or the Up or Down key while the
// associated edit has the focus, reports a step; what the step does is the handler's.
class TUpDownControl : public TControl {
public:
  // The number the arrows stand at, which assistive technology reads as their value.
  virtual void SetPosition(int position) = 0;
  std::function<void(int direction)> OnStep;  // +1 up, -1 down
};

// A panel whose caption is a line of text, here the status line.
class TPanelControl {
public:
  virtual ~TPanelControl() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  // The text shown when the pointer rests on it.
  virtual void SetHint(const std::string& hint) = 0;
  // Tells assistive technology that the caption changed, for it to be read out.
  virtual void Announce() = 0;
};

class TLabelControl {
public:
  virtual ~TLabelControl() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  // The text shown when the pointer rests on it; lines are kept. Empty: none.
  virtual void SetHint(const std::string& hint) = 0;
  TNotifyEvent OnClick;
};

// A picture of figures worked out elsewhere (History.h): the control only draws them,
// in its own size.
class TPlotControl {
public:
  virtual ~TPlotControl() = default;
  virtual void SetFigures(const THistoryFigures& figures) = 0;
};

// Lines of text to read, one item each, which a screen reader reads as a list.
class TLinesControl {
public:
  virtual ~TLinesControl() = default;
  virtual void SetLines(const std::vector<std::string>& lines) = 0;
};

class TMenuItemControl {
public:
  virtual ~TMenuItemControl() = default;
  TNotifyEvent OnClick;
};

// The toolkit's timer, started and stopped by TTimer (Timer.h), which holds the rules.
class TTickSource {
public:
  virtual ~TTickSource() = default;
  // Ticks every `milliseconds` (above 0) from now on.
  virtual void Start(int milliseconds) = 0;
  virtual void Stop() = 0;
  TNotifyEvent OnTick;
};

// The keys a window gives a meaning of its own, as a dialog does: Enter (its default
// command) and Escape (cancel). A toolkit reports them when the focused control doesn't
// take them; what they do is the window's handlers'.
enum class TDialogKey { Enter, Escape };

// A window itself.
class TWindowControl {
public:
  virtual ~TWindowControl() = default;
  // Asks the window to close once the event being handled has returned.
  virtual void Close() = 0;
  // The window is shown (a modal one: each time it is shown).
  TNotifyEvent OnShow;
  // The window is asked to close (close box, system menu, Alt+F4, the session ending):
  // the handler may set `canClose` false to keep it open.
  std::function<void(bool& canClose)> OnCloseQuery;
  // A close that OnCloseQuery consented to did not happen: the session end it belonged
  // to was cancelled.
  TNotifyEvent OnCloseCancelled;
  // Enter or Escape that no control of the window took.
  std::function<void(TDialogKey key)> OnDialogKey;
  // The computer resumed from sleep or hibernation, or its network came back (a
  // default route or a global address appeared): the clock is likely wrongest now.
  // Reported while the window watches for it; a window that can't, never.
  TNotifyEvent OnWake;
  virtual void WatchWakes(bool /*watch*/) {}
  // The system says the clock was set, by anyone, this program too (a resume may say
  // so as well). Reported by the main window; a window that can't hear it, never.
  TNotifyEvent OnClockChanged;
};

// A window shown modally.
class TModalWindowControl : public TWindowControl {
public:
  // Shows the window and returns once it is closed; events go on meanwhile.
  virtual void ShowModal() = 0;
};
