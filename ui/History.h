#pragma once
// This run's syncs over time, for the History window: each server's offset with the
// interval its answer allows, the times the clock was set or moved by another program,
// and the drift estimate as the line the clock follows between syncs. The figures are
// worked out here, in fractions of the plot, and as text for screen readers; a toolkit
// only draws them.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "sntp/IdDateTime.h"
#include "sntp/IdServerGroup.h"
#include "ui/Drift.h"

struct THistoryServer {
  std::string Server;
  double Offset = 0;  // seconds
  double Low = 0;     // the interval its answer allows
  double High = 0;
};

struct THistoryEntry {
  TSystemTime At;                    // local time, for the labels
  std::chrono::nanoseconds Elapsed;  // SysElapsed, for the places
  std::vector<THistoryServer> Servers;
  std::optional<double> Offset;  // the time the sync went by, where it brought one
  double Change = 0;             // what it moved the clock by
  std::optional<double> MovedByOther;
};

// The entries kept: the oldest go first.
inline constexpr std::size_t MostHistoryEntries = 1000;

class TSyncHistory {
public:
  // A sync that ended with `report` at `at`, `elapsed`.
  void Synced(const TSyncReport& report, const TSystemTime& at, std::chrono::nanoseconds elapsed);
  // Another program moved the clock by `seconds`; the drift estimate starts again.
  void Moved(double seconds, const TSystemTime& at, std::chrono::nanoseconds elapsed);
  const std::deque<THistoryEntry>& Entries() const { return FEntries; }
  // The entries the drift estimate rests on: those since the last move by another.
  std::size_t SinceLastMove() const { return FSinceLastMove; }
  // How fast this clock runs (TDriftEstimate), once its syncs tell.
  std::optional<double> DriftRate() const { return FDrift.Rate(); }

private:
  void Keep(THistoryEntry entry);
  std::deque<THistoryEntry> FEntries;
  std::size_t FSinceLastMove = 0;
  TDriftEstimate FDrift;
};

// A place in the plot: 0 at the left and bottom, 1 at the right and top.
struct TPlotPoint {
  double X = 0;
  double Y = 0;
};

struct THistoryFigures {
  struct TPoint {
    TPlotPoint At;
    double Low = 0;  // the ends of its error bar
    double High = 0;
  };
  std::vector<TPoint> Points;
  // Where the clock was set, and where another program moved it: places across.
  std::vector<double> Sets;
  std::vector<double> Moves;
  // The drift line: from each sync of the estimate, where the clock would stand at the next.
  std::vector<std::pair<TPlotPoint, TPlotPoint>> Drift;
  std::optional<double> Zero;  // where an offset of 0 lies
  std::string Top, Bottom;     // the offsets at the top and bottom: "+0.050 s"
  std::string First, Last;     // the times at the left and right: "10:42:13"
  // The same figures as text, a line each, oldest first, the drift last.
  std::vector<std::string> Lines;
};

// The figures of the history as it stands.
THistoryFigures HistoryFigures(const TSyncHistory& history);
