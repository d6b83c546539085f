#pragma once
// The record of every sync, for administrators: one line for each sync, on standard
// error and in the system log, with the server, its address, stratum, offset, delay
// and the outcome with its reason; routine lines are folded so that a short interval
// doesn't flood the log.

#include <chrono>
#include <string>
#include <vector>

#include "sntp/IdException.h"
#include "sntp/IdServerGroup.h"
#include "sntp/IdSyncDecision.h"
#include "ui/SystemLog.h"

// One sync as the record sees it.
struct TSyncRecordEntry {
  std::string Server;    // the name as typed
  std::string Address;   // the address asked, or those of a list; empty when the sync failed before asking
  std::string Outvoted;  // the servers of a list whose time the majority outvoted
  bool Failed = false;
  std::string Reason;
  double ClockChange = 0;  // seconds the clock was moved, 0 when it wasn't
  TLogLevel Level = TLogLevel::Info;
  // "time.example.org (192.0.2.1): stratum 2, offset +5.002 s, delay 0.013 s: clock
  // set, hardware clock follows"
  std::string Line;
  // The line without its figures: what a failure's folding compares, so that a list's
  // failure whose servers failed otherwise is news, and offsets that differ are not.
  std::string Cause;
};

// The entry of a sync that ended with `report`, from its answers alone. A server alone
// is written with the figures of its last answer, where one came:
// "time.example.org (192.0.2.1): stratum 2, offset +5.002 s, delay 0.013 s: clock set, hardware clock follows"
// a list with how many agreed, and each server with its figures and whether it was used
// or outvoted:
// "a b c: 2 of 3 servers agree: a (192.0.2.1): stratum 2, offset +5.002 s, delay 0.013 s,
// used; b (...): ..., outvoted; c: no reply within the time-out: clock set, hardware clock follows"
TSyncRecordEntry SyncRecordEntry(const std::string& text, const TSyncReport& report, TLogLevel level);

// The entry of a sync whose first exchange failed with `error`.
TSyncRecordEntry SyncErrorEntry(const std::string& host, const Exception& error);

struct TRecordLine {
  TLogLevel Level;
  std::string Text;
  bool operator==(const TRecordLine&) const = default;
};

// Where the record's lines go.
class TRecordWriter {
public:
  virtual ~TRecordWriter() = default;
  virtual void Write(TLogLevel level, const std::string& line) = 0;
};

// The program's: "quorvel: <line>" on standard error, and the line in the system log.
TRecordWriter& SystemRecord();

// Decides which syncs the record writes. At once: the first sync, the first success
// after failures, a failure after a success or for another cause than the last line
// written (a list's servers that failed otherwise among them), a change of server or address, of the servers a list's
// majority outvoted (one outvoted for the first time, or again after agreeing), a clock change of a second or more. The
// routine rest (a success that moved the clock less than a second, a failure for the
// same reason, each with the server and address of the last line written) is folded:
// one line at most every FoldPeriod, with how many syncs it stands for and the largest
// clock change among them.
class TSyncRecordDamper {
public:
  using TClock = std::chrono::steady_clock;
  static constexpr std::chrono::minutes FoldPeriod{60};
  static constexpr double LargeChange = 1.0;  // seconds

  // The lines to write for `entry`, which arrived at `now`, in order; none while it is folded.
  std::vector<TRecordLine> Take(const TSyncRecordEntry& entry, TClock::time_point now);

private:
  bool Routine(const TSyncRecordEntry& entry) const;
  // "N syncs <like>, the largest clock change +0.004 s" of what was folded.
  std::string Folded(const char* like) const;

  bool FAnyWritten = false;
  TSyncRecordEntry FLastWritten;
  TClock::time_point FWrittenAt;
  int FFolded = 0;
  double FLargestChange = 0;
};
