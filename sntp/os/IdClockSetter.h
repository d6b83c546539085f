#pragma once
// The program's way to the clock. It holds no right to set it: it asks the clock setter
// (quorvel-set-time), a small program apart that alone holds that right, to step the
// clock. One implementation file per platform: on Linux the setter is started for each
// step, with a socket between the two; on Windows it is a service reached over a named
// pipe.

#include <chrono>
#include <optional>
#include <string>

// What setting the clock came to.
struct TClockSetting {
  bool Set = false;
  // Once the clock is set: whether the hardware clock, which the next start reads,
  // gets the new time ("hardware clock follows"), or why not.
  std::string HardwareClock;
  // Where it is not: why, in words ("the clock setter ... is missing"), and the same in
  // a few words, without the way out ("only members of the group quorvel may set the
  // clock").
  std::string Refusal;
  std::string Brief;
  // The step asked of the setter, once it has made it.
  std::chrono::nanoseconds Step{0};
};

// A refusal in a few words: those before its advice ("...: install Quorvel again").
inline std::string BriefOf(const std::string& words) { return words.substr(0, words.find(": ")); }

// A refusal in the setter's words: "it" is the setter ("it lacks the right ..." is "the
// clock setter lacks the right ...").
inline TClockSetting RefusedBySetter(const std::string& setter, const std::string& words) {
  std::string brief = BriefOf(words);
  brief = brief.rfind("it ", 0) == 0 ? "the clock setter " + brief.substr(3) : "the clock setter refused: " + brief;
  return {false, {}, setter + " refused: " + words, brief};
}

// Has the setter step the clock by `step`, which keeps the time the request takes on
// its way from counting. `errorBound` is how far the new time may be from the true
// time, where that is known. Every failure is a clock not set, with its reason.
TClockSetting IdStepClock(std::chrono::nanoseconds step, std::optional<std::chrono::microseconds> errorBound);

// Tests name a setter of their own (on Linux a program, on Windows a pipe) that records
// instead of setting; an empty text puts the program's own back.
void IdUseClockSetter(const std::string& where);
