#include <gtest/gtest.h>

#include "FakeNtpServer.h"
#include "LookupInterceptor.h"
#include "TestSupport.h"
#include "sntp/IdSNTP.h"

namespace {

// The request is stamped once the name is looked up, so a slow resolver counts as no
// network delay. Here the clock is the real one, the server runs 5 s ahead of it and
// each lookup takes 400 ms.
TEST(SyncTimeLookupTest, SlowLookupDoesNotMoveTheClock) {
  using namespace std::chrono_literals;
  LookupInterceptor::SetDelay(400ms);
  const FakeNtpServer server([](const TIdBytes& request) {
    const NtpTimestamp now = NtpNow(5s);
    return std::vector<FakeDatagram>{{NtpReply(request, now, now)}};
  });
  RecordingRealClock clock;
  TIdSNTP client;
  client.SetHost(SlowLookupHost);
  client.SetPort(server.Port());

  EXPECT_TRUE(client.SyncTime());
  LookupInterceptor::SetDelay(0ms);

  ASSERT_EQ(clock.Settings.size(), 1u);
  const auto error = clock.Settings[0].Given - (clock.Settings[0].At + 5s);
  // Half the lookup, 200 ms, if it counted as delay; the millisecond cuts and loopback
  // stay far below the bound.
  EXPECT_LT(std::chrono::abs(error), 50ms);
}

}  // namespace
