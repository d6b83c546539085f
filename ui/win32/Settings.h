#pragma once
// The user's settings of this program in the registry, under HKCU\Software\Quorvel,
// each a REG_SZ value.

#include "ui/KeptSettings.h"

class TWin32SettingsStore final : public TSettingsStore {
public:
  TKeptText Read(const std::string& name) override;
  void Write(const std::string& name, const std::string& value) override;
};

// The program's.
TSettingsStore& Win32UserSettings();

// Where the settings are kept, below HKEY_CURRENT_USER.
inline constexpr wchar_t SettingsKey[] = L"Software\\Quorvel";
