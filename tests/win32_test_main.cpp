#include <gtest/gtest.h>

#include "TestSupport.h"
#include "Win32TestSupport.h"
#include "ui/win32/Application.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  GiveEachTestAnEmptyStepLedger();
  const TWin32Application application;
  StartUnexpectedModalGuard();
  return RUN_ALL_TESTS();
}
