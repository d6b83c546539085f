#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/SyncRecord.h"

namespace {

using namespace std::chrono_literals;

// A line that repeats the last one written is held back for a minute, then written
// with how often it came; another line is written at once.
TEST(SyncRecordDamperTest, WritesARepeatedLineAtMostOnceAMinuteWithItsCount) {
  TSyncRecordDamper damper;
  const TSyncRecordDamper::TClock::time_point start;
  const std::string fail = "host (127.0.0.1): no reply within the time-out";

  EXPECT_EQ(damper.Take(fail, start), fail);
  EXPECT_EQ(damper.Take(fail, start + 5s), std::nullopt);
  EXPECT_EQ(damper.Take(fail, start + 59s), std::nullopt);
  EXPECT_EQ(damper.Take(fail, start + 61s), fail + " (3 times since last written)");
  EXPECT_EQ(damper.Take(fail, start + 62s), std::nullopt);
  EXPECT_EQ(damper.Take("host (127.0.0.1): clock set", start + 63s), "host (127.0.0.1): clock set");
  EXPECT_EQ(damper.Take(fail, start + 64s), fail);
}

// The program's record: a line on standard error (and one in the system log).
TEST(SystemRecordTest, WritesTheLineOnStandardErrorAfterTheProgramsName) {
  testing::internal::CaptureStderr();
  SystemRecord().Write(TLogLevel::Info, "host (127.0.0.1): no reply within the time-out");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "quorvel: host (127.0.0.1): no reply within the time-out\n");
}

}  // namespace
