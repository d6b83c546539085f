#include "sntp/StrToInt.h"

#include <cstdint>
#include <string>

#include "sntp/IdException.h"

int StrToInt(std::string_view text) {
  const auto invalid = [text] { return EConvertError("'" + std::string(text) + "' is not a valid integer value"); };
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (digits.empty()) throw invalid();
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') throw invalid();
    value = value * 10 + (c - '0');
    if (value > limit) throw invalid();
  }
  return static_cast<int>(negative ? -value : value);
}
