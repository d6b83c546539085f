#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FakeNtpServer.h"
#include "LinuxTestSupport.h"
#include "SntpProbe.h"
#include "TestSupport.h"
#include "sntp/IdException.h"
#include "sntp/IdLocalClock.h"
#include "sntp/IdServerGroup.h"
#include "sntp/os/IdSysTime.h"
#include "sntp/IdTimeZone.h"

namespace {

using Id = TTimeZoneId;

struct SystemZoneCase {
  const char* Tz;
  Id ExpectedId;
  int OffsetMinutes;
};

class SystemZoneTest : public testing::TestWithParam<SystemZoneCase> {};

TEST_P(SystemZoneTest, ReadsTheOffsetInForceFromTheSystem) {
  const SystemZoneCase& c = GetParam();
  const ScopedTimeZone zone(c.Tz);
  TTimeZoneInformation info;
  EXPECT_EQ(SysGetTimeZoneInformation(SysReadClock(), info), c.ExpectedId);
  EXPECT_EQ(OffsetFromUTC(), c.OffsetMinutes / 1440.0);
  EXPECT_EQ(TimeZoneBias(), -c.OffsetMinutes / 1440.0);
}

// POSIX TZ strings count hours west of UTC as positive, so XXX-8 lies east at 480 and XXX+5:30
// west at -330.
INSTANTIATE_TEST_SUITE_P(
    Zones, SystemZoneTest,
    testing::Values(SystemZoneCase{"UTC0", Id::Standard, 0}, SystemZoneCase{"XXX-8", Id::Standard, 480},
                    SystemZoneCase{"XXX+5:30", Id::Standard, -330},
                    // Daylight saving the whole year round: five hours west, one hour ahead.
                    SystemZoneCase{"AAA5BBB,J1/0,J365/25", Id::Daylight, -240}));

// A change of zone between two conversions of one run (the user moved the computer's
// zone, a test chose another) is in force at the next conversion, and so is the change
// back.
TEST(SystemZoneChangeTest, ZoneChangedBetweenTwoConversionsIsInForceAtTheNext) {
  const TUtcTime noon = UtcAt(2026, 1, 15, 12, 0, 0, 0);
  const ScopedTimeZone berlin("Europe/Berlin");
  EXPECT_EQ(SysLocalTime(noon).wHour, 13);
  {
    const ScopedTimeZone newYork("America/New_York");
    EXPECT_EQ(SysLocalTime(noon).wHour, 7);
    TTimeZoneInformation info;
    SysGetTimeZoneInformation(noon, info);
    EXPECT_EQ(info.Bias, 300);
  }
  EXPECT_EQ(SysLocalTime(noon).wHour, 13);
}

// The system's zone replaced while the program runs (`timedatectl set-timezone` points
// /etc/localtime at another zone's file): the next conversion is in the new zone. The
// zone files are mounted over /etc/localtime in a mount namespace of the test's own
// (ctest's localtime_change runs the test program under `unshare -m`).
// The zone's file replaced (a change of the system's zone) is read at the next sync; the
// conversions between two syncs don't look at the file, which cost each of them a
// system call.
TEST(LocaltimeChangeTest, ReplacedLocaltimeIsReadAtTheNextSync) {
  if (std::getenv("QUORVEL_OWN_MOUNT_NAMESPACE") == nullptr)
    GTEST_SKIP() << "mounts over /etc/localtime: runs only in a mount namespace of its own (ctest's localtime_change)";
  const char* previous = std::getenv("TZ");
  const std::string kept = previous != nullptr ? previous : "";
  unsetenv("TZ");
  const TUtcTime noon = UtcAt(2026, 1, 15, 12, 0, 0, 0);
  const FakeNtpServer server([](const TIdBytes&) { return std::vector<FakeDatagram>{}; });
  SntpProbe client(server, 50);
  TServerGroup group;
  const auto sync = [&] { group.Sync(client.Host(), client, TSyncTrigger::Automatic, NoQuestion); };
  ASSERT_EQ(std::system("mount --bind /usr/share/zoneinfo/Europe/Berlin /etc/localtime"), 0);
  sync();
  EXPECT_EQ(SysLocalTime(noon).wHour, 13);
  ASSERT_EQ(std::system("mount --bind /usr/share/zoneinfo/America/New_York /etc/localtime"), 0);
  EXPECT_EQ(SysLocalTime(noon).wHour, 13) << "the file was looked at by a conversion";
  sync();
  EXPECT_EQ(SysLocalTime(noon).wHour, 7);
  if (previous != nullptr) setenv("TZ", kept.c_str(), 1);
}

struct InstantZoneCase {
  const char* Tz;
  TUtcTime Now;
  int OffsetMinutes;
};

class ZoneAtTheClocksNowTest : public testing::TestWithParam<InstantZoneCase> {};

// "Now" for the zone is the local clock's, so a test clock placed on either side of
// a change reads that side's offset.
TEST_P(ZoneAtTheClocksNowTest, ReadsTheOffsetInForceAtThatInstant) {
  const InstantZoneCase& c = GetParam();
  const ScopedTimeZone zone(c.Tz);
  const FakeClock clock({c.Now});
  EXPECT_EQ(OffsetFromUTC(), c.OffsetMinutes / 1440.0);
}

// The last two pairs straddle a change: Berlin drops from 120 to 60 at 01:00 UTC, Lord Howe by
// only half an hour, from 660 to 630.
INSTANTIATE_TEST_SUITE_P(
    Instants, ZoneAtTheClocksNowTest,
    testing::Values(InstantZoneCase{"Europe/Berlin", UtcAt(2026, 1, 15, 12, 0, 0, 0), 60},
                    InstantZoneCase{"Europe/Berlin", UtcAt(2026, 7, 15, 12, 0, 0, 0), 120},
                    InstantZoneCase{"Europe/Berlin", UtcAt(2026, 10, 25, 0, 59, 59, 999), 120},
                    InstantZoneCase{"Europe/Berlin", UtcAt(2026, 10, 25, 1, 0, 0, 0), 60},
                    InstantZoneCase{"Australia/Lord_Howe", UtcAt(2026, 4, 4, 14, 59, 59, 999), 660},
                    InstantZoneCase{"Australia/Lord_Howe", UtcAt(2026, 4, 4, 15, 0, 0, 0), 630}));

// 24:30 west is 1470 minutes, past the 1439 that can still be encoded.
TEST(SystemZoneTest, AZoneADayOrMoreFromUtcCannotBeEncoded) {
  const ScopedTimeZone zone("XXX+24:30");
  EXPECT_THROW(OffsetFromUTC(), EConvertError);
}

}  // namespace
