// Time from process start to the main window shown, and peak memory, for Quorvel
// beside a minimal Qt 6 program that shows one empty window (the floor) and one that
// shows a line of text (so it loads the fonts, as any window with text must), all
// offscreen, in the same run. Prints the figures and Quorvel's ratios to each floor.

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "RatioReporter.h"

namespace {

struct StartupRun {
  double ShownSeconds = 0;
  double PeakKiB = 0;
};

// Starts a probe and reads when it showed its window and how much memory it took.
StartupRun RunProbe(const std::string& program) {
  int output[2];
  if (pipe(output) != 0) throw std::runtime_error("pipe");
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = fork();
  if (child == 0) {
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QUORVEL_BENCH_T0", std::to_string(start.tv_sec * 1000000000LL + start.tv_nsec).c_str(), 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(output[1]);
  char text[64] = {};
  const ssize_t length = read(output[0], text, sizeof text - 1);
  close(output[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (length <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(program + " did not show its window and exit cleanly");
  return {std::atoll(text) / 1e9, static_cast<double>(usage.ru_maxrss)};
}

void Startup(benchmark::State& state, const std::string& program) {
  double peak = 0;
  for (auto _ : state) {
    const StartupRun run = RunProbe(program);
    state.SetIterationTime(run.ShownSeconds);
    peak = std::max(peak, run.PeakKiB);
  }
  state.counters["peak_KiB"] = peak;
}

std::string Beside(const char* self, const char* name) {
  const std::string path(self);
  return path.substr(0, path.rfind('/') + 1) + name;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const char* probes[][2] = {{"BM_StartupFloor", "startup_probe_floor"},
                             {"BM_StartupFloorWithText", "startup_probe_label"},
                             {"BM_StartupQuorvel", "startup_probe_quorvel"}};
  for (const auto& [name, program] : probes)
    benchmark::RegisterBenchmark(name, Startup, Beside(argv[0], program))
        ->UseManualTime()
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto time = [&reporter](const std::string& name) {
    return reporter.Times[name + "/iterations:20/manual_time"];
  };
  const auto peak = [&reporter](const std::string& name) {
    return reporter.Counters[name + "/iterations:20/manual_time/peak_KiB"];
  };
  for (const char* floor : {"BM_StartupFloor", "BM_StartupFloorWithText"})
    if (time(floor) > 0 && peak(floor) > 0)
      std::printf("Quorvel / %s: start-up %.2fx, peak memory %.2fx (target at most 1.3x on both)\n", floor,
                  time("BM_StartupQuorvel") / time(floor), peak("BM_StartupQuorvel") / peak(floor));
  benchmark::Shutdown();
  return 0;
}
