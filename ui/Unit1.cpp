#include "ui/Unit1.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "sntp/IdException.h"
#include "sntp/IdLocalClock.h"
#include "sntp/IdServerList.h"
#include "sntp/IdSyncDecision.h"
#include "sntp/IdTimeSources.h"
#include "sntp/os/IdClockKeepers.h"
#include "sntp/os/IdSysTime.h"
#include "ui/Application.h"
#include "ui/ClockKeepers.h"
#include "ui/Drift.h"
#include "ui/ErrorBox.h"
#include "ui/SyncStatus.h"
#include "ui/UnitAbout.h"
#include "ui/UnitHistory.h"

namespace {

// Runs its action when the scope ends, however it ends.
template <class Action>
class TScopeExit {
public:
  explicit TScopeExit(Action action) : FAction(std::move(action)) {}
  ~TScopeExit() { FAction(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

private:
  Action FAction;
};

}  // namespace

TForm1::TForm1(const TForm1Controls& controls, std::uint16_t serverPort)
    : TForm1Controls(controls),
      Timer1(Timer1Ticks),
      WakeWait(WakeTicks),
      FServerPort(serverPort),
      FClockMoves(ReadClocks()) {
  // What was kept comes before the handlers are bound: nothing is written back.
  const TKeptSettings kept = ReadKeptSettings(Settings);
  Edit1.SetText(kept.Servers);
  Edit2.SetText(kept.Interval);
  CheckBox1.SetChecked(kept.Automatic);
  for (const std::string& unreadable : kept.Unreadable) Record.Write(TLogLevel::Warning, "settings: " + unreadable);
  Timer1.SetInterval(DesignInterval);
  WakeWait.SetEnabled(false);
  WakeWait.SetInterval(WakeSettleTime);
  IdAntiFreeze1.SetProcessMessages([] { Application().ProcessMessages(); });

  Window.OnShow = [this] { WindowShown(); };
  Window.OnCloseQuery = [this](bool& canClose) { WindowCloseQuery(canClose); };
  Window.OnCloseCancelled = [this] { WindowCloseCancelled(); };
  Window.OnDialogKey = [this](TDialogKey key) { WindowDialogKey(key); };
  Window.OnWake = [this] { WindowWoke(); };
  Window.OnClockChanged = [this] { WindowClockChanged(); };
  Button1.OnClick = [this] { Button1Click(&Button1); };
  CheckBox1.OnClick = [this] { CheckBox1Click(); };
  About1.OnClick = [this] { About1Click(); };
  History1.OnClick = [this] { History1Click(); };
  Edit2.OnKeyPress = [this](char32_t& key) { Edit2KeyPress(key); };
  Edit2.OnKeyUp = [this](TKeyCode key) { Edit2KeyReleased(key); };
  Edit2.OnExit = [this] { Edit2Exit(); };
  Edit1.OnChange = [this] {
    FollowServerText();
    KeepServers(Settings, Edit1.Text());
  };
  Edit2.OnChange = [this] {
    FollowInterval();
    KeepInterval(Settings, Edit2.Text());
  };
  UpDown1.OnStep = [this](int direction) { UpDown1Step(direction); };
  Timer1.OnTimer = [this] { Timer1Timer(); };
  WakeWait.OnTimer = [this] { WakeWaitEnded(); };

  FollowInterval();
  FollowServerText();
  FormCreate();
}

void TForm1::FormCreate() {
  closingFlag = false;
  RearmTimer();
}

void TForm1::FormShow() { FollowCheckBox(); }

void TForm1::FormCloseQuery(bool& canClose) {
  closingFlag = true;
  canClose = true;
}

void TForm1::About1Click() { frmAbout->ShowModal(); }

void TForm1::History1Click() { frmHistory->ShowModal(); }

void TForm1::Button1Click(const TControl* Sender) {
  // A click or tick during a run is dropped: runs never nest.
  if (FSyncRunning) return;
  FSyncRunning = true;
  const TScopeExit endRun([this] { EndSyncRun(); });

  SetStatus("");
  if (closingFlag) return;
  SetStatus("Start to sync time");
  LookForOtherKeepers();
  const std::string sHost = Edit1.Text();
  IdSNTP1.SetHost(sHost);
  IdSNTP1.SetPort(FServerPort);
  PauseAndProcessMessages();

  // A click always asks the servers; a tick heeds their Kiss-o'-Death.
  const TSyncTrigger trigger = Sender == nullptr ? TSyncTrigger::Automatic : TSyncTrigger::User;
  TSyncReport report;
  try {
    report = FServerGroup.Sync(sHost, IdSNTP1, trigger, AskAboutStep);
  } catch (const Exception& error) {
    WriteRecord(SyncErrorEntry(sHost, error));
    FollowTry(error);
    // A plain server's error leaves the status as it stands; an NTS server that can't be
    // had authenticated, or a list refused as it stands (too long, say), is a failed
    // sync besides the box.
    if (ErrorFailsTheSync(sHost) || ServerList(sHost).size() > 1) SetStatus(Shown(TSyncOutcome::Failed).Status);
    throw;
  }
  const TOutcomeShown& shown = Shown(report.Outcome);
  WriteRecord(SyncRecordEntry(sHost, report, shown.Level));
  FollowSync(report);
  SetStatus(shown.Status);
  // A list is synced only by a time that more than half of its servers agree on;
  // without one the box says who said what. A clock the system won't let be set has a
  // box too.
  if (!report.Box.empty()) throw EIdSyncRefused(report.Box);
  for (int pause = 0; pause < shown.Pauses; ++pause) PauseAndProcessMessages();
}

void TForm1::CheckBox1Click() {
  FollowCheckBox();
  KeepAutomatic(Settings, CheckBox1.Checked());
}

// An empty field's hint says what it holds at the next start.
void TForm1::FollowServerText() {
  const std::string text = Edit1.Text();
  std::string hint;
  for (const std::string& server : ServerList(text)) hint += (hint.empty() ? "" : "\n") + server;
  Edit1.SetHint(text.empty() ? EmptyServerFieldHint() : hint);
}

void TForm1::Edit2KeyPress(char32_t& key) {
  if (!IntervalKeyAllowed(key)) key = 0;
}

void TForm1::Edit2KeyUp() { RearmTimer(); }

void TForm1::Edit2Exit() {
  try {
    RearmTimer();
  } catch (const EConvertError&) {
    // The focus stays in the field while its text isn't a valid number.
    Edit2.SetFocus();
    Edit2.SelectAll();
    throw;
  }
}

void TForm1::UpDown1Click() { RearmTimer(); }

void TForm1::Timer1Timer() {
  // No sync starts while an error box is open, so boxes never stack.
  if (FSyncRunning || ErrorBoxShowing()) return;
  PauseAndProcessMessages();
  Button1Click(nullptr);
  PauseAndProcessMessages();
}

// The handlers of the design, then the first control in tab order takes the focus.
void TForm1::WindowShown() {
  FormShow();
  Edit1.SetFocus();
  Edit1.SelectAll();
}

// A run under way ends first, with the window still shown; then the window closes.
void TForm1::WindowCloseQuery(bool& canClose) {
  FormCloseQuery(canClose);
  if (canClose && FSyncRunning) {
    FCloseAfterSync = true;
    canClose = false;
  }
}

// Every release of a key in the field re-arms, but that of the key which closed an
// error box: the box would otherwise open again at once.
void TForm1::Edit2KeyReleased(TKeyCode key) {
  if (!ReleaseOfAKeyABoxTook(key)) Edit2KeyUp();
}

// Consent given to the end of a session that was then cancelled: the window works on,
// and a run under way no longer closes it when it ends.
void TForm1::WindowCloseCancelled() {
  closingFlag = false;
  FCloseAfterSync = false;
}

// Enter presses the focused Sync button, as on any button. Elsewhere Enter, and Escape
// everywhere, do nothing: the window has no default command and nothing to cancel.
void TForm1::WindowDialogKey(TDialogKey key) {
  if (key == TDialogKey::Enter && Button1.Focused()) Button1Click(&Button1);
}

// While the automatic sync is on, a resume or the network's return syncs once the
// network has had WakeSettleTime to settle: a burst of them is one sync, and so is
// whatever comes in the hold-off after it.
void TForm1::WindowWoke() {
  if (!CheckBox1.Checked() || WakeWait.Enabled()) return;
  WakeWait.SetInterval(WakeSettleTime);
  WakeWait.SetEnabled(true);
}

// The sync of a wake, as a tick makes it (not beside a sync under way, nor while an
// error box is open); the interval then counts again from it, and other wakes bring no
// sync for the interval, or for WakeHoldOffTime where that is longer.
void TForm1::WakeWaitEnded() {
  WakeWait.SetEnabled(false);
  if (std::exchange(FWakeHoldingOff, false) || !CheckBox1.Checked()) return;
  Timer1Timer();
  Timer1.SetEnabled(false);
  Timer1.SetEnabled(CheckBox1.Checked());
  FWakeHoldingOff = true;
  WakeWait.SetInterval(std::max(Timer1.Interval(), WakeHoldOffTime));
  WakeWait.SetEnabled(true);
}

// The arrows stand at the field's number, so that what is read of them is the interval.
void TForm1::FollowInterval() { UpDown1.SetPosition(FIntervalArrows.Position(Edit2.Text())); }

// The up-down's own work: it steps the field, then its handler runs.
void TForm1::UpDown1Step(int direction) {
  const std::optional<int> stepped = FIntervalArrows.Step(Edit2.Text(), direction);
  if (!stepped) return;
  Edit2.SetText(std::to_string(*stepped));
  UpDown1Click();
}

// The timer runs, and the interval can be edited, while automatic sync is ticked.
// The interval isn't read again: the timer keeps that of its last re-arm.
void TForm1::FollowCheckBox() {
  const bool automatic = CheckBox1.Checked();
  Window.WatchWakes(automatic);
  Timer1.SetEnabled(automatic);
  Edit2.SetEnabled(automatic);
  UpDown1.SetEnabled(automatic);
}

void TForm1::RearmTimer() {
  Timer1.SetEnabled(false);
  Timer1.SetInterval(StrToInt(Edit2.Text()));
  Timer1.SetEnabled(true);
}

void TForm1::EndSyncRun() {
  FSyncRunning = false;
  FClockMoves.OwnStep(std::exchange(FSteppedInRun, std::chrono::nanoseconds{0}));
  if (std::exchange(FClockChangedInRun, false)) LookAtTheClock();
  if (FCloseAfterSync) Window.Close();
}

// During a run the notice may be of the run's own step, which is known at its end.
void TForm1::WindowClockChanged() {
  if (FSyncRunning)
    FClockChangedInRun = true;
  else
    LookAtTheClock();
}

void TForm1::LookAtTheClock() {
  const TClockReading now = ReadClocks();
  const std::optional<double> moved = FClockMoves.Look(now);
  if (!moved) return;
  const TSystemTime at = DateTimeToSystemTime(Now());
  FHistory.Moved(*moved, at, now.Elapsed);
  Record.Write(TLogLevel::Warning, FLastSync.Moved(*moved, at));
  FollowDrift();
  ShowLastSync();
  if (frmHistory != nullptr) frmHistory->HistoryChanged();
}

// Said once in the record, and again when they change.
void TForm1::LookForOtherKeepers() {
  const auto now = std::chrono::steady_clock::now();
  if (FKeepersLookedFor && now - *FKeepersLookedFor < KeepersLookedForEvery) return;
  FKeepersLookedFor = now;
  const std::string words = ClockKeepersWords(OtherClockKeepers(SysClockKeeperFacts()));
  if (words != FKeepersWords && !words.empty()) Record.Write(TLogLevel::Notice, words);
  FKeepersWords = words;
  FLastSync.SetKeepers(words);
  ShowLastSync();
}

void TForm1::FollowSync(const TSyncReport& report) {
  const TSystemTime at = DateTimeToSystemTime(Now());
  FSteppedInRun += report.Stepped;
  FHistory.Synced(report, at, SysElapsed());
  FLastSync.Synced(report, at);
  FollowDrift();
  ShowLastSync();
  if (frmHistory != nullptr) frmHistory->HistoryChanged();
}

void TForm1::FollowTry(const Exception& error) {
  FLastSync.Tried(BriefOfError(error), DateTimeToSystemTime(Now()));
  ShowLastSync();
}

// The record has the estimate when it is first made, and its changes no more than once
// in the record's fold period.
void TForm1::FollowDrift() {
  const std::optional<double> rate = FHistory.DriftRate();
  const std::string words = rate ? DriftWords(*rate) : std::string();
  FLastSync.SetDrift(words);
  const auto now = std::chrono::steady_clock::now();
  if (words.empty() || words == FDriftWritten ||
      (!FDriftWritten.empty() && now - FDriftWrittenAt < TSyncRecordDamper::FoldPeriod))
    return;
  Record.Write(TLogLevel::Info, words);
  FDriftWritten = words;
  FDriftWrittenAt = now;
}

void TForm1::ShowLastSync() {
  Label4.SetCaption(FLastSync.Caption());
  Label4.SetHint(FLastSync.Hint());
}

// A 1 ms pause, then every waiting window message, so the status is painted and the
// window answers. The anti-freeze notes the turn, so a wait that follows gives the
// window its next one a slice after this.
void TForm1::PauseAndProcessMessages() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  IdAntiFreeze1.DoProcess();
}

void TForm1::SetStatus(const char* text) {
  Panel1.SetCaption(text);
  if (*text != '\0') Panel1.Announce();
}

// The status line's hint shows every sync's own line; the record folds the routine ones.
void TForm1::WriteRecord(const TSyncRecordEntry& entry) {
  Panel1.SetHint(entry.Line);
  for (const TRecordLine& line : FRecordDamper.Take(entry, TSyncRecordDamper::TClock::now()))
    Record.Write(line.Level, line.Text);
}
