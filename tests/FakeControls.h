#pragma once
// Controls without a toolkit, for the windows' handlers: each holds its state where a
// test can read it, and its user actions (a click, typed keys, a tick) run the
// control's events through Dispatch as a toolkit does. The application object keeps
// the error boxes shown and runs the messages a test posts at the window's next turn.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/ErrorBox.h"
#include "ui/SyncRecord.h"
#include "ui/Unit1.h"
#include "ui/Unit1Design.h"
#include "ui/UnitAbout.h"
#include "ui/UnitHistory.h"

struct ShownBox {
  std::string Title;
  std::string Text;
};

// Installs itself while it lives. An error box that a test did not allow fails the
// test at once; a box returns at once, as if its OK button was pressed.
class FakeApplication final : public TApplication {
public:
  FakeApplication();
  ~FakeApplication() override;

  void ProcessMessages() override;
  std::vector<TKeyCode> ShowErrorBox(const std::string& title, const std::string& text) override;
  // A question fails the test unless one is allowed (Answer set); it returns at once
  // with Answer, after WhileBoxIsOpen.
  bool AskYesNo(const std::string& title, const std::string& text) override;
  std::string ExeName() const override { return "/usr/bin/quorvel"; }
  void OpenURL(const std::string& url) override { Opened.push_back(url); }

  // A message handled at the window's next turn (a click, a tick, a close request).
  void Post(std::function<void()> message);

  std::vector<std::string> Opened;  // the addresses the shell was asked to open
  bool AllowErrorBoxes = false;
  std::vector<ShownBox> Boxes;
  std::optional<bool> Answer;  // to every question: Yes (true) or No
  std::vector<ShownBox> Questions;
  // Runs while a box is open, as the events that arrive meanwhile.
  std::function<void()> WhileBoxIsOpen;
  // The keys pressed in each box and still held when it closes (the Enter that closed it).
  std::vector<TKeyCode> KeysHeldFromTheBox;
  // When the window had its turns.
  std::vector<std::chrono::steady_clock::time_point> Turns;

private:
  std::deque<std::function<void()>> FQueue;
};

template <class Control>
class FakeEnabled : public Control {
public:
  bool Enabled() const override { return FEnabled; }
  void SetEnabled(bool enabled) override { FEnabled = enabled; }

private:
  bool FEnabled = true;
};

class FakeButton final : public FakeEnabled<TButtonControl> {
public:
  bool Focused() const override { return HasFocus; }
  void Click();
  bool HasFocus = false;
};

class FakeCheckBox final : public FakeEnabled<TCheckBoxControl> {
public:
  bool Checked() const override { return FChecked; }
  void SetChecked(bool checked) override { FChecked = checked; }
  // Does nothing while disabled, as a greyed box.
  void Click();

private:
  bool FChecked = false;
};

// An edit whose text is either all selected or has its caret at the end.
class FakeEdit final : public FakeEnabled<TEditControl> {
public:
  explicit FakeEdit(std::string text) : FText(std::move(text)) {}
  std::string Text() const override { return FText; }
  void SetText(const std::string& text) override {
    FText = text;
    FAllSelected = false;
    Changed();
  }
  void SetFocus() override { ++FocusTaken; }
  void SelectAll() override { FAllSelected = true; }
  void SetHint(const std::string& hint) override { Hint = hint; }
  bool AllSelected() const { return FAllSelected; }

  // Each character pressed and released, as typed: the press passes OnKeyPress (a
  // character it keeps replaces a selection, Backspace deletes it or the last
  // character, Enter changes nothing); the release runs OnKeyUp with the character as
  // its key.
  void Type(const std::u32string& keys);
  // The release of a key in the field (its press may have gone elsewhere).
  void ReleaseKey(TKeyCode key);
  // Text put in without typing (pasted from the context menu).
  void Paste(const std::string& text) { SetText(text); }
  // The focus moves to another control of the window.
  void Leave();

  int FocusTaken = 0;
  std::string Hint;

private:
  void Changed();

  std::string FText;
  bool FAllSelected = false;
};

class FakeUpDown final : public FakeEnabled<TUpDownControl> {
public:
  void SetPosition(int position) override { Position = position; }
  int Position = 0;
  // A click on the up (+1) or down (-1) arrow; nothing while disabled.
  void Click(int direction);
};

class FakePanel final : public TPanelControl {
public:
  // The caption it shows now.
  std::string Caption() const { return Captions.empty() ? std::string() : Captions.back(); }
  void SetCaption(const std::string& caption) override { Captions.push_back(caption); }
  void SetHint(const std::string& hint) override { Hint = hint; }
  void Announce() override { Announced.push_back(Caption()); }

  std::vector<std::string> Captions;  // every caption it was given, in order
  std::vector<std::string> Announced;
  std::string Hint;
};

class FakeLabel final : public TLabelControl {
public:
  void SetCaption(const std::string& caption) override { Caption = caption; }
  void SetHint(const std::string& hint) override { Hint = hint; }
  void Click();
  std::string Caption;
  std::string Hint;
};

class FakePlot final : public TPlotControl {
public:
  void SetFigures(const THistoryFigures& figures) override { Figures = figures; }
  THistoryFigures Figures;
};

class FakeLines final : public TLinesControl {
public:
  void SetLines(const std::vector<std::string>& lines) override { Lines = lines; }
  std::vector<std::string> Lines;
};

class FakeMenuItem final : public TMenuItemControl {
public:
  void Click();
};

class FakeTickSource final : public TTickSource {
public:
  void Start(int milliseconds) override {
    Running = true;
    Interval = milliseconds;
    ++Starts;
  }
  void Stop() override { Running = false; }
  // The tick's time has come: it arrives if the timer runs.
  void Tick();

  bool Running = false;
  int Interval = 0;
  int Starts = 0;  // each start begins the countdown afresh
};

// A window whose closing is queued to the window's next turn, as toolkits do.
template <class Window>
class FakeWindowOf : public Window {
public:
  explicit FakeWindowOf(FakeApplication& application) : FApplication(application) {}
  void Close() override {
    FApplication.Post([this] { RequestClose(); });
  }
  // The user asks the window to close; true when it closed.
  bool RequestClose() {
    bool canClose = true;
    if (this->OnCloseQuery) Dispatch([this, &canClose] { this->OnCloseQuery(canClose); });
    Closed = Closed || canClose;
    return canClose;
  }
  void Show() {
    if (this->OnShow) Dispatch(this->OnShow);
  }
  // Enter or Escape that no control took.
  void PressDialogKey(TDialogKey key) {
    if (this->OnDialogKey) Dispatch([this, key] { this->OnDialogKey(key); });
  }
  // The session end that the window consented to is cancelled.
  void CancelSessionEnd() {
    if (this->OnCloseCancelled) Dispatch(this->OnCloseCancelled);
  }
  // The computer resumed, or its network came back: reported while the window watches.
  void Wake() {
    if (WatchingWakes && this->OnWake) Dispatch(this->OnWake);
  }
  void WatchWakes(bool watch) override { WatchingWakes = watch; }
  // The system says the clock was set.
  void ClockChanged() {
    if (this->OnClockChanged) Dispatch(this->OnClockChanged);
  }

  bool Closed = false;
  bool WatchingWakes = false;

private:
  FakeApplication& FApplication;
};

using FakeWindow = FakeWindowOf<TWindowControl>;

class FakeModalWindow final : public FakeWindowOf<TModalWindowControl> {
public:
  using FakeWindowOf::FakeWindowOf;
  // Shows the window, runs WhileShown, and returns as the window closes.
  void ShowModal() override;
  std::function<void()> WhileShown;
  int Showings = 0;
};

class FakeRecord final : public TRecordWriter {
public:
  void Write(TLogLevel level, const std::string& line) override { Lines.push_back({level, line}); }
  struct Line {
    TLogLevel Level;
    std::string Text;
  };
  std::vector<Line> Lines;
};

// The user's settings, kept in memory: texts by name, and the damage a name's reading
// meets.
class FakeSettings final : public TSettingsStore {
public:
  TKeptText Read(const std::string& name) override {
    if (const auto damaged = Damage.find(name); damaged != Damage.end()) return {std::nullopt, damaged->second};
    const auto kept = Kept.find(name);
    return kept == Kept.end() ? TKeptText{} : TKeptText{kept->second, {}};
  }
  void Write(const std::string& name, const std::string& value) override {
    Kept[name] = value;
    ++Writes;
  }
  std::map<std::string, std::string> Kept;
  std::map<std::string, std::string> Damage;
  int Writes = 0;
};

// The About window with fake controls.
struct FakeAboutWindow {
  explicit FakeAboutWindow(FakeApplication& application) : Window(application) {}
  FakeModalWindow Window;
  FakeLabel lblProductName, lblVersion, lblCopyright, lblAbout, lblSupport, lblEmail;
  TfrmAbout Form{{Window, lblProductName, lblVersion, lblCopyright, lblAbout, lblSupport, lblEmail}};
};

// The History window with fake controls, showing `history`.
struct FakeHistoryWindow {
  FakeHistoryWindow(FakeApplication& application, const TSyncHistory& history)
      : Window(application), Form({Window, Plot, Figures}, history) {}
  FakeModalWindow Window;
  FakePlot Plot;
  FakeLines Figures;
  TfrmHistory Form;
};

// Both windows as start-up makes them, the sync asking `serverPort`, with the user's
// settings of `kept`, or none.
struct FakeWindows {
  explicit FakeWindows(std::uint16_t serverPort = NTPPort, FakeSettings* kept = nullptr);
  FakeApplication Application;
  FakeWindow Window{Application};
  FakeEdit Edit1{Form1Design::DefaultServer};
  FakeCheckBox CheckBox1;
  FakeEdit Edit2{"5000"};
  FakeUpDown UpDown1;
  FakeButton Button1;
  FakeLabel Label4;
  FakePanel Panel1;
  FakeTickSource Timer1;
  FakeTickSource WakeTicks;
  FakeMenuItem About1;
  FakeMenuItem History1;
  FakeRecord Record;
  FakeSettings Settings;  // where nothing was kept before
  std::unique_ptr<TForm1> Form1;
  FakeAboutWindow About{Application};
  FakeHistoryWindow History{Application, Form1->History()};
};
