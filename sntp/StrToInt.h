#pragma once
// Decimal text to a 32-bit integer, for the interval field.

#include <string_view>

// An optional sign and decimal digits, nothing else, within -2147483648..2147483647.
// Anything else raises EConvertError "'<text>' is not a valid integer value".
int StrToInt(std::string_view text);
