#pragma once
// What the window keeps of one user's between runs: the servers typed, the interval and
// whether the automatic sync is on. Read at the start, each written as it changes; where
// they are kept is each toolkit's (QSettings under $XDG_CONFIG_HOME on Linux,
// HKCU\Software\Quorvel on Windows). A value that can't be read, or that is out of
// range, gives the design's value instead, and the record says so.

#include <optional>
#include <string>
#include <vector>

// What is kept under a name.
struct TKeptText {
  std::optional<std::string> Text;  // nothing where none is kept
  std::string Damage;               // why what is kept can't be read, in words; empty where it can
};

// Where the settings are kept: texts by name.
class TSettingsStore {
public:
  virtual ~TSettingsStore() = default;
  virtual TKeptText Read(const std::string& name) = 0;
  virtual void Write(const std::string& name, const std::string& value) = 0;
};

struct TKeptSettings {
  // The servers kept; the default ones where none were, or the field was left empty.
  std::string Servers;
  std::string Interval;  // decimal milliseconds, as the field takes them
  bool Automatic = false;
  // What could not be read, each in words for the record, with the value used instead.
  std::vector<std::string> Unreadable;
};

TKeptSettings ReadKeptSettings(TSettingsStore& store);

void KeepServers(TSettingsStore& store, const std::string& text);
// Keeps a text that is an interval the field can hold; any other is left unkept.
void KeepInterval(TSettingsStore& store, const std::string& text);
void KeepAutomatic(TSettingsStore& store, bool automatic);

// The server field's tooltip while it is empty: what it holds at the next start.
std::string EmptyServerFieldHint();
