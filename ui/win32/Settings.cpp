/*
 * Reads and writes single named strings in the registry; a read keeps a missing value, which
 * yields a default result, apart from one that is there but can't be used, which yields a message.
 */
#include "ui/win32/Settings.h"

#include <windows.h>

#include <string>

#include "sntp/os/IdUtf16.h"

TKeptText TWin32SettingsStore::Read(const std::string& name) {
  const std::wstring value = Utf16(name);
  DWORD bytes = 0;
  LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, SettingsKey, value.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes);
  if (status == ERROR_FILE_NOT_FOUND) return {};
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  if (status == ERROR_SUCCESS) {
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    status = RegGetValueW(HKEY_CURRENT_USER, SettingsKey, value.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &bytes);
  }
  if (status == ERROR_UNSUPPORTED_TYPE)
    return {std::nullopt, "the kept " + name + " is no text (HKCU\\Software\\Quorvel)"};
  if (status != ERROR_SUCCESS)
    return {std::nullopt,
            "the kept " + name + " can't be read (HKCU\\Software\\Quorvel, error " + std::to_string(status) + ")"};
  // The byte count includes the terminating null: "abc" gives 8 bytes, 4 characters, cut to 3. A
  // count of 0 must not wrap around.
  text.resize(bytes / sizeof(wchar_t) > 0 ? bytes / sizeof(wchar_t) - 1 : 0);
  return {Utf8(text), {}};
}

void TWin32SettingsStore::Write(const std::string& name, const std::string& value) {
  const std::wstring text = Utf16(value);
  // The stored size counts the terminator: 8 bytes for "abc".
  RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, Utf16(name).c_str(), REG_SZ, text.c_str(),
                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

TSettingsStore& Win32UserSettings() {
  static TWin32SettingsStore store;
  return store;
}
