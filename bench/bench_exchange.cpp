// One SNTP exchange (GetDateTime) against a loopback responder, beside a bare 48-byte
// UDP ping-pong with the same responder: the floor any exchange must pay. Prints
// both and their ratio. Then an exchange by name, its lookup in place and on a worker
// thread as the window has it, and what the thread costs; and what a step of the clock
// costs a sync that sets it: the setter started, asked and answered (the tests' copy,
// which writes the step down instead).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "FakeNtpServer.h"
#include "LookupInterceptor.h"
#include "RatioReporter.h"
#include "RecordingSetter.h"
#include "sntp/IdAntiFreeze.h"
#include "sntp/IdSNTP.h"
#include "sntp/os/IdClockSetter.h"

namespace {

FakeResponder Responder() { return AnswerWith(NtpAt(2020, 7, 19, 10, 0, 5, 10), NtpAt(2020, 7, 19, 10, 0, 5, 20)); }

void BM_UdpPingPong(benchmark::State& state) {
  FakeNtpServer server(Responder());
  server.SetKeepLog(false);
  const int descriptor = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(server.Port());
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  TIdBytes request(48, 0);
  request[0] = 0x1B;
  std::uint8_t reply[48];
  for (auto _ : state) {
    sendto(descriptor, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
    benchmark::DoNotOptimize(recv(descriptor, reply, sizeof reply, 0));
  }
  close(descriptor);
}
BENCHMARK(BM_UdpPingPong)->UseRealTime();

void BM_GetDateTime(benchmark::State& state) {
  FakeNtpServer server(Responder());
  server.SetKeepLog(false);
  TIdSNTP client;
  client.SetHost("127.0.0.1");
  client.SetPort(server.Port());
  for (auto _ : state) benchmark::DoNotOptimize(client.GetDateTime());
}
BENCHMARK(BM_GetDateTime)->UseRealTime();

// By a name the test binary's resolver answers at once with 127.0.0.1; with the
// window's anti-freeze active the lookup runs on a worker thread.
void BM_GetDateTimeByName(benchmark::State& state) {
  FakeNtpServer server(Responder());
  server.SetKeepLog(false);
  TIdAntiFreeze antiFreeze;
  antiFreeze.SetActive(state.range(0) != 0);
  TIdSNTP client;
  client.SetHost(DualStackHost);
  client.SetPort(server.Port());
  for (auto _ : state) benchmark::DoNotOptimize(client.GetDateTime());
}
BENCHMARK(BM_GetDateTimeByName)->ArgName("lookupOnWorker")->Arg(0)->Arg(1)->UseRealTime();

void BM_StepThroughTheSetter(benchmark::State& state) {
  UseTheTestsSetter();
  for (auto _ : state) benchmark::DoNotOptimize(IdStepClock(std::chrono::milliseconds(5), std::nullopt));
}
BENCHMARK(BM_StepThroughTheSetter)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto floor = reporter.Times.find("BM_UdpPingPong/real_time");
  const auto exchange = reporter.Times.find("BM_GetDateTime/real_time");
  if (floor != reporter.Times.end() && exchange != reporter.Times.end())
    std::printf("GetDateTime / ping-pong floor: %.2fx (target at most 1.2x)\n", exchange->second / floor->second);
  const auto inPlace = reporter.Times.find("BM_GetDateTimeByName/lookupOnWorker:0/real_time");
  const auto onWorker = reporter.Times.find("BM_GetDateTimeByName/lookupOnWorker:1/real_time");
  if (inPlace != reporter.Times.end() && onWorker != reporter.Times.end())
    std::printf("by name, lookup on a worker thread / in place: %.2fx (%.1f us more)\n",
                onWorker->second / inPlace->second, (onWorker->second - inPlace->second) / 1000);
  benchmark::Shutdown();
  return 0;
}
