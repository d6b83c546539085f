// How close to the server's time SyncTime sets the clock. A fake server on loopback
// whose clock runs 5 s ahead answers behind symmetric delays of 0 to 20 ms each way;
// 1,000 SyncTime calls read the real clock, and the clock call is intercepted: for
// each, the error is the time given to the clock minus the server's true time at
// that moment. Reports the median, the 99th percentile and the largest error.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "FakeNtpServer.h"
#include "sntp/IdLocalClock.h"
#include "sntp/IdSNTP.h"
#include "sntp/IdSysTime.h"

namespace {

constexpr std::int64_t ServerAheadNs = 5'000'000'000;
constexpr std::int64_t UnixEpochDay = 25569;  // 1970-01-01 as a date-time value

std::int64_t RealtimeNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// The server's clock now, as a full-resolution NTP timestamp.
NtpTimestamp ServerNow() {
  const std::int64_t ns = RealtimeNs() + ServerAheadNs;
  const std::int64_t seconds = ns / 1'000'000'000 + 2208988800LL;  // 1900 to 1970
  const std::uint64_t fraction = static_cast<std::uint64_t>(ns % 1'000'000'000) * 4294967296ULL / 1'000'000'000;
  return {static_cast<std::uint32_t>(seconds), static_cast<std::uint32_t>(fraction)};
}

// Reads the real clock; records what it is told to set instead of setting it.
class InterceptedClock final : public TLocalClock {
public:
  TSystemTime Read() override { return SysGetLocalTime(); }
  bool Write(const TSystemTime& time) override {
    const std::int64_t trueServerNs = RealtimeNs() + ServerAheadNs;
    const std::int64_t givenMs = DateTimeToMilliseconds(SystemTimeToDateTime(time)) - UnixEpochDay * 86'400'000;
    ErrorsMs.push_back(static_cast<double>(givenMs * 1'000'000 - trueServerNs) / 1e6);
    return true;
  }
  std::vector<double> ErrorsMs;
};

void BM_SyncTimeAccuracy(benchmark::State& state) {
  setenv("TZ", "UTC0", 1);
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> oneWayUs(0, 20000);
  FakeNtpServer server([&random, &oneWayUs](const TIdBytes& request) {
    const std::chrono::microseconds oneWay(oneWayUs(random));
    std::this_thread::sleep_for(oneWay);  // the request's way in
    const NtpTimestamp now = ServerNow();
    return std::vector<FakeDatagram>{
        {NtpReply(request, now, now), 2 * oneWay}};
  });
  server.SetKeepLog(false);
  InterceptedClock clock;
  SetLocalClock(&clock);
  TIdSNTP client;
  client.SetHost("127.0.0.1");
  client.SetPort(server.Port());
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i) client.SyncTime();
  SetLocalClock(nullptr);

  std::vector<double> absolute(clock.ErrorsMs.size());
  std::transform(clock.ErrorsMs.begin(), clock.ErrorsMs.end(), absolute.begin(), [](double e) { return std::fabs(e); });
  std::sort(absolute.begin(), absolute.end());
  std::vector<double> signedErrors = clock.ErrorsMs;
  std::sort(signedErrors.begin(), signedErrors.end());
  state.counters["syncs"] = static_cast<double>(absolute.size());
  state.counters["median_error_ms"] = signedErrors[signedErrors.size() / 2];
  state.counters["p99_abs_error_ms"] = absolute[absolute.size() * 99 / 100];
  state.counters["max_abs_error_ms"] = absolute.back();
}
BENCHMARK(BM_SyncTimeAccuracy)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
