// How close to the server's time SyncTime sets the clock. A fake server on loopback
// whose clock runs 5 s ahead answers behind symmetric delays of 0 to 20 ms each way;
// SyncTime reads the real clock, and the clock call is intercepted: for each call,
// the error is the time given to the clock minus the server's true time at that
// moment. By address (1,000 syncs), and by a host name whose every lookup takes
// 400 ms (50 syncs). Reports the median, the 99th percentile and the largest error.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "FakeNtpServer.h"
#include "LookupInterceptor.h"
#include "TestSupport.h"
#include "sntp/IdSNTP.h"

namespace {

using namespace std::chrono;

constexpr nanoseconds ServerAhead = seconds(5);

void Accuracy(benchmark::State& state, const char* host, milliseconds lookup, int syncs) {
  setenv("TZ", "UTC0", 1);
  LookupInterceptor::SetDelay(lookup);
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> oneWayUs(0, 20000);
  FakeNtpServer server([&random, &oneWayUs](const TIdBytes& request) {
    const microseconds oneWay(oneWayUs(random));
    std::this_thread::sleep_for(oneWay);  // the request's way in
    const NtpTimestamp now = NtpNow(ServerAhead);
    return std::vector<FakeDatagram>{{NtpReply(request, now, now), 2 * oneWay}};
  });
  server.SetKeepLog(false);
  RecordingRealClock clock;
  TIdSNTP client;
  client.SetHost(host);
  client.SetPort(server.Port());
  for (auto _ : state)
    for (int i = 0; i < syncs; ++i) client.SyncTime();

  std::vector<double> errorsMs;
  for (const auto& setting : clock.Settings)
    errorsMs.push_back(duration<double, std::milli>(setting.Given - (setting.At + ServerAhead)).count());
  std::vector<double> absolute(errorsMs.size());
  std::transform(errorsMs.begin(), errorsMs.end(), absolute.begin(), [](double e) { return std::fabs(e); });
  std::sort(absolute.begin(), absolute.end());
  std::sort(errorsMs.begin(), errorsMs.end());
  state.counters["syncs"] = static_cast<double>(absolute.size());
  state.counters["median_error_ms"] = errorsMs[errorsMs.size() / 2];
  state.counters["p99_abs_error_ms"] = absolute[absolute.size() * 99 / 100];
  state.counters["max_abs_error_ms"] = absolute.back();
}
BENCHMARK_CAPTURE(Accuracy, by_address, "127.0.0.1", milliseconds(0), 1000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Accuracy, by_name_400ms_lookup, SlowLookupHost, milliseconds(400), 50)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
