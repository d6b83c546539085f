// Network Time Security against the test run's chronyd on loopback, in one run: a key
// exchange (TCP, TLS 1.3, the records) beside its floor, a bare OpenSSL client asking
// the same server the same, and their ratio printed; one authenticated exchange with
// the keys and cookies it gave, and a plain SNTP exchange with the same chronyd; a
// key exchange whose answer trickles in; and one whole sync of one NTS server and of
// lists of 3 and 5, cold (every key exchange made) and warm (keys and cookies kept).
// A list's servers are asked at once: the warm sync of 5 should take no more than
// 1.5 times that of one (the counter "of_one_warm" of the lists says how many times).
// `make bench` starts the server (tests/nts_server.sh) and names it in
// QUORVEL_NTS_SERVER_DIR.

#include <benchmark/benchmark.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "NtsTestSupport.h"
#include "RatioReporter.h"
#include "sntp/IdSNTP.h"
#include "sntp/IdServerGroup.h"
#include "sntp/IdSyncDecision.h"
#include "sntp/nts/IdNtsKeyExchange.h"
#include "sntp/nts/IdNtsRecords.h"
#include "sntp/nts/IdNtsSNTP.h"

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
BENCHMARK(BM_NtsKeyExchange)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor of a key exchange: what a bare OpenSSL client does to ask the same server
// the same, with the same trust store, ALPN and name check: look the name up, connect,
// shake hands, send the request, read records until the end of the message.
void BM_BareTlsKeyExchange(benchmark::State& state) {
  const auto place = Place(state);
  if (!place) return;
  const ScopedTrust trust(place->Dir + "/ca.pem");
  SSL_CTX* const context = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_min_proto_version(context, TLS1_3_VERSION);
  SSL_CTX_set_default_verify_paths(context);
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  const unsigned char alpn[] = {7, 'n', 't', 's', 'k', 'e', '/', '1'};
  const std::vector<std::uint8_t> request = NtsKeyExchangeRequest();
  const std::string port = std::to_string(place->KeyExchangePort);
  for (auto _ : state) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo("localhost", port.c_str(), &hints, &found) != 0) return state.SkipWithError("no lookup");
    const int socket = ::socket(found->ai_family, SOCK_STREAM, 0);
    // TLS's Finished and the request go out as two writes, which Nagle's wait would
    // hold for the server's delayed acknowledgement (40 ms).
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const int connected = connect(socket, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    SSL* const ssl = SSL_new(context);
    SSL_set_tlsext_host_name(ssl, "localhost");
    SSL_set1_host(ssl, "localhost");
    SSL_set_alpn_protos(ssl, alpn, sizeof alpn);
    SSL_set_fd(ssl, socket);
    if (connected != 0 || SSL_connect(ssl) != 1 ||
        SSL_write(ssl, request.data(), static_cast<int>(request.size())) <= 0)
      return state.SkipWithError("the handshake failed");
    // Records until the end of the message: a header of type and length, then the body.
    std::vector<std::uint8_t> answer(NtsMaxAnswer);
    std::size_t read = 0;
    std::size_t record = 0;
    bool ended = false;
    while (!ended) {
      const int got = SSL_read(ssl, answer.data() + read, static_cast<int>(answer.size() - read));
      if (got <= 0) return state.SkipWithError("the answer was cut short");
      read += static_cast<std::size_t>(got);
      while (!ended && record + 4 <= read) {
        const std::size_t type = ((answer[record] & 0x7Fu) << 8) | answer[record + 1];
        const std::size_t length = (answer[record + 2] << 8) | answer[record + 3];
        if (record + 4 + length > read) break;
        ended = type == 0;
        record += 4 + length;
      }
    }
    SSL_free(ssl);
    close(socket);
  }
  SSL_CTX_free(context);
}
BENCHMARK(BM_BareTlsKeyExchange)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
  TIdNtsSNTP client;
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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto floor = reporter.Times.find("BM_BareTlsKeyExchange/real_time");
  const auto exchange = reporter.Times.find("BM_NtsKeyExchange/real_time");
  if (floor != reporter.Times.end() && exchange != reporter.Times.end())
    std::printf("NtsKeyExchange / bare TLS floor: %.2fx (target at most 1.3x)\n", exchange->second / floor->second);
  benchmark::Shutdown();
  return 0;
}
