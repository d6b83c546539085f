/*
 * Keeps a bounded list of syncs and foreign clock steps, and turns it into figures to draw and
 * lines to read. Synced and Moved both feed the drift estimate and add an entry through Keep;
 * HistoryFigures then scales times and offsets to fractions from 0 to 1, so the drawing needs no
 * units.
 */
#include "ui/History.h"

#include <algorithm>
#include <cmath>

#include "sntp/IdServerWords.h"
#include "ui/LastSync.h"

void TSyncHistory::Synced(const TSyncReport& report, const TSystemTime& at, std::chrono::nanoseconds elapsed) {
  THistoryEntry entry{at, elapsed, {}, report.Offset, report.ClockChange, std::nullopt};
  for (const TServerAnswer& answer : report.Answers)
    if (answer.State == TServerState::Answered && answer.Interval)
      entry.Servers.push_back({answer.Server, answer.Offset, answer.Interval->Low, answer.Interval->High});
  // A sync that found no time is still kept as an entry but tells the estimate nothing.
  if (report.Offset) FDrift.Take(elapsed, *report.Offset, report.ClockChange);
  Keep(std::move(entry));
}

void TSyncHistory::Moved(double seconds, const TSystemTime& at, std::chrono::nanoseconds elapsed) {
  // A step by another program is not the clock's own gain, so the estimate can't run across it.
  FDrift.Restart();
  Keep({at, elapsed, {}, std::nullopt, 0, seconds});
  // Taken after Keep, which may have dropped the oldest entry and shifted the positions.
  FSinceLastMove = FEntries.size() - 1;
}

void TSyncHistory::Keep(THistoryEntry entry) {
  FEntries.push_back(std::move(entry));
  if (FEntries.size() <= MostHistoryEntries) return;
  FEntries.pop_front();
  // Every position moved down by one. At 0 the move itself was dropped, and all entries left come
  // after it.
  if (FSinceLastMove > 0) --FSinceLastMove;
}

namespace {

// Seconds from the first entry.
double SecondsFrom(const THistoryEntry& first, const THistoryEntry& entry) {
  return std::chrono::duration<double>(entry.Elapsed - first.Elapsed).count();
}

}  // namespace

THistoryFigures HistoryFigures(const TSyncHistory& history) {
  THistoryFigures figures;
  const std::deque<THistoryEntry>& entries = history.Entries();
  const std::optional<double> rate = history.DriftRate();
  if (entries.empty()) {
    figures.Lines.push_back("no sync yet in this run");
    return figures;
  }
  // The span of the plot: every interval, and 0.
  double low = 0;
  double high = 0;
  for (const THistoryEntry& entry : entries)
    for (const THistoryServer& server : entry.Servers) {
      low = std::min(low, server.Low);
      high = std::max(high, server.High);
    }
  // Intervals from -0.02 to 0.03 get a margin of 0.005, so the plot runs from -0.025 to 0.035. The
  // least margin keeps the height above 0 when no server answered, as y divides by it.
  const double margin = std::max((high - low) * 0.1, 0.001);
  low -= margin;
  high += margin;
  // At least one second, so a single entry lands at 0 instead of dividing by zero.
  const double span = std::max(SecondsFrom(entries.front(), entries.back()), 1.0);
  const auto x = [&](const THistoryEntry& entry) { return SecondsFrom(entries.front(), entry) / span; };
  // Only intervals set the range, so an end of a drift line can fall outside it and is held at the
  // edge.
  const auto y = [&](double offset) { return (std::clamp(offset, low, high) - low) / (high - low); };

  figures.Zero = y(0);
  figures.Top = SecondsText("%+.3f s", high);
  figures.Bottom = SecondsText("%+.3f s", low);
  figures.First = TimeOfDayText(entries.front().At);
  figures.Last = TimeOfDayText(entries.back().At);
  for (const THistoryEntry& entry : entries) {
    const std::string when = TimeOfDayText(entry.At) + " ";
    if (entry.MovedByOther) {
      figures.Moves.push_back(x(entry));
      figures.Lines.push_back(when +
                              SecondsText("the clock was moved by another program: %+.3f s", *entry.MovedByOther));
      continue;
    }
    for (const THistoryServer& server : entry.Servers) {
      figures.Points.push_back({{x(entry), y(server.Offset)}, y(server.Low), y(server.High)});
      figures.Lines.push_back(when + server.Server + ": offset " + SecondsText("%+.3f s", server.Offset) +
                              SecondsText(", from %+.3f s", server.Low) + SecondsText(" to %+.3f s", server.High));
    }
    if (entry.Servers.empty()) figures.Lines.push_back(when + "no time");
    if (entry.Change != 0) {
      figures.Sets.push_back(x(entry));
      figures.Lines.push_back(when + SecondsText("clock set %+.3f s", entry.Change));
    }
  }
  // Between syncs of the estimate, the clock leaves where the sync left it at the rate.
  if (rate) {
    const THistoryEntry* from = nullptr;
    // The move's own entry has no offset and is passed over below. So is a sync without time, and
    // the line then spans it.
    for (std::size_t i = history.SinceLastMove(); i < entries.size(); ++i) {
      const THistoryEntry& entry = entries[i];
      if (!entry.Offset) continue;
      if (from != nullptr) {
        const double left = *from->Offset - from->Change;
        const double seconds = std::chrono::duration<double>(entry.Elapsed - from->Elapsed).count();
        // Offsets count how far the clock is behind, so a gaining clock's line falls. A sync with
        // offset 0.5 and change 0.5 leaves 0; at a rate of 0.00001, 600 s later the line ends at
        // -0.006.
        figures.Drift.push_back({{x(*from), y(left)}, {x(entry), y(left - *rate * seconds)}});
      }
      from = &entry;
    }
    figures.Lines.push_back(DriftWords(*rate));
  }
  return figures;
}
