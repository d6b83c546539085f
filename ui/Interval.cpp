/*
 * Parses the interval's text and steps its number for the arrows. Both rest on TryStrToInt, which
 * reports bad text as nothing: StrToInt turns that into an EConvertError, whereas the arrows fall
 * back on the position they remember.
 */
#include "ui/Interval.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "sntp/IdException.h"

namespace {

constexpr char32_t Backspace = 8;
constexpr char32_t Enter = 13;

}  // namespace

bool IntervalKeyAllowed(char32_t key) { return key == Backspace || key == Enter || (key >= U'0' && key <= U'9'); }

std::optional<int> TryStrToInt(std::string_view text) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  // The negative side reaches one further, so -2147483648 parses while 2147483648 is refused.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after every digit, so the 64-bit value can't overflow however long the text is.
    if (value > limit) return std::nullopt;
  }
  return static_cast<int>(negative ? -value : value);
}

int StrToInt(std::string_view text) {
  const std::optional<int> value = TryStrToInt(text);
  if (!value) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return *value;
}

int TIntervalArrows::Position(std::string_view text) const {
  return std::clamp(TryStrToInt(text).value_or(FPosition), IntervalMin, IntervalMax);
}

std::optional<int> TIntervalArrows::Step(std::string_view text, int direction) {
  const int current = Position(text);
  // Widened before the clamp: 999999500 stepped up is 1000000500, held at 999999999; 500 stepped
  // down is -500, held at 1.
  const long long stepped = static_cast<long long>(current) + static_cast<long long>(direction) * IntervalIncrement;
  FPosition = static_cast<int>(std::clamp<long long>(stepped, IntervalMin, IntervalMax));
  if (FPosition == current) return std::nullopt;
  return FPosition;
}
