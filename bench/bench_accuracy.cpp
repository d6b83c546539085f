// How close to the server's time SyncTime sets the clock. A fake server on loopback
// whose clock runs 5 s ahead answers behind symmetric delays of 0 to 20 ms each way;
// SyncTime reads the real clock and asks the tests' clock setter, which records the
// kernel's calls instead of making them: for each, the error is the step it was asked
// for minus the server's lead. Two ways are measured: the step by the difference from
// the reading the time was worked out from ("step", what the program does), and, for
// comparison, the step from the clock as it reads when the setter is asked ("set", as
// setting the worked-out time would be), which loses whatever the process waits
// before the call. By address (1,000 syncs), by a host name whose every lookup takes 400 ms (50
// syncs), and by address with six busy processes on two cores, the program's and the
// server's too, with the server at real-time priority where allowed (200 syncs): a
// machine of any size is then as busy as a two-core one. Reports the median, the 99th
// percentile and the largest error, and how many syncs kept within 5 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FakeNtpServer.h"
#include "LookupInterceptor.h"
#include "RecordingSetter.h"
#include "TestSupport.h"
#include "sntp/IdSNTP.h"

namespace {

using namespace std::chrono;

constexpr nanoseconds ServerAhead = seconds(5);

// Processes that spin until the object goes.
class BusyProcesses {
public:
  explicit BusyProcesses(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t child = fork();
      if (child == 0) {
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (child > 0) FChildren.push_back(child);
    }
  }
  ~BusyProcesses() {
    for (const pid_t child : FChildren) kill(child, SIGKILL);
    for (const pid_t child : FChildren) waitpid(child, nullptr, 0);
  }
  BusyProcesses(const BusyProcesses&) = delete;
  BusyProcesses& operator=(const BusyProcesses&) = delete;

private:
  std::vector<pid_t> FChildren;
};

// While it lives, the calling thread, and the threads and processes it starts, run on
// the first two cores it may use.
class TwoCores {
public:
  TwoCores() {
    sched_getaffinity(0, sizeof FBefore, &FBefore);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
      if (CPU_ISSET(cpu, &FBefore)) {
        CPU_SET(cpu, &two);
        ++taken;
      }
    sched_setaffinity(0, sizeof two, &two);
  }
  ~TwoCores() { sched_setaffinity(0, sizeof FBefore, &FBefore); }
  TwoCores(const TwoCores&) = delete;
  TwoCores& operator=(const TwoCores&) = delete;

private:
  cpu_set_t FBefore;
};

// The system's clock, given or not the reading a step is worked out from.
class SystemCallClock final : public TLocalClock {
public:
  explicit SystemCallClock(bool step) : FStep(step) { SetLocalClock(this); }
  ~SystemCallClock() override { SetLocalClock(nullptr); }
  TUtcTime Read() override { return SysReadClock(); }
  TClockSetting Write(TUtcTime time, std::optional<microseconds> errorBound,
                      std::optional<system_clock::time_point> readAt) override {
    if (readAt) ReadAts.push_back(*readAt);
    SetLocalClock(nullptr);
    const TClockSetting setting = LocalClock().Write(time, errorBound, FStep ? readAt : std::nullopt);
    SetLocalClock(this);
    return setting;
  }
  TElapsed Since(system_clock::time_point instant) override {
    const auto now = system_clock::now();
    return {now - instant, now};
  }

  // The readings the times to set were worked out from, one per clock call.
  std::vector<system_clock::time_point> ReadAts;

private:
  bool FStep;
};

void ReportErrors(benchmark::State& state, std::vector<double> errorsMs) {
  std::vector<double> absolute(errorsMs.size());
  std::transform(errorsMs.begin(), errorsMs.end(), absolute.begin(), [](double e) { return std::fabs(e); });
  std::sort(absolute.begin(), absolute.end());
  std::sort(errorsMs.begin(), errorsMs.end());
  state.counters["syncs"] = static_cast<double>(errorsMs.size());
  state.counters["median_error_ms"] = errorsMs[errorsMs.size() / 2];
  state.counters["p99_abs_error_ms"] = absolute[absolute.size() * 99 / 100];
  state.counters["max_abs_error_ms"] = absolute.back();
  state.counters["within_5ms"] =
      static_cast<double>(std::count_if(absolute.begin(), absolute.end(), [](double e) { return e <= 5; }));
}

void Accuracy(benchmark::State& state, bool step, const char* host, milliseconds lookup, int syncs, int busyProcesses) {
  setenv("TZ", "UTC0", 1);
  std::optional<TwoCores> twoCores;
  if (busyProcesses > 0) twoCores.emplace();
  LookupInterceptor::SetDelay(lookup);
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> oneWayUs(0, 20000);
  bool realTimeTried = false;
  bool serverRealTime = false;
  FakeNtpServer server([&](const TIdBytes& request) {
    if (busyProcesses > 0 && !realTimeTried) {
      realTimeTried = true;
      const sched_param priority{sched_get_priority_min(SCHED_FIFO)};
      serverRealTime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) == 0;
    }
    const microseconds oneWay(oneWayUs(random));
    std::this_thread::sleep_for(oneWay);  // the request's way in
    const NtpTimestamp now = NtpNow(ServerAhead);
    return std::vector<FakeDatagram>{{NtpReply(request, now, now), 2 * oneWay}};
  });
  server.SetKeepLog(false);
  UseTheTestsSetter();
  const RecordingSetter setter;
  SystemCallClock clock(step);
  TIdSNTP client;
  client.SetHost(host);
  client.SetPort(server.Port());
  const BusyProcesses busy(busyProcesses);
  for (auto _ : state)
    for (int i = 0; i < syncs; ++i) client.SyncTime();

  std::vector<double> errorsMs;
  // How long after the reading the clock call came: what setting the time loses, and
  // the step doesn't.
  double longestReadingToCallMs = 0;
  const auto steps = setter.Steps();
  for (std::size_t i = 0; i < steps.size() && i < clock.ReadAts.size(); ++i)
    longestReadingToCallMs =
        std::max(longestReadingToCallMs, duration<double, std::milli>(steps[i].At - clock.ReadAts[i]).count());
  state.counters["reading_to_call_max_ms"] = longestReadingToCallMs;
  state.counters["server_real_time"] = serverRealTime ? 1 : 0;
  for (const RecordingSetter::Step& call : steps)
    errorsMs.push_back(duration<double, std::milli>(call.Value - ServerAhead).count());
  ReportErrors(state, errorsMs);
}
BENCHMARK_CAPTURE(Accuracy, step_by_address, true, "127.0.0.1", milliseconds(0), 1000, 0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Accuracy, step_by_name_400ms_lookup, true, SlowLookupHost, milliseconds(400), 50, 0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Accuracy, set_six_busy_processes, false, "127.0.0.1", milliseconds(0), 200, 6)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Accuracy, step_six_busy_processes, true, "127.0.0.1", milliseconds(0), 200, 6)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
