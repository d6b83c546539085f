#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeNtpServer.h"
#include "TestSupport.h"
#include "sntp/IdAntiFreeze.h"
#include "sntp/IdSNTP.h"

namespace {

using namespace std::chrono_literals;

// The window's first turn during the wait blocks for 1.2 s (the About window opened
// then), and the reply arrives in the middle of it, 300 ms after the request (150 ms
// each way), from a server whose clock runs 5 s ahead of the real one. The real clock is read and its
// setting recorded.
TEST(LateReplyTest, ReplyThatWaitsOutABlockedTurnOfTheWindow) {
  TIdAntiFreeze antiFreeze;
  bool blocked = false;
  antiFreeze.SetProcessMessages([&blocked] {
    if (blocked) return;
    blocked = true;
    std::this_thread::sleep_for(1200ms);
  });
  const FakeNtpServer server([](const TIdBytes& request) {
    std::this_thread::sleep_for(150ms);  // the request's way in
    const NtpTimestamp now = NtpNow(5s);
    // Sent 300 ms after the request came in: 150 ms for the way back.
    return std::vector<FakeDatagram>{{NtpReply(request, now, now), 300ms}};
  });
  RecordingRealClock clock;
  TIdSNTP client;
  client.SetHost("127.0.0.1");
  client.SetPort(server.Port());

  const bool set = client.SyncTime();

  ASSERT_TRUE(blocked);
#if defined(_WIN32)
  // Windows doesn't tell when the reply arrived, so a reply that may have waited
  // gives no time, and the clock is left alone.
  EXPECT_FALSE(set);
  EXPECT_TRUE(clock.Settings.empty());
#else
  // The kernel tells when it arrived: the clock gets the server's time at the moment
  // it is set. Taking the reply's arrival to be when it was read misses by about 0.6 s.
  EXPECT_TRUE(set);
  ASSERT_EQ(clock.Settings.size(), 1u);
  const auto error = clock.Settings[0].Given - (clock.Settings[0].AsOf() + 5s);
  EXPECT_LT(std::chrono::abs(error), 50ms);
#endif
}

}  // namespace
