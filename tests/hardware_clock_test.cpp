#include <gtest/gtest.h>

#include <sys/timex.h>

#include <chrono>
#include <string>
#include <vector>

#include "ClockSetInterceptor.h"
#include "FakeNtpServer.h"
#include "SntpProbe.h"
#include "TestSupport.h"
#include "sntp/IdServerGroup.h"

namespace {

using namespace std::chrono_literals;

const TUtcTime LocalNow = UtcAt(2020, 7, 19, 12, 0, 0, 0);
const NtpTimestamp SameTime = NtpAt(2020, 7, 19, 12, 0, 0, 0);
const NtpTimestamp FiveSecondsAhead = NtpAt(2020, 7, 19, 12, 0, 5, 0);

struct HardwareClockCase {
  const char* Name;
  NtpTimestamp ServerTime;
  std::uint8_t Leap;
  bool ClockRefuses;
  int ClockCalls;
  int StatusCalls;
  const char* Reason;
  friend void PrintTo(const HardwareClockCase& c, std::ostream* os) { *os << c.Name; }
};

class HardwareClockTest : public testing::TestWithParam<HardwareClockCase> {
protected:
  void SetUp() override { ClockSetInterceptor::Reset(); }
  void TearDown() override { ClockSetInterceptor::Reset(); }
};

// The whole sync down to the kernel's calls, which this program records: the kernel is
// told the clock is synchronised, with the exchange's error bound, after a clock change
// it accepted and at no other time. The second exchange's reply arrives 40 ms after its
// request went out, so the bound is half of that and a millisecond.
TEST_P(HardwareClockTest, KernelIsToldTheClockIsSynchronisedOnlyAfterItWasSet) {
  const HardwareClockCase& c = GetParam();
  FakeClock clock({LocalNow, LocalNow, LocalNow, LocalNow, LocalNow + 40ms});
  clock.WriteThroughTheSystem = true;
  ClockSetInterceptor::Refuse(c.ClockRefuses);
  const FakeNtpServer server([&c](const TIdBytes& request) {
    return std::vector<FakeDatagram>{{NtpReply(request, c.ServerTime, c.ServerTime, 1, c.Leap)}};
  });
  SntpProbe client(server);
  TServerGroup group;

  const TSyncReport report = group.Sync(client.Host(), client, TSyncTrigger::User, NoQuestion);

  EXPECT_EQ(report.Reason, c.Reason);
  EXPECT_EQ(static_cast<int>(ClockSetInterceptor::Calls().size()), c.ClockCalls);
  const auto statusCalls = ClockSetInterceptor::StatusCalls();
  ASSERT_EQ(static_cast<int>(statusCalls.size()), c.StatusCalls);
  if (statusCalls.empty()) return;
  const timex& told = statusCalls[0].Value;
  EXPECT_EQ(told.modes, ADJ_STATUS | ADJ_MAXERROR | ADJ_ESTERROR);
  // Synchronised; the rest of the status as it was.
  EXPECT_EQ(told.status, STA_PLL);
  EXPECT_EQ(told.maxerror, 21000);
  EXPECT_EQ(told.esterror, 21000);
}

INSTANTIATE_TEST_SUITE_P(
    Syncs, HardwareClockTest,
    testing::Values(
        HardwareClockCase{"clockSet", FiveSecondsAhead, 0, false, 1, 1, "clock set, hardware clock follows"},
        HardwareClockCase{"clockRefused", FiveSecondsAhead, 0, true, 1, 0,
                          "not allowed to set the clock (only root and members of the group quorvel may)"},
        HardwareClockCase{"replyNotUsable", FiveSecondsAhead, 3, false, 0, 0,
                          "reply not usable: server's clock not synchronised (leap indicator 3)"},
        HardwareClockCase{"noNeed", SameTime, 0, false, 0, 0, "no need, the clocks agree to the millisecond"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct BoundCase {
  const char* Name;
  std::optional<std::chrono::microseconds> ErrorBound;
  const char* HardwareClock;
  std::size_t StatusCalls;
};

class HardwareClockBoundTest : public testing::TestWithParam<BoundCase> {
protected:
  void SetUp() override { ClockSetInterceptor::Reset(); }
  void TearDown() override { ClockSetInterceptor::Reset(); }
};

// A time whose error isn't known, or may be a second or more, is set but not kept
// for the next start; the record says why.
TEST_P(HardwareClockBoundTest, OnlyATimeKnownToBetterThanASecondIsHandedOn) {
  const TClockSetting setting = SysSetClock(UtcAt(2030, 1, 2, 3, 4, 5, 678), GetParam().ErrorBound);
  EXPECT_TRUE(setting.Set);
  EXPECT_EQ(setting.HardwareClock, GetParam().HardwareClock);
  EXPECT_EQ(ClockSetInterceptor::StatusCalls().size(), GetParam().StatusCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, HardwareClockBoundTest,
    testing::Values(BoundCase{"underASecond", 999999us, "hardware clock follows", 1},
                    BoundCase{"aSecond", 1s, "hardware clock not told: the time may be a second or more off", 0},
                    BoundCase{"unknown", std::nullopt, "hardware clock not told: the time's error isn't known", 0}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
