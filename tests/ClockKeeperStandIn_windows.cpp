#include "ClockKeeperStandIn.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "TestSupport.h"

const char* const ClockKeeperStandIn::Words =
    "Secure Time Seeding also keeps this clock: a time set here may be undone by it";

namespace {

constexpr wchar_t StandInKey[] = L"SOFTWARE\\QuorvelTest\\W32Time";

}  // namespace

ClockKeeperStandIn::ClockKeeperStandIn() : FPlace("SOFTWARE\\QuorvelTest\\W32Time") {
  HKEY config = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(StandInKey) + L"\\Config").c_str(), 0, nullptr, 0,
                            KEY_WRITE, nullptr, &config, nullptr),
            ERROR_SUCCESS);
  const DWORD on = 1;
  EXPECT_EQ(RegSetValueExW(config, L"UtilizeSslTimeData", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on),
            ERROR_SUCCESS);
  RegCloseKey(config);
  TClockKeeperPlaces places = NoClockKeepers;
  places.TimeServiceKey = FPlace;
  IdUseClockKeeperPlaces(places);
}

ClockKeeperStandIn::~ClockKeeperStandIn() {
  IdUseClockKeeperPlaces(NoClockKeepers);
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QuorvelTest");
}
