/*
 * Keeps the unasked clock changes as lines of text in a file under the user's state folder, and
 * sums those near a given instant. Adding one reads the whole ledger back, drops what lies a day
 * or more from the new change, and writes the rest to a second file that replaces the first. One
 * pointer, shared by the whole process, says which ledger is in use.
 */
#include "sntp/IdStepLedger.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "sntp/os/IdUserState.h"

namespace {

bool Counts(const TUnaskedChange& change, std::chrono::sys_seconds now) {
  // The gap is taken without its sign, and the bound is strict: 23:59:59 apart counts, exactly 24
  // hours doesn't.
  const auto apart = change.At > now ? change.At - now : now - change.At;
  return apart < UnaskedChangesKept;
}

class TFileLedger final : public TStepLedger {
public:
  std::vector<TUnaskedChange> Read() override {
    const std::optional<std::filesystem::path> file = File();
    if (!file) return {};
    std::ifstream in(*file);
    std::stringstream text;
    text << in.rdbuf();
    return ReadUnaskedChanges(text.str());
  }

  void Add(const TUnaskedChange& change) override {
    const std::optional<std::filesystem::path> file = File();
    if (!file) return;
    std::vector<TUnaskedChange> kept;
    // Age is measured from the new change's own time, not from a fresh reading of the clock.
    for (const TUnaskedChange& known : Read())
      if (Counts(known, change.At)) kept.push_back(known);
    kept.push_back(change);
    std::error_code error;
    // A failure here shows below: the stream can't open, and the flush test returns.
    std::filesystem::create_directories(file->parent_path(), error);
    // Written aside and moved over the old file, so that a run that ends halfway
    // leaves the last whole ledger.
    const std::filesystem::path aside = file->string() + ".new";
    {
      std::ofstream out(aside, std::ios::trunc);
      out << UnaskedChangesText(kept);
      if (!out.flush()) {
        out.close();
        std::filesystem::remove(aside, error);
        return;
      }
    }
    std::filesystem::rename(aside, *file, error);
  }

private:
  static std::optional<std::filesystem::path> File() {
    const std::optional<std::filesystem::path> folder = UserStateFolder();
    if (!folder) return std::nullopt;
    return *folder / "unasked-changes";
  }
};

TFileLedger userFile;
TStepLedger* currentLedger = &userFile;

}  // namespace

double UnaskedChangesSum(const std::vector<TUnaskedChange>& changes, std::chrono::sys_seconds now) {
  double sum = 0;
  // Signs are kept, so 600 s forward and 600 s back cancel to 0.
  for (const TUnaskedChange& change : changes)
    if (Counts(change, now)) sum += change.Change;
  return sum;
}

TStepLedger& StepLedger() { return *currentLedger; }

// The ledger is not owned: it must outlive its use here.
void SetStepLedger(TStepLedger* ledger) { currentLedger = ledger != nullptr ? ledger : &userFile; }

std::string UnaskedChangesText(const std::vector<TUnaskedChange>& changes) {
  std::string text;
  for (const TUnaskedChange& change : changes) {
    char line[64];
    std::snprintf(line, sizeof line, "%lld %.6f\n", static_cast<long long>(change.At.time_since_epoch().count()),
                  change.Change);
    text += line;
  }
  return text;
}

std::vector<TUnaskedChange> ReadUnaskedChanges(const std::string& text) {
  std::vector<TUnaskedChange> changes;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    long long at = 0;
    double change = 0;
    std::string rest;
    // A line must hold two numbers and nothing more: "1700000000 1.5 x" is left out for its third
    // word. An infinite change would swamp the sum.
    if (!(words >> at >> change) || (words >> rest) || !std::isfinite(change)) continue;
    changes.push_back({std::chrono::sys_seconds(std::chrono::seconds(at)), change});
  }
  return changes;
}
