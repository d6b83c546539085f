// Network Time Security against the test run's chronyd on loopback, in one run: a key
// exchange (TCP, TLS 1.3, the records), one authenticated exchange with the keys and
// cookies it gave, and a plain SNTP exchange with the same chronyd beside them; and a
// key exchange whose answer trickles in.
// `make bench` starts the server (tests/nts_server.sh) and names it in
// QUORVEL_NTS_SERVER_DIR.

#include <benchmark/benchmark.h>

#include <openssl/ssl.h>

#include <string>

#include "NtsTestSupport.h"
#include "sntp/IdSNTP.h"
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

}  // namespace

BENCHMARK_MAIN();
