#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Tests run in UTC unless they choose a zone; the conversions read TZ afresh.
  setenv("TZ", "UTC0", 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
