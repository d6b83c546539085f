/*
 * Asks the service manager and the registry how Windows' own time service stands, and gathers the
 * answers into one TClockKeeperFacts. SysClockKeeperFacts copies the places to look under a lock,
 * then makes its queries without it, so a change of places counts from the next call. A query that
 * fails gives false or nothing rather than an error, and the caller fills in a default.
 */
#include "sntp/os/IdClockKeepers.h"

#include <windows.h>

#include <mutex>

#include "sntp/os/IdUtf16.h"

namespace {

std::mutex placesLock;
TClockKeeperPlaces places;

TClockKeeperPlaces Places() {
  const std::lock_guard guard(placesLock);
  TClockKeeperPlaces chosen = places;
  // Each empty field falls back by itself: places that name just a service still read the usual
  // key.
  if (chosen.TimeService.empty()) chosen.TimeService = "W32Time";
  if (chosen.TimeServiceKey.empty()) chosen.TimeServiceKey = "SYSTEM\\CurrentControlSet\\Services\\W32Time";
  return chosen;
}

bool ServiceRuns(const std::string& name) {
  const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (manager == nullptr) return false;
  const SC_HANDLE service = OpenServiceW(manager, Utf16(name).c_str(), SERVICE_QUERY_STATUS);
  SERVICE_STATUS status{};
  // A service that is starting or paused counts as running.
  const bool runs = service != nullptr && QueryServiceStatus(service, &status) &&
                    status.dwCurrentState != SERVICE_STOPPED && status.dwCurrentState != SERVICE_STOP_PENDING;
  if (service != nullptr) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return runs;
}

std::optional<std::wstring> TextValue(const std::wstring& key, const wchar_t* name) {
  // Room for 63 characters and the terminator; a longer value fails the call and reads as absent.
  wchar_t text[64];
  DWORD size = sizeof text;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(text);
}

std::optional<DWORD> NumberValue(const std::wstring& key, const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

bool KeyExists(const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

}  // namespace

TClockKeeperFacts SysClockKeeperFacts() {
  const TClockKeeperPlaces chosen = Places();
  const std::wstring key = Utf16(chosen.TimeServiceKey);
  TClockKeeperFacts facts;
  facts.WindowsTimeRunning = ServiceRuns(chosen.TimeService);
  facts.WindowsTimeType = Utf8(TextValue(key + L"\\Parameters", L"Type").value_or(L""));
  // Windows has it on where the setting is absent, once the service has its configuration.
  const std::wstring config = key + L"\\Config";
  // 0 gives false and any other number true; without a readable number, whether the Config key
  // exists decides.
  facts.SecureTimeSeeding = NumberValue(config, L"UtilizeSslTimeData").value_or(KeyExists(config) ? 1 : 0) != 0;
  return facts;
}

void IdUseClockKeeperPlaces(const TClockKeeperPlaces& chosen) {
  const std::lock_guard guard(placesLock);
  places = chosen;
}
