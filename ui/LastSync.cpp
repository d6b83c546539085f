/*
 * Builds the caption and the tooltip from lines kept as finished text. Each event rewrites its own
 * line and copies it to the caption, while Hint joins whichever lines are not empty, in a fixed
 * order. A sync that brought a time clears the earlier try and move; a try that set nothing clears
 * only the move, so the last good sync stays in the tooltip beside it.
 */
#include "ui/LastSync.h"

#include <cctype>
#include <cstdio>

#include "sntp/IdServerWords.h"

std::string TimeOfDayText(const TSystemTime& at) {
  char when[32];
  std::snprintf(when, sizeof when, "%02u:%02u:%02u", unsigned{at.wHour}, unsigned{at.wMinute}, unsigned{at.wSecond});
  return when;
}

std::string BriefOfError(const Exception& error) {
  std::string message = error.Message();
  // Trailing line breaks must go before the last line is looked for: with "Host not found\n" the
  // text after the last break would be empty.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  // Without a line break find_last_of gives npos, and npos + 1 wraps to 0, so the whole message is
  // taken.
  std::string brief = message.substr(message.find_last_of("\r\n") + 1);
  // "Host not found" reads as "host not found" after "not set: ", a name keeps its case.
  if (brief.size() > 1 && std::isupper(static_cast<unsigned char>(brief[0])) &&
      std::islower(static_cast<unsigned char>(brief[1])))
    brief[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(brief[0])));
  return brief;
}

void TLastSync::Synced(const TSyncReport& report, const TSystemTime& at) {
  FMove.clear();
  const bool brought = report.Outcome == TSyncOutcome::Set || report.Outcome == TSyncOutcome::NotNeeded;
  if (!brought) return Tried(report.Why.empty() ? report.Reason : report.Why, at);
  const std::string change = report.Outcome == TSyncOutcome::Set
                                 ? SecondsText("clock set %+.3f s", report.ClockChange)
                                 : SecondsText("in step (%+.3f s)", report.Offset.value_or(0));
  FSync = "Last sync " + TimeOfDayText(at) + ": " + change + "; " + report.Source;
  FTry.clear();
  FCaption = FSync;
}

void TLastSync::Tried(const std::string& why, const TSystemTime& at) {
  FMove.clear();
  FTry = "Last try " + TimeOfDayText(at) + ": not set: " + why;
  FCaption = FTry;
}

const std::string& TLastSync::Moved(double seconds, const TSystemTime& at) {
  FMove = "the clock was moved by another program at " + TimeOfDayText(at) + ": " + SecondsText("%+.3f s", seconds);
  FCaption = FMove;
  return FMove;
}

std::string TLastSync::Hint() const {
  std::string hint;
  for (const std::string* line : {&FSync, &FTry, &FMove, &FKeepers, &FDrift})
    if (!line->empty()) hint += (hint.empty() ? "" : "\n") + *line;
  return hint;
}
