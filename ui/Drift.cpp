#include "ui/Drift.h"

#include <cmath>
#include <cstdio>

void TDriftEstimate::Take(std::chrono::nanoseconds elapsed, double offset, double change) {
  // The clock's error is its lead on the time: -offset before the sync, less by what
  // the sync moved it back.
  const double before = -offset;
  if (FFirst)
    FGained += before - FLastError;
  else
    FFirst = elapsed;
  FLast = elapsed;
  FLastError = before + change;
}

std::optional<double> TDriftEstimate::Rate() const {
  if (!FFirst || FLast - *FFirst < ShortestDriftSpan) return std::nullopt;
  return FGained / std::chrono::duration<double>(FLast - *FFirst).count();
}

std::string DriftWords(double rate) {
  constexpr double SecondsADay = 86400;
  const double daily = std::fabs(rate) * SecondsADay;
  const double ppm = std::fabs(rate) * 1e6;
  char text[96];
  std::snprintf(text, sizeof text, "this clock %s %.*f s a day (%.*f ppm)", rate >= 0 ? "gains" : "loses",
                daily >= 1     ? 1
                : daily >= 0.1 ? 2
                               : 3,
                daily, ppm >= 10 ? 0 : 1, ppm);
  return text;
}
