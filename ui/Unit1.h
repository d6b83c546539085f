#pragma once
// The main window's handlers: the server name, the Sync button, the automatic sync with
// its interval, the status line, the line above it (what the window tells of this
// clock: the last sync or try, the other keepers, steps by other programs, the drift),
// and the menu that opens the About and History windows. The controls are the
// toolkit's, reached through the interfaces of Controls.h.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "sntp/IdAntiFreeze.h"
#include "sntp/IdSNTP.h"
#include "sntp/IdServerGroup.h"
#include "ui/ClockMoves.h"
#include "ui/Controls.h"
#include "ui/History.h"
#include "ui/Interval.h"
#include "ui/KeptSettings.h"
#include "ui/LastSync.h"
#include "ui/SyncRecord.h"
#include "ui/Timer.h"

class TfrmAbout;
class TfrmHistory;

// The main window's controls, named as in its design, and where its record goes.
struct TForm1Controls {
  TWindowControl& Window;
  TEditControl& Edit1;
  TCheckBoxControl& CheckBox1;
  TEditControl& Edit2;
  TUpDownControl& UpDown1;
  TButtonControl& Button1;
  TLabelControl& Label4;     // the last sync or try, above the status line (LastSync.h)
  TPanelControl& Panel1;     // the status line
  TTickSource& Timer1Ticks;  // the toolkit's timer, which Timer1 runs
  TTickSource& WakeTicks;    // the toolkit's timer of the wait after a wake
  TMenuItemControl& About1;
  TMenuItemControl& History1;
  TRecordWriter& Record;
  TSettingsStore& Settings;  // what the window keeps of the user's between runs
};

inline constexpr std::uint16_t NTPPort = 123;
// How long a wake waits for the network to settle before its sync, in milliseconds;
// and how long after that sync at least no other wake brings one (besides the interval,
// if longer): a network that renews its addresses every few seconds is no wake.
inline constexpr int WakeSettleTime = 2000;
inline constexpr int WakeHoldOffTime = 60000;
// Other time services are looked for before a sync, no more often than this.
inline constexpr std::chrono::seconds KeepersLookedForEvery{60};

class TForm1 : public TForm1Controls {
public:
  // Puts the kept servers, interval and automatic sync in the controls (Settings), binds
  // the handlers to the controls' events and runs FormCreate. The sync asks the server
  // on `serverPort`: the program's is always NTP's; tests choose their own.
  explicit TForm1(const TForm1Controls& controls, std::uint16_t serverPort = NTPPort);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  TTimer Timer1;
  // After a resume or the network's return, the wait for the network to settle; after
  // the sync it brought, the time in which no other wake brings one.
  TTimer WakeWait;
  TIdSNTP IdSNTP1;
  TIdAntiFreeze IdAntiFreeze1;

  TfrmAbout* frmAbout = nullptr;      // shown by the About menu item; start-up sets it
  TfrmHistory* frmHistory = nullptr;  // shown by the History menu item; start-up sets it
  bool closingFlag = false;           // set once the window has been asked to close

  void FormCreate();
  void FormShow();
  void FormCloseQuery(bool& canClose);
  void About1Click();
  void History1Click();
  // The sync command: a click on Sync sends Button1, a tick of the timer no sender.
  void Button1Click(const TControl* Sender);
  void CheckBox1Click();
  void Edit2KeyPress(char32_t& key);
  void Edit2KeyUp();
  void Edit2Exit();
  void UpDown1Click();
  void Timer1Timer();

  // This run's syncs, which the History window shows.
  const TSyncHistory& History() const { return FHistory; }

private:
  void WindowShown();
  void WindowCloseQuery(bool& canClose);
  void WindowCloseCancelled();
  void Edit2KeyReleased(TKeyCode key);
  void WindowDialogKey(TDialogKey key);
  void WindowWoke();
  void WindowClockChanged();
  // Whether another program moved the clock since the last look, and if so says so.
  void LookAtTheClock();
  void LookForOtherKeepers();
  // A sync's end, or its first exchange's error: the line above the status, the
  // history, the drift.
  void FollowSync(const TSyncReport& report);
  void FollowTry(const Exception& error);
  void FollowDrift();
  void ShowLastSync();
  void WakeWaitEnded();
  void FollowInterval();
  // The field scrolls: its hint shows the whole text, a server a line.
  void FollowServerText();
  void UpDown1Step(int direction);
  void FollowCheckBox();
  void RearmTimer();
  void EndSyncRun();
  void PauseAndProcessMessages();
  void SetStatus(const char* text);
  void WriteRecord(const TSyncRecordEntry& entry);

  const std::uint16_t FServerPort;
  TIntervalArrows FIntervalArrows;
  bool FSyncRunning = false;
  bool FWakeHoldingOff = false;  // WakeWait holds other wakes off
  bool FCloseAfterSync = false;
  TSyncRecordDamper FRecordDamper;
  TServerGroup FServerGroup;  // the servers the server text names
  TLastSync FLastSync;
  TSyncHistory FHistory;
  TClockMoveWatch FClockMoves;
  std::chrono::nanoseconds FSteppedInRun{0};  // by this program, in the run under way
  bool FClockChangedInRun = false;            // the system said so during the run
  std::optional<std::chrono::steady_clock::time_point> FKeepersLookedFor;
  std::string FKeepersWords;
  std::string FDriftWritten;  // the drift's words the record has
  std::chrono::steady_clock::time_point FDriftWrittenAt;
};
