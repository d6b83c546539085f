#include <gtest/gtest.h>

#include <windows.h>

#include "RecordingSetter.h"
#include "TestSupport.h"
#include "Win32TestSupport.h"
#include "ui/win32/Application.h"
#include "ui/win32/Settings.h"

namespace {

// Each test starts with nothing kept of the user's settings (in the run's own prefix).
class TEmptySettingsForEachTest final : public testing::EmptyTestEventListener {
public:
  void OnTestStart(const testing::TestInfo&) override { RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  GiveEachTestAnEmptyStepLedger();
  UseTheTestsSetter();
  IdUseClockKeeperPlaces(NoClockKeepers);
  testing::UnitTest::GetInstance()->listeners().Append(new TEmptySettingsForEachTest);
  const TWin32Application application;
  StartUnexpectedModalGuard();
  return RUN_ALL_TESTS();
}
