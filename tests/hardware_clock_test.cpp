#include <gtest/gtest.h>

#include <sys/timex.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "RecordingSetter.h"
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

class HardwareClockTest : public testing::TestWithParam<HardwareClockCase> {};

// The whole sync down to the kernel's calls, which the tests' setter records: the kernel is
// told the clock is synchronised, with the exchange's error bound, after a clock change
// it accepted and at no other time. The second exchange's reply arrives 40 ms after its
// request went out, so the bound is half of that and a millisecond.
TEST_P(HardwareClockTest, KernelIsToldTheClockIsSynchronisedOnlyAfterItWasSet) {
  const HardwareClockCase& c = GetParam();
  FakeClock clock({LocalNow, LocalNow, LocalNow, LocalNow, LocalNow + 40ms});
  clock.WriteThroughTheSystem = true;
  RecordingSetter setter;
  setter.Refuse(c.ClockRefuses);
  const FakeNtpServer server([&c](const TIdBytes& request) {
    return std::vector<FakeDatagram>{{NtpReply(request, c.ServerTime, c.ServerTime, 1, c.Leap)}};
  });
  SntpProbe client(server);
  TServerGroup group;

  const TSyncReport report = group.Sync(client.Host(), client, TSyncTrigger::User, NoQuestion);

  EXPECT_EQ(report.Reason, std::regex_replace(c.Reason, std::regex("SETTER"), TheTestsSetter()));
  EXPECT_EQ(static_cast<int>(setter.Steps().size()), c.ClockCalls);
  const auto statusCalls = setter.StatusCalls();
  ASSERT_EQ(static_cast<int>(statusCalls.size()), c.StatusCalls);
  if (statusCalls.empty()) return;
  const RecordingSetter::Status& told = statusCalls[0];
  EXPECT_EQ(told.Modes, ADJ_STATUS | ADJ_MAXERROR | ADJ_ESTERROR);
  // Synchronised; the rest of the status as it was.
  EXPECT_EQ(told.Value, STA_PLL);
  EXPECT_EQ(told.MaxError, 21000);
  EXPECT_EQ(told.EstError, 21000);
}

INSTANTIATE_TEST_SUITE_P(
    Syncs, HardwareClockTest,
    testing::Values(
        HardwareClockCase{"clockSet", FiveSecondsAhead, 0, false, 1, 1, "clock set, hardware clock follows"},
        HardwareClockCase{"clockRefused", FiveSecondsAhead, 0, true, 1, 0,
                          "clock not set: the clock setter SETTER refused: it lacks the right to set the clock "
                          "(CAP_SYS_TIME)"},
        HardwareClockCase{"replyNotUsable", FiveSecondsAhead, 3, false, 0, 0,
                          "reply not usable: server's clock not synchronised (leap indicator 3)"},
        HardwareClockCase{"noNeed", SameTime, 0, false, 0, 0, "no need, the clocks agree to the millisecond"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
