#pragma once
// What the program asks the clock setter (quorvel-set-time), and what it answers. The
// one request there is: step the clock by an offset. Both are of a fixed size, in
// little-endian order, and read field by field:
//
//   request, 24 bytes                         answer, 256 bytes
//   0  magic "QVSR"                           0  magic "QVSA"
//   4  version, 1                             4  0 done, 1 refused
//   8  whole seconds of the step, signed      8  words, UTF-8, ended and padded with
//      (rounded down)                            zeros: once done, whether the hardware
//   16 nanoseconds of the step, 0-999999999      clock follows; refused, why
//   20 the time's error bound in microseconds,
//      -1 where it isn't known
//
// This file holds no system call: the setter and the program on both systems share it,
// and the setter links nothing else of the program.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

inline constexpr std::size_t SetTimeRequestSize = 24;
inline constexpr std::size_t SetTimeAnswerSize = 256;

// The name of the setter's program, and on Windows of its service and its pipe.
inline constexpr char SetterName[] = "quorvel-set-time";
inline constexpr wchar_t SetterServiceName[] = L"QuorvelSetTime";
inline constexpr wchar_t SetterPipeName[] = L"\\\\.\\pipe\\QuorvelSetTime";

struct TSetTimeRequest {
  std::chrono::nanoseconds Step{};
  std::optional<std::chrono::microseconds> ErrorBound;  // how far the new time may be off
};

struct TSetTimeAnswer {
  bool Done = false;
  std::string Words;
};

std::array<std::uint8_t, SetTimeRequestSize> EncodeSetTimeRequest(const TSetTimeRequest& request);
std::array<std::uint8_t, SetTimeAnswerSize> EncodeSetTimeAnswer(const TSetTimeAnswer& answer);

// The request in `bytes`, or why it is refused, in words. It is refused unless it has
// exactly the request's size and every field is in range, and where the clock, now at
// `now`, would be stepped to before `earliest` (the setter's build date) or to 2200 or
// later.
std::variant<TSetTimeRequest, std::string> ReadSetTimeRequest(std::span<const std::uint8_t> bytes,
                                                              std::chrono::system_clock::time_point now,
                                                              std::chrono::sys_seconds earliest);

// The answer in `bytes`, or nothing when it is none: of another size or shape, or with
// words that hold a control character.
std::optional<TSetTimeAnswer> ReadSetTimeAnswer(std::span<const std::uint8_t> bytes);

// "+5.000000000 s", "-0.000300000 s": a step as the setter's log writes it.
std::string StepText(std::chrono::nanoseconds step);
