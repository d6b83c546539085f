/*
 * Builds 48-byte NTP replies and serves them over UDP from a thread of its own. Serve takes each
 * request off the main socket, logs and counts it, hands it to the responder and sends the
 * datagrams that come back, from the main or the second socket. The test's thread reads the
 * counters as atomics and the log under FLogLock. Responders run on the server's thread, so
 * whatever they capture must outlive the server.
 */
#include "FakeNtpServer.h"

#include <chrono>
#include <memory>
#include <stdexcept>

#include "sntp/IdBigEndian.h"

namespace {

using namespace std::chrono;

// Turns the -1 of BindUdp into an exception, which FakeServersOnOnePort catches to try another
// port.
TFakeSocket BoundSocket(const std::string& address, std::uint16_t port) {
  const TFakeSocket socket = BindUdp(address, port);
  if (socket == -1) throw std::runtime_error("fake NTP server can't bind " + address + ":" + std::to_string(port));
  return socket;
}

}  // namespace

TIdBytes NtpReply(const TIdBytes& request, NtpTimestamp received, NtpTimestamp transmitted,
                  std::uint8_t stratum, std::uint8_t leap) {
  TIdBytes reply(48, 0);
  // Leap fills the top two bits, version the next three, mode the last three: leap 0 gives 0x1C,
  // leap 3 gives 0xDC.
  reply[0] = static_cast<std::uint8_t>(leap << 6 | 3 << 3 | 4);
  reply[1] = stratum;
  // Needs a request of at least 48 bytes; Serve drops shorter ones before a responder sees them.
  std::copy(request.begin() + 40, request.begin() + 48, reply.begin() + 24);
  PutBE32(&reply[32], received.Second);
  PutBE32(&reply[36], received.Fraction);
  PutBE32(&reply[40], transmitted.Second);
  PutBE32(&reply[44], transmitted.Fraction);
  return reply;
}

TIdBytes NtpKiss(const TIdBytes& request, const char* code) {
  const NtpTimestamp now = NtpNow(std::chrono::nanoseconds(0));
  TIdBytes reply = NtpReply(request, now, now, 0, 3);
  // Reads exactly four characters, so a shorter code would be read past its end.
  std::copy_n(code, 4, reply.begin() + 12);
  return reply;
}

FakeResponder AnswerWith(NtpTimestamp received, NtpTimestamp transmitted) {
  return [=](const TIdBytes& request) {
    return std::vector<FakeDatagram>{{NtpReply(request, received, transmitted)}};
  };
}

FakeResponder AnswerAhead(std::chrono::nanoseconds ahead) {
  return [=](const TIdBytes& request) {
    // The clock is read inside the lambda, for each request anew; AnswerWith instead repeats the
    // times fixed when it was made.
    const NtpTimestamp time = NtpNow(ahead);
    return std::vector<FakeDatagram>{{NtpReply(request, time, time)}};
  };
}

std::vector<std::unique_ptr<FakeNtpServer>> FakeServersOnOnePort(const std::vector<FakeResponder>& responders) {
  // The first takes a port the system gives; another run may hold it on a later
  // address, and then the whole set tries again.
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Declared inside the loop, so a failed attempt stops its servers and frees their ports before
    // the next one begins.
    std::vector<std::unique_ptr<FakeNtpServer>> servers;
    try {
      for (const FakeResponder& responder : responders)
        servers.push_back(std::make_unique<FakeNtpServer>(responder, "127.0.0." + std::to_string(servers.size() + 1),
                                                          servers.empty() ? 0 : servers.front()->Port()));
      return servers;
    } catch (const std::runtime_error&) {
    }
  }
  throw std::runtime_error("no port is free on every address 127.0.0.1 to 127.0.0." +
                           std::to_string(responders.size()));
}

FakeResponder Numbered(std::function<std::vector<FakeDatagram>(int n, const TIdBytes& request)> answer) {
  // Copies of a std::function share this count through the pointer; a plain atomic couldn't be
  // copied with the lambda.
  auto count = std::make_shared<std::atomic<int>>(0);
  return [count, answer = std::move(answer)](const TIdBytes& request) { return answer((*count)++, request); };
}

FakeNtpServer::FakeNtpServer(FakeResponder responder, const std::string& address, std::uint16_t port)
    : FResponder(std::move(responder)), FAddress(address) {
  FSocket = BoundSocket(address, port);
  try {
    FOtherSocket = BoundSocket(address, 0);
  } catch (...) {
    // The destructor doesn't run when a constructor throws, so the first socket is closed here.
    CloseSocket(FSocket);
    throw;
  }
  FPort = LocalPort(FSocket);
  // Started last, because Serve uses both sockets at once.
  FThread = std::thread([this] { Serve(); });
}

FakeNtpServer::~FakeNtpServer() {
  FStop = true;
  // The sockets may close only after the join, since Serve still uses them; the join also waits
  // out the delays of replies in hand.
  FThread.join();
  CloseSocket(FSocket);
  CloseSocket(FOtherSocket);
}

std::vector<TIdBytes> FakeNtpServer::RequestLog() const {
  const std::lock_guard lock(FLogLock);
  return FLog;
}

// The count runs from the server's start, not from this call.
bool FakeNtpServer::WaitForSent(int count) const {
  const auto deadline = steady_clock::now() + seconds(1);
  while (FSent.load() < count) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

void FakeNtpServer::Serve() {
  while (!FStop) {
    // The 10 ms limit brings the loop back to FStop when no request comes.
    if (!WaitReadable(FSocket, 10)) continue;
    std::uint8_t received[65536];
    TFakePeer client;
    const long length = ReceiveFrom(FSocket, received, sizeof received, client);
    if (length < 0) continue;
    const auto arrived = steady_clock::now();
    const TIdBytes request(received, received + length);
    if (FKeepLog) {
      const std::lock_guard lock(FLogLock);
      FLog.push_back(request);
    }
    // Counted after logging, so with the log on, a test that sees n requests finds n entries.
    ++FRequests;
    if (request.size() < 48) continue;
    for (const FakeDatagram& datagram : FResponder(request)) {
      // Delays run from the arrival, not from the previous datagram: 0 and 2000 µs go out 2 ms
      // apart. The order stays that of the list.
      std::this_thread::sleep_until(arrived + datagram.Delay);
      SendTo(datagram.FromOtherPort ? FOtherSocket : FSocket, datagram.Bytes.data(), datagram.Bytes.size(), client);
      ++FSent;
    }
  }
}
