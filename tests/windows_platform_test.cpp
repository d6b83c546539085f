#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "WindowsClockInterceptor.h"
#include "messages.h"
#include "sntp/IdLocalClock.h"
#include "sntp/os/IdLibrarySearch.h"
#include "sntp/os/IdSysTime.h"
#include "sntp/IdTimeZone.h"

namespace {

using WindowsClockInterceptor::SystemTimePrivilegeEnabled;

// A library left in the working folder under a name the program asks for is not
// loaded once the program has limited the search, as it does first thing: so a
// delay-load whose hook gives nothing can't fall back to it.
TEST(LibrarySearchTest, LibraryInTheWorkingFolderIsNotLoadedByName) {
  std::wstring program(MAX_PATH, L'\0');
  program.resize(GetModuleFileNameW(nullptr, program.data(), MAX_PATH));
  const std::wstring folder = program.substr(0, program.find_last_of(L'\\'));
  wchar_t temporary[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, temporary), 0u);
  const std::wstring working = std::wstring(temporary) + L"quorvel-search-" + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(working.c_str(), nullptr));
  const std::wstring planted = working + L"\\quorvel-planted.dll";
  ASSERT_TRUE(CopyFileW((folder + L"\\quorvel-tls.dll").c_str(), planted.c_str(), TRUE));
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  SetCurrentDirectoryW(working.c_str());

  EXPECT_TRUE(IdSearchSystemFolderAlone());
  const HMODULE loaded = LoadLibraryW(L"quorvel-planted.dll");

  EXPECT_EQ(loaded, nullptr);
  if (loaded != nullptr) FreeLibrary(loaded);
  SetCurrentDirectoryW(before);
  DeleteFileW(planted.c_str());
  RemoveDirectoryW(working.c_str());
}

// The real clock path, through the setter's pipe, down to SetSystemTime, which this
// program records instead: the UTC instant of the step from now, with the privilege
// enabled for the call alone.
TEST(WindowsClockTest, StepsThroughTheSetterWithThePrivilegeEnabledOnlyDuringTheCall) {
  WindowsClockInterceptor::Reset();
  ASSERT_FALSE(SystemTimePrivilegeEnabled());
  const TUtcTime target = UtcAt(2030, 1, 2, 3, 4, 5, 678);

  const TClockSetting setting = LocalClock().Write(target, std::chrono::microseconds(1500), std::nullopt);
  EXPECT_TRUE(setting.Set) << setting.Refusal;
  // SetSystemTime writes the hardware clock itself.
  EXPECT_EQ(setting.HardwareClock, "hardware clock follows");

  const auto calls = WindowsClockInterceptor::Calls();
  ASSERT_EQ(calls.size(), 1u);
  const SYSTEMTIME& set = calls[0].Value;
  EXPECT_FALSE(calls[0].Local);
  // To the second: the step was measured from now before the setter read its clock.
  EXPECT_EQ((std::vector<int>{set.wYear, set.wMonth, set.wDay, set.wHour, set.wMinute}),
            (std::vector<int>{2030, 1, 2, 3, 4}));
  EXPECT_LE(std::abs(set.wSecond * 1000 + set.wMilliseconds - 5678), 1000);
  EXPECT_TRUE(calls[0].PrivilegeEnabled);
  EXPECT_FALSE(SystemTimePrivilegeEnabled());
}

// Local minus UTC at an instant, in minutes, as the conversions read it.
int OffsetMinutesAt(TUtcTime at) {
  const FakeClock clock({at});
  return static_cast<int>(OffsetFromUTC() * 1440 + (OffsetFromUTC() < 0 ? -0.5 : 0.5));
}

// The zone is the one the process started with: make test-windows runs this program
// once for each of several zones, and names that zone's offsets in January and July.
TEST(WindowsZoneTest, ReadsTheOffsetInForceAtTheInstantAsked) {
  const char* expected = std::getenv("QUORVEL_ZONE_OFFSETS");
  if (expected == nullptr) GTEST_SKIP() << "make test-windows names the zone's offsets in QUORVEL_ZONE_OFFSETS";
  int january = 0;
  int july = 0;
  ASSERT_EQ(std::sscanf(expected, "%d:%d", &january, &july), 2);
  const TUtcTime winter = UtcAt(2026, 1, 15, 12, 0, 0, 0);
  const TUtcTime summer = UtcAt(2026, 7, 15, 12, 0, 0, 0);

  EXPECT_EQ(OffsetMinutesAt(winter), january);
  EXPECT_EQ(OffsetMinutesAt(summer), july);
  // The local wall clock at those instants agrees.
  EXPECT_EQ(SysLocalTime(winter).wHour * 60 + SysLocalTime(winter).wMinute, (12 * 60 + january + 1440) % 1440);
  EXPECT_EQ(SysLocalTime(summer).wHour * 60 + SysLocalTime(summer).wMinute, (12 * 60 + july + 1440) % 1440);
}

std::wstring VersionString(const std::vector<char>& record, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
  if (!VerQueryValueW(record.data(), path.c_str(), &value, &length) || length == 0) return {};
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

// This program carries the program's resources; its version record reads back.
TEST(WindowsResourceTest, VersionRecordReadsBack) {
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  ASSERT_GT(size, 0u);
  std::vector<char> record(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, record.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ((std::vector<int>{HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                              HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)}),
            (std::vector<int>{13, 8, 0, 0}));
  EXPECT_EQ((std::vector<int>{HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
                              HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS)}),
            (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(VersionString(record, L"ProductName"), L"Quorvel");
  EXPECT_EQ(VersionString(record, L"FileDescription"), L"Quorvel");
  EXPECT_EQ(VersionString(record, L"FileVersion"), L"13.8.0.0");
  EXPECT_EQ(VersionString(record, L"ProductVersion"), L"1.0.0.0");
  EXPECT_NE(FindResourceW(nullptr, L"MAINICON", reinterpret_cast<LPCWSTR>(RT_GROUP_ICON)), nullptr);
}

// The test programs carry the program's manifest but for the elevation, so that they
// run for an account without administrator rights: common controls 6, per-monitor
// density (version 2 where Windows has it).
TEST(WindowsResourceTest, TestManifestRunsAsInvokerWithTheProgramsOtherSettings) {
  const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_MANIFEST));
  ASSERT_NE(found, nullptr);
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
  const std::string manifest(bytes, SizeofResource(nullptr, found));
  for (const char* setting : {"level=\"asInvoker\"", ">True/PM</dpiAware>", ">PerMonitorV2, PerMonitor</dpiAwareness>",
                              "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""})
    EXPECT_NE(manifest.find(setting), std::string::npos) << setting;
  EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
}

}  // namespace

namespace {

// The Event Viewer shows an event of the source Quorvel through the program's message
// table: the record's line, whatever it holds.
TEST(WindowsResourceTest, MessageTableShowsTheRecordLineAsTheEventsText) {
  const std::wstring line = L"time.example.org (192.0.2.1): stratum 2, offset +5.002 s: clock set, 100% sure";
  DWORD_PTR inserts[] = {reinterpret_cast<DWORD_PTR>(line.c_str())};
  wchar_t text[512] = {};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                      GetModuleHandleW(nullptr), QUORVEL_SYNC_RECORD, 0x409, text, 512,
                                      reinterpret_cast<va_list*>(inserts));
  ASSERT_GT(length, 0u) << GetLastError();
  EXPECT_EQ(std::wstring(text), line + L"\r\n");
}

}  // namespace
