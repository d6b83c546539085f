/*
 * Reads three texts from the store a toolkit supplies, checks each on its own, and writes each
 * back under the same name. Reading starts from the design's values and replaces one only with a
 * text that passes its check, so a damaged value leaves the other two as kept. Each refusal adds a
 * line to Unreadable; a value that was never kept adds none.
 */
#include "ui/KeptSettings.h"

#include <algorithm>

#include "sntp/IdServerList.h"
#include "ui/Interval.h"
#include "ui/Unit1Design.h"

namespace {

constexpr char ServersName[] = "servers";
constexpr char IntervalName[] = "interval";
constexpr char AutomaticName[] = "automatic";

// The longest server text kept: a list names at most 16 servers, and a longer text is
// no setting but damage.
constexpr std::size_t MostServerText = 4096;

// Digits alone, as the field takes them, within what the timer takes.
bool IsInterval(const std::string& text) {
  // The digit test turns away the sign TryStrToInt would accept, as in "+5"; TryStrToInt then
  // turns away digits past 2147483647, such as "3000000000".
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         TryStrToInt(text).has_value();
}

// Cut so that a damaged text can't swamp the message: of 70 characters the first 64 are shown,
// then "..." inside the quotes.
std::string Quoted(const std::string& text) { return "'" + text.substr(0, 64) + (text.size() > 64 ? "...'" : "'"); }

}  // namespace

TKeptSettings ReadKeptSettings(TSettingsStore& store) {
  TKeptSettings kept{Form1Design::DefaultServer, Form1Design::Edit2Text, false, {}};
  // The text kept under `name`, where it can be read; the reason it can't, with what
  // is used instead, where it can't.
  const auto read = [&](const char* name, const std::string& instead) -> std::optional<std::string> {
    const TKeptText text = store.Read(name);
    if (!text.Damage.empty()) kept.Unreadable.push_back(text.Damage + ": " + instead);
    // Nothing comes back both for a damaged text and for one never kept; only the damaged one has
    // been reported by now. A text that arrives together with a Damage is dropped.
    return text.Damage.empty() ? text.Text : std::nullopt;
  };
  const std::string defaultServers = "the default servers are used";
  const std::string designInterval = std::string(Form1Design::Edit2Text) + " ms is used";
  const std::string off = "the automatic sync is off";
  if (const std::optional<std::string> servers = read(ServersName, defaultServers)) {
    // An empty text is neither used nor reported: Servers stays at the default list set above.
    if (servers->size() > MostServerText)
      kept.Unreadable.push_back("the kept servers are " + std::to_string(servers->size()) +
                                " characters long, no list of servers: " + defaultServers);
    else if (!servers->empty())
      kept.Servers = *servers;
  }
  if (const std::optional<std::string> interval = read(IntervalName, designInterval)) {
    if (IsInterval(*interval))
      kept.Interval = *interval;
    else
      kept.Unreadable.push_back("the kept interval, " + Quoted(*interval) +
                                ", is no number of milliseconds: " + designInterval);
  }
  if (const std::optional<std::string> automatic = read(AutomaticName, off)) {
    // The match is exact: "True" or "1" is reported and the automatic sync stays off.
    if (*automatic == "true" || *automatic == "false")
      kept.Automatic = *automatic == "true";
    else
      kept.Unreadable.push_back("the kept automatic sync, " + Quoted(*automatic) +
                                ", is neither true nor false: " + off);
  }
  return kept;
}

void KeepServers(TSettingsStore& store, const std::string& text) { store.Write(ServersName, text); }

void KeepInterval(TSettingsStore& store, const std::string& text) {
  if (IsInterval(text)) store.Write(IntervalName, text);
}

void KeepAutomatic(TSettingsStore& store, bool automatic) { store.Write(AutomaticName, automatic ? "true" : "false"); }

std::string EmptyServerFieldHint() {
  std::string hint = "Left empty, the field holds the default servers again at the next start:";
  for (const std::string& server : ServerList(Form1Design::DefaultServer)) hint += "\n" + server;
  return hint;
}
