#include <gtest/gtest.h>

#include <cstdlib>

#include "RecordingSetter.h"
#include "TestSupport.h"

int main(int argc, char** argv) {
#if !defined(_WIN32)
  // Tests run in UTC unless they choose a zone; the conversions read TZ afresh. Windows
  // takes its zone once, at the start: there the runner sets it.
  setenv("TZ", "UTC0", 1);
#endif
  testing::InitGoogleTest(&argc, argv);
  GiveEachTestAnEmptyStepLedger();
  UseTheTestsSetter();
  IdUseClockKeeperPlaces(NoClockKeepers);
  return RUN_ALL_TESTS();
}
