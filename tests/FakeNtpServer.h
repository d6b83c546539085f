#pragma once
// A time server on loopback for tests: answers each request as a responder decides
// (any bytes, late, several times, from another port, or not at all) and keeps
// every request it saw.

#include <atomic>
#include <cstdio>
#include <optional>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeSockets.h"
#include "TestSupport.h"
#include "sntp/IdUDPClient.h"

struct FakeDatagram {
  TIdBytes Bytes;
  std::chrono::microseconds Delay{0};  // after the request arrived
  bool FromOtherPort = false;
};

using FakeResponder = std::function<std::vector<FakeDatagram>(const TIdBytes& request)>;

class FakeNtpServer {
public:
  // Port 0 lets the system choose.
  explicit FakeNtpServer(FakeResponder responder, const std::string& address = "127.0.0.1",
                         std::uint16_t port = 0);
  ~FakeNtpServer();
  FakeNtpServer(const FakeNtpServer&) = delete;
  FakeNtpServer& operator=(const FakeNtpServer&) = delete;

  const std::string& Address() const { return FAddress; }
  std::uint16_t Port() const { return FPort; }
  int Requests() const { return FRequests.load(); }
  std::vector<TIdBytes> RequestLog() const;
  // Long runs turn the log off so it doesn't grow.
  void SetKeepLog(bool keepLog) { FKeepLog = keepLog; }
  // Blocks until this many datagrams have gone out (or a second has passed).
  bool WaitForSent(int count) const;

private:
  void Serve();

  FakeResponder FResponder;
  std::string FAddress;
  TFakeSocket FSocket = -1;
  TFakeSocket FOtherSocket = -1;
  std::uint16_t FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FRequests{0};
  std::atomic<int> FSent{0};
  std::atomic<bool> FKeepLog{true};
  mutable std::mutex FLogLock;
  std::vector<TIdBytes> FLog;
  std::thread FThread;
};

// Fake servers on one port, one for each responder, at 127.0.0.1, 127.0.0.2, ...: a list
// of servers whose port the sync can't choose server by server.
std::vector<std::unique_ptr<FakeNtpServer>> FakeServersOnOnePort(const std::vector<FakeResponder>& responders);

// A responder that answers every request at once with the real time moved by `ahead`.
FakeResponder AnswerAhead(std::chrono::nanoseconds ahead);

// A server reply to `request`: its transmit timestamp echoed as originate, the given
// receive and transmit timestamps, leap indicator 0, version 3, mode 4 (server).
TIdBytes NtpReply(const TIdBytes& request, NtpTimestamp received, NtpTimestamp transmitted,
                  std::uint8_t stratum = 1, std::uint8_t leap = 0);

// A Kiss-o'-Death reply to `request` as servers send it: leap indicator 3, stratum 0,
// the four-letter code in the reference identifier.
TIdBytes NtpKiss(const TIdBytes& request, const char* code);

// A responder that answers every request at once with the given times.
FakeResponder AnswerWith(NtpTimestamp received, NtpTimestamp transmitted);

// A responder that answers the n-th request (from 0) as `answer(n, request)` says.
FakeResponder Numbered(std::function<std::vector<FakeDatagram>(int n, const TIdBytes& request)> answer);

// Checks that the heap in use has grown by less than `bound` bytes since `before`;
// where the heap can't be read (Windows, AddressSanitizer) it says so instead.
inline void ExpectHeapGrowthBelow(std::optional<std::size_t> before, std::size_t bound) {
  const std::optional<std::size_t> after = HeapInUse();
  if (!before || !after) {
    std::printf("heap growth not checked: this system or allocator doesn't report it\n");
    return;
  }
  EXPECT_LT(*after, *before + bound);
}
