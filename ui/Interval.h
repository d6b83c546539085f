#pragma once
// The automatic sync's interval, in milliseconds, as its field and arrows hold it: the
// one parser of its text, the characters the field takes, and the bounds and step of
// its arrows.

#include <optional>
#include <string_view>

inline constexpr int IntervalMin = 1;
inline constexpr int IntervalMax = 999999999;
inline constexpr int IntervalIncrement = 1000;
inline constexpr int DesignInterval = 5000;

// Whether a character typed into the field reaches it: the digits, Backspace and Enter.
bool IntervalKeyAllowed(char32_t key);

// An optional sign and decimal digits, nothing else, within -2147483648..2147483647.
// Anything else raises EConvertError "'<text>' is not a valid integer value".
int StrToInt(std::string_view text);

// The same, nothing where StrToInt raises.
std::optional<int> TryStrToInt(std::string_view text);

// The arrows beside the field. Each step moves the number in the field by
// IntervalIncrement within IntervalMin..IntervalMax; a field that holds no number
// steps from where the last step left off.
class TIntervalArrows {
public:
  // The field's new value after a step in `direction` (+1, -1) from `text`; nothing
  // when the step, held at a bound, changes nothing.
  std::optional<int> Step(std::string_view text, int direction);
  // Where the arrows stand for `text`: its number within the bounds, or where the last
  // step left off when it holds none.
  int Position(std::string_view text) const;

private:
  int FPosition = DesignInterval;
};
