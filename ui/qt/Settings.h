#pragma once
// The user's settings of this program through QSettings: an INI file under
// $XDG_CONFIG_HOME (~/.config/Quorvel/quorvel.conf). Needs no application object, so
// a sync without a window reads it too.

#include "ui/KeptSettings.h"

class TQtSettingsStore final : public TSettingsStore {
public:
  TKeptText Read(const std::string& name) override;
  void Write(const std::string& name, const std::string& value) override;
};

// The program's.
TSettingsStore& QtUserSettings();
