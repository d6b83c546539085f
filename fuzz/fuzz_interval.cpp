// Any text as the interval field, through its conversion to milliseconds: either a
// value that reads back the same, or the conversion error naming the text.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "sntp/IdException.h"
#include "ui/Interval.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const int value = StrToInt(text);
    if (StrToInt(std::to_string(value)) != value) std::abort();
    if (text.find_first_not_of("+-0123456789") != std::string::npos) std::abort();
  } catch (const EConvertError& error) {
    if (error.Message() != "'" + text + "' is not a valid integer value") std::abort();
  }
  return 0;
}
