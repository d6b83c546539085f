/*
 * Turns a request to step the clock, and the answer to it, into fixed-size byte records and back.
 * PutLE and GetLE carry each field at a fixed offset without checking bounds, so a reader compares
 * the size before it takes a field. Reading a request gives either the step or a refusal in words,
 * while an answer of the wrong shape reads as nothing, with no reason given. No state is kept
 * between calls.
 */
#include "setter/SetTimeRequest.h"

#include <cstdio>
#include <limits>

namespace {

constexpr std::uint32_t RequestMagic = 0x52535651;  // "QVSR"
constexpr std::uint32_t AnswerMagic = 0x41535651;   // "QVSA"
constexpr std::uint32_t Version = 1;
constexpr std::int64_t NanosecondsPerSecond = 1000000000;
constexpr std::chrono::sys_days Latest{std::chrono::year(2200) / 1 / 1};
// A step back further than this (about 3,000 years) names no date.
constexpr std::int64_t LongestDatedStep = 100000000000;

// Goes from the highest byte down, shifting what it has by 8: 51 56 53 52 gives 0x52535651. The
// caller makes sure that at + size lies within bytes.
std::uint64_t GetLE(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

template <std::size_t N>
void PutLE(std::array<std::uint8_t, N>& bytes, std::size_t at, std::size_t size, std::uint64_t value) {
  for (std::size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Floors to the day, so that an instant before 1970 also gets the day it falls in. The year must
// fit chrono's range, which LongestDatedStep sees to for the target of a step.
std::string DateText(std::chrono::sys_seconds instant) {
  const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(instant)};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  return text;
}

}  // namespace

std::array<std::uint8_t, SetTimeRequestSize> EncodeSetTimeRequest(const TSetTimeRequest& request) {
  // Floored, not truncated, so the nanoseconds left are never negative: a step of -300000 ns goes
  // out as -1 s and 999700000 ns, and the reader adds the two up again.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(request.Step);
  std::array<std::uint8_t, SetTimeRequestSize> bytes{};
  PutLE(bytes, 0, 4, RequestMagic);
  PutLE(bytes, 4, 4, Version);
  PutLE(bytes, 8, 8, static_cast<std::uint64_t>(seconds.count()));
  PutLE(bytes, 16, 4, static_cast<std::uint64_t>((request.Step - seconds).count()));
  const std::int64_t bound = request.ErrorBound ? request.ErrorBound->count() : -1;
  // An unknown bound goes out as -1, and one above 2147483647 microseconds (about 36 minutes) as
  // that number, where a plain cast would wrap it.
  const std::int64_t clamped = std::min<std::int64_t>(bound, std::numeric_limits<std::int32_t>::max());
  PutLE(bytes, 20, 4, static_cast<std::uint32_t>(static_cast<std::int32_t>(clamped)));
  return bytes;
}

std::array<std::uint8_t, SetTimeAnswerSize> EncodeSetTimeAnswer(const TSetTimeAnswer& answer) {
  std::array<std::uint8_t, SetTimeAnswerSize> bytes{};
  PutLE(bytes, 0, 4, AnswerMagic);
  PutLE(bytes, 4, 4, answer.Done ? 0 : 1);
  // Cut to leave the last byte zero; a cut never splits a character of UTF-8.
  std::size_t length = std::min(answer.Words.size(), SetTimeAnswerSize - 9);
  while (length > 0 && length < answer.Words.size() && (answer.Words[length] & 0xC0) == 0x80) --length;
  for (std::size_t i = 0; i < length; ++i) bytes[8 + i] = static_cast<std::uint8_t>(answer.Words[i]);
  return bytes;
}

std::variant<TSetTimeRequest, std::string> ReadSetTimeRequest(std::span<const std::uint8_t> bytes,
                                                              std::chrono::system_clock::time_point now,
                                                              std::chrono::sys_seconds earliest) {
  // Both setters read at most one byte more than a request, so the true length isn't known here
  // and only the limit is named.
  if (bytes.size() > SetTimeRequestSize)
    return "a request longer than " + std::to_string(SetTimeRequestSize) + " bytes";
  if (bytes.size() < SetTimeRequestSize)
    return "a request of " + std::to_string(bytes.size()) + " bytes, not " + std::to_string(SetTimeRequestSize);
  if (GetLE(bytes, 0, 4) != RequestMagic) return "not a request of Quorvel's";
  if (const std::uint64_t version = GetLE(bytes, 4, 4); version != Version)
    return "a request of version " + std::to_string(version) + ", not " + std::to_string(Version);
  const auto seconds = static_cast<std::int64_t>(GetLE(bytes, 8, 8));
  const std::uint64_t nanoseconds = GetLE(bytes, 16, 4);
  if (nanoseconds >= NanosecondsPerSecond) return "nanoseconds of " + std::to_string(nanoseconds) + ", not below 1 s";
  const auto bound = static_cast<std::int32_t>(GetLE(bytes, 20, 4));
  if (bound < -1) return "an error bound of " + std::to_string(bound) + " microseconds";
  // Whole seconds alone decide the range, compared so that nothing overflows.
  const std::int64_t nowSeconds = std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count();
  const std::int64_t latestSeconds = std::chrono::sys_seconds(Latest).time_since_epoch().count();
  if (seconds >= latestSeconds - nowSeconds) return "a step to 2200 or later";
  // The earliest instant itself is allowed: at midnight on 1 March 2027, with earliest at 4
  // January, 56 days back (-4838400 s) passes, and one second more is refused as 2027-01-03.
  if (seconds < earliest.time_since_epoch().count() - nowSeconds) {
    const std::string built = "before this setter was built (" + DateText(earliest) + ")";
    if (seconds < -LongestDatedStep) return "a step to long " + built;
    return "a step to " + DateText(std::chrono::sys_seconds(std::chrono::seconds(nowSeconds + seconds))) + ", " + built;
  }
  TSetTimeRequest request;
  request.Step = std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds);
  if (bound >= 0) request.ErrorBound = std::chrono::microseconds(bound);
  return request;
}

std::optional<TSetTimeAnswer> ReadSetTimeAnswer(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != SetTimeAnswerSize || GetLE(bytes, 0, 4) != AnswerMagic) return std::nullopt;
  const std::uint64_t result = GetLE(bytes, 4, 4);
  // The last byte must be zero for the scan below to end inside the record.
  if (result > 1 || bytes.back() != 0) return std::nullopt;
  TSetTimeAnswer answer{result == 0, {}};
  std::size_t at = 8;
  for (; bytes[at] != 0; ++at) {
    // Bytes from 0x80 up pass, as parts of UTF-8 characters; whether they form whole ones isn't
    // checked.
    if (bytes[at] < 0x20 || bytes[at] == 0x7F) return std::nullopt;
    answer.Words.push_back(static_cast<char>(bytes[at]));
  }
  // Nothing may follow the first zero, so an answer that is taken encodes to the same bytes again.
  for (; at < bytes.size(); ++at)
    if (bytes[at] != 0) return std::nullopt;
  return answer;
}

std::string StepText(std::chrono::nanoseconds step) {
  // The sign is split off first, since flooring a negative step would show -0.0003 s as -1 and
  // .999700000.
  const bool back = step < std::chrono::nanoseconds::zero();
  const std::chrono::nanoseconds size = back ? -step : step;
  const auto seconds = std::chrono::floor<std::chrono::seconds>(size);
  char text[48];
  std::snprintf(text, sizeof text, "%c%lld.%09lld s", back ? '-' : '+', static_cast<long long>(seconds.count()),
                static_cast<long long>((size - seconds).count()));
  return text;
}
