#pragma once
// The record of every sync, for administrators: one line for each sync, on standard
// error and in the system log, with the server, its address, stratum, offset, delay
// and the outcome with its reason.

#include <chrono>
#include <optional>
#include <string>

#include "sntp/IdException.h"
#include "sntp/IdSyncDecision.h"
#include "ui/SystemLog.h"

// "time.example.org (192.0.2.1): stratum 2, offset +5.002 s, delay 0.013 s: clock set,
// hardware clock follows"
std::string SyncRecordLine(const std::string& host, const TIdSNTP& client, const TSyncReport& report);

// The line for a sync whose first exchange failed with `error`.
std::string SyncErrorLine(const std::string& host, const Exception& error);

// Where the record's lines go.
class TRecordWriter {
public:
  virtual ~TRecordWriter() = default;
  virtual void Write(TLogLevel level, const std::string& line) = 0;
};

// The program's: "quorvel: <line>" on standard error, and the line in the system log.
TRecordWriter& SystemRecord();

// Keeps short intervals from flooding the log: a line that repeats the last one
// written is written again at most once a minute, with how often it came meanwhile.
class TSyncRecordDamper {
public:
  using TClock = std::chrono::steady_clock;
  // What to write for `line` arriving at `now`; nothing while it is held back.
  std::optional<std::string> Take(const std::string& line, TClock::time_point now);

private:
  std::string FLast;
  TClock::time_point FLastWritten;
  int FHeldBack = 0;
};
