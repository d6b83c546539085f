// Network Time Security against the test run's chronyd on loopback, in one run: a key
// exchange (TCP, TLS 1.3, the records), one authenticated exchange with the keys and
// cookies it gave, and a plain SNTP exchange with the same chronyd beside them; a
// key exchange whose answer trickles in; and one whole sync of one NTS server and of
// lists of 3 and 5, cold (every key exchange made) and warm (keys and cookies kept).
// A list's servers are asked at once: the warm sync of 5 should take no more than
// 1.5 times that of one (the counter "of_one_warm" of the lists says how many times).
// `make bench` starts the server (tests/nts_server.sh) and names it in
// QUORVEL_NTS_SERVER_DIR.

#include <benchmark/benchmark.h>

#include <openssl/ssl.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "NtsTestSupport.h"
#include "sntp/IdSNTP.h"
#include "sntp/IdServerGroup.h"
#include "sntp/IdSyncDecision.h"
#include "sntp/nts/IdNtsKeyExchange.h"
#include "sntp/nts/IdNtsRecords.h"

namespace {

std::optional<TNtsServerPlace> Place(benchmark::State& state) {
  const auto place = RunningNtsServer();
  if (!place) state.SkipWithError("no NTS server: run through `make bench`");
  return place;
}

void BM_PlainExchange(benchmark::State& state) {
  const auto place = Place(state);
  if (!place) return;
  TIdSNTP client;
  client.SetHost("127.0.0.1");
  client.SetPort(place->NtpPort);
  for (auto _ : state) benchmark::DoNotOptimize(client.GetDateTime());
}
BENCHMARK(BM_PlainExchange)->Unit(benchmark::kMicrosecond);

void BM_NtsKeyExchange(benchmark::State& state) {
  const auto place = Place(state);
  if (!place) return;
  const ScopedTrust trust(place->Dir + "/ca.pem");
  const TNtsServer server{"localhost", place->KeyExchangePort};
  for (auto _ : state) benchmark::DoNotOptimize(NtsKeyExchange(server, std::chrono::seconds(5)));
}
BENCHMARK(BM_NtsKeyExchange)->Unit(benchmark::kMicrosecond);

// The longest answer a key exchange may give, a byte per TLS record, from a server of
// the tests': each piece is read once, so the answer costs what its records cost.
void BM_NtsKeyExchangeAnswerByteByByte(benchmark::State& state) {
  const auto place = Place(state);
  if (!place) return;
  const ScopedTrust trust(place->Dir + "/ca.pem");
  TNtsBytes answer = GoodNtsAnswer(123);
  const TNtsBytes filler = NtsRecord(0x1234, TNtsBytes(NtsMaxAnswer - answer.size() - 4, 0));
  answer.insert(answer.end() - 4, filler.begin(), filler.end());
  const FakeNtsKeyExchange server(*place, {TLS1_3_VERSION, FakeNtsKeyExchange::TAlpn::Select, answer, "server", 1});
  const TNtsServer named{"localhost", server.Port()};
  for (auto _ : state) benchmark::DoNotOptimize(NtsKeyExchange(named, std::chrono::seconds(30)));
}
BENCHMARK(BM_NtsKeyExchangeAnswerByteByByte)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NtsExchange(benchmark::State& state) {
  const auto place = Place(state);
  if (!place) return;
  const ScopedTrust trust(place->Dir + "/ca.pem");
  TIdSNTP client;
  client.SetHost("nts://localhost:" + std::to_string(place->KeyExchangePort));
  client.GetDateTime();  // the key exchange, outside the timing
  for (auto _ : state) benchmark::DoNotOptimize(client.GetDateTime());
}
BENCHMARK(BM_NtsExchange)->Unit(benchmark::kMicrosecond);

// The list of the first `count` of the run's servers for lists: three honest ones,
// then the two that are 10 s ahead, outvoted. The local clock agrees with the honest
// ones, so a sync is one round of exchanges and sets nothing.
std::string NtsList(const TNtsServerPlace& place, int count) {
  const std::map<std::string, std::uint16_t> ports = RunningNtsServers(place);
  std::string list;
  int taken = 0;
  for (const char* name : {"honest-1", "honest-2", "honest-3", "liar-1", "liar-2"})
    if (taken++ < count) list += (list.empty() ? "" : " ") + ("nts://localhost:" + std::to_string(ports.at(name)));
  return list;
}

// The warm sync of one server, for the lists' counter to compare with.
double OneServerWarmSeconds = 0;

// Each iteration's time since `start`, by the wall clock (a list's exchanges run on
// threads of their own, which the process's CPU time would count several times).
double SecondsEach(std::chrono::steady_clock::time_point start, const benchmark::State& state) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(state.iterations());
}

void BM_SyncNtsList(benchmark::State& state) {
  const auto place = Place(state);
  if (!place) return;
  const bool warm = state.range(1) != 0;
  const ScopedTrust trust(place->Dir + "/ca.pem");
  const std::string list = NtsList(*place, static_cast<int>(state.range(0)));
  const TIdSNTP like;
  auto group = std::make_unique<TServerGroup>();
  if (warm) group->Sync(list, like, TSyncTrigger::User, {});
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      group = std::make_unique<TServerGroup>();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(group->Sync(list, like, TSyncTrigger::User, {}));
  }
  const bool alone = state.range(0) == 1;
  if (warm && alone) OneServerWarmSeconds = SecondsEach(start, state);
  if (warm && !alone && OneServerWarmSeconds > 0)
    state.counters["of_one_warm"] = SecondsEach(start, state) / OneServerWarmSeconds;
}
// One server first, which the lists' warm syncs are measured against.
BENCHMARK(BM_SyncNtsList)
    ->ArgNames({"servers", "warm"})
    ->ArgsProduct({{1, 3, 5}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
