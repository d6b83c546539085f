/*
 * Turns a finished sync into a record entry and decides which entries become lines.
 * SyncRecordEntry and SyncErrorEntry compose the entry from a report or an error;
 * TSyncRecordDamper::Take compares it with the last entry written and returns the lines due,
 * leaving the writing to its caller. The damper's state covers the time since its last written
 * line, so entries must reach it in the order they happened.
 */
#include "ui/SyncRecord.h"

#include <cmath>
#include <cstdio>

#include "sntp/IdServerWords.h"

namespace {

class TSystemRecord final : public TRecordWriter {
public:
  void Write(TLogLevel level, const std::string& line) override {
    std::fprintf(stderr, "quorvel: %s\n", line.c_str());
    WriteToSystemLog(level, line);
  }
};

// The server, and its address where one was asked.
std::string Who(const std::string& server, const std::string& address) {
  return address.empty() ? server : server + " (" + address + ")";
}

std::string Who(const TSyncRecordEntry& entry) { return Who(entry.Server, entry.Address); }

// One server of a list as the record names it.
std::string ServerLine(const TServerAnswer& answer) {
  std::string line = Who(answer.Server, answer.Address);
  // A server that didn't answer has only its Detail to show; the figures and marks below belong to
  // answers.
  if (answer.State != TServerState::Answered) return line + ": " + answer.Detail;
  line += ": " + answer.Figures;
  if (answer.DatesLeftForLater) line += " (not valid at this computer's time)";
  if (!answer.SameServerAs.empty())
    line += std::string(answer.SameKey ? ", the same certificate key as " : ", the same server as ") +
            answer.SameServerAs + ", counted once";
  if (!answer.NoVote.empty()) line += ", " + answer.NoVote + ", not counted";
  if (answer.Used) line += ", used";
  if (answer.Outvoted) line += ", outvoted";
  return line;
}

// Withheld counts as a failure too, beside NotSet and Failed.
bool IsFailure(TSyncOutcome outcome) { return outcome != TSyncOutcome::Set && outcome != TSyncOutcome::NotNeeded; }

TSyncRecordEntry OneServerEntry(const std::string& host, const TSyncReport& report, TLogLevel level) {
  // The values follow the order of TSyncRecordEntry's fields, so a field inserted there shifts
  // them. The last one, Cause, is the bare reason: figures that differ from sync to sync then
  // don't make a repeated failure news.
  TSyncRecordEntry entry{host, {}, {}, IsFailure(report.Outcome), report.Reason, 0, level, {}, report.Reason};
  // Nothing was asked, so the last exchange's figures don't belong here.
  if (report.Outcome == TSyncOutcome::Withheld || report.Answers.empty()) {
    entry.Line = host + ": " + report.Reason;
    return entry;
  }
  const TServerAnswer& answer = report.Answers.front();
  entry.Address = answer.Address;
  // For any other outcome the change stays 0, since the offset was measured but not applied.
  if (report.Outcome == TSyncOutcome::Set) entry.ClockChange = answer.Offset;
  entry.Line = Who(entry) + ": " + (answer.Figures.empty() ? "" : answer.Figures + ": ") + report.Reason;
  return entry;
}

TSyncRecordEntry ListEntry(const std::string& text, const TSyncReport& report, TLogLevel level) {
  TSyncRecordEntry entry{text, {}, {}, IsFailure(report.Outcome), report.Reason, report.ClockChange, level, {}, {}};
  std::string servers;
  entry.Cause = report.Reason;
  for (const TServerAnswer& answer : report.Answers) {
    const auto add = [](std::string& list, const std::string& item, const char* separator) {
      list += (list.empty() ? "" : separator) + item;
    };
    // The damper compares Address and Outvoted as whole strings, so the same servers in another
    // order count as a change.
    if (!answer.Address.empty()) add(entry.Address, answer.Address, " ");
    if (answer.Outvoted) add(entry.Outvoted, answer.Server, " ");
    add(servers, ServerLine(answer), "; ");
    // A server's figures change at every sync; what it came to doesn't, unless it failed otherwise.
    entry.Cause += "; " + answer.Server + ": " +
                   (answer.State == TServerState::Answered ? (answer.Used ? "used" : answer.NoVote) : answer.Detail);
  }
  // A failure's reason begins with how many agreed already.
  const bool agreementSaid = report.Agreement.empty() || report.Reason.rfind(report.Agreement, 0) == 0;
  // Searching with rfind from position 0 can match only at the start, so the agreement is left out
  // only where the reason opens with it or there is none.
  entry.Line = text + ": " + (agreementSaid ? "" : report.Agreement + ": ") + servers + ": " + report.Reason;
  return entry;
}

}  // namespace

TSyncRecordEntry SyncRecordEntry(const std::string& text, const TSyncReport& report, TLogLevel level) {
  return report.Alone ? OneServerEntry(text, report, level) : ListEntry(text, report, level);
}

TSyncRecordEntry SyncErrorEntry(const std::string& host, const Exception& error) {
  // The same one-line text serves as reason and cause, so a repeated error can be folded. The
  // address stays empty, which makes an error after an entry with an address news even for a like
  // reason.
  const std::string reason = MessageOnOneLine(error);
  return {host, {}, {}, true, reason, 0, TLogLevel::Warning, host + ": " + reason, reason};
}

TRecordWriter& SystemRecord() {
  static TSystemRecord record;
  return record;
}

bool TSyncRecordDamper::Routine(const TSyncRecordEntry& entry) const {
  if (!FAnyWritten || entry.Server != FLastWritten.Server || entry.Address != FLastWritten.Address ||
      entry.Outvoted != FLastWritten.Outvoted)
    return false;
  // "No need" and a change below a second alternate on a clock in step: neither is news.
  if (entry.Failed) return FLastWritten.Failed && entry.Cause == FLastWritten.Cause;
  // The first success after a failure is never routine. After a success, a change of -0.4 s is
  // folded, while -1.2 s, or exactly 1 s, is written at once.
  return !FLastWritten.Failed && std::fabs(entry.ClockChange) < LargeChange;
}

std::string TSyncRecordDamper::Folded(const char* like) const {
  std::string text = std::to_string(FFolded) + (FFolded == 1 ? " sync " : " syncs ") + like;
  if (!FLastWritten.Failed) text += ", the largest clock change " + SecondsText("%+.3f s", FLargestChange);
  return text;
}

// With a line written at 10:00 and routine syncs every five minutes, those from 10:05 to 10:55 are
// folded; the one at 11:00 is written and tells of 11 syncs like it, itself not counted. Folded
// syncs are told only by a later call, as nothing here runs on a timer.
std::vector<TRecordLine> TSyncRecordDamper::Take(const TSyncRecordEntry& entry, TClock::time_point now) {
  std::vector<TRecordLine> lines;
  if (Routine(entry)) {
    if (now - FWrittenAt < FoldPeriod) {
      ++FFolded;
      // Compared by size but kept with its sign: +0.002 followed by -0.004 leaves -0.004.
      if (std::fabs(entry.ClockChange) > std::fabs(FLargestChange)) FLargestChange = entry.ClockChange;
      // FWrittenAt is left alone here, so the period runs from the last written line; were it
      // moved at each sync, a short interval would put off the next line for ever.
      return lines;
    }
    const std::string folded = FFolded == 0 ? "" : " (" + Folded("like it since the last line") + ")";
    lines.push_back({entry.Level, entry.Line + folded});
  } else {
    // What was folded is told before the news, so no sync goes uncounted.
    if (FFolded > 0)
      lines.push_back({FLastWritten.Level, Who(FLastWritten) + ": " + Folded("like the last line since it")});
    lines.push_back({entry.Level, entry.Line});
  }
  // Folded and the summary line read the old FLastWritten, FFolded and FLargestChange, so these
  // are replaced only after the lines are built.
  FAnyWritten = true;
  FLastWritten = entry;
  FWrittenAt = now;
  FFolded = 0;
  FLargestChange = 0;
  return lines;
}
