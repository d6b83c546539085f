#pragma once
// Local date-time values to NTP timestamps and back: seconds since 1900-01-01 00:00:00
// UTC and a fraction of a second, read with a zone bias (UTC = local + bias, in days).

#include <cstdint>

#include "sntp/IdDateTime.h"

// Scale of the fraction word, and the wrap limit of the seconds: one more than 2^32.
inline constexpr long double NTPMaxInt = 4294967297.0L;

// Writes the timestamp of a local date-time value. The fraction keeps everything below
// the millisecond.
void DateTimeToNTP(TDateTime value, TDateTime bias, std::uint32_t& second, std::uint32_t& fraction);

// The local date-time value of a timestamp, its fraction cut to whole milliseconds.
// Seconds with the top bit clear belong to the era that starts 2036-02-07 06:28:16 UTC.
TDateTime NTPToDateTime(std::uint32_t second, std::uint32_t fraction, TDateTime bias);
