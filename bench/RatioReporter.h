#pragma once
// Google Benchmark's console report, keeping each run's figures so a program can
// print how its measurement compares with the floor measured in the same run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      Times[run.benchmark_name()] = run.GetAdjustedRealTime();
      for (const auto& [name, counter] : run.counters) Counters[run.benchmark_name() + "/" + name] = counter.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  std::map<std::string, double> Times;
  std::map<std::string, double> Counters;
};
