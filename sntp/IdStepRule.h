#pragma once
// How far a sync may move the clock without a person's word. A change of more than
// LargestUnaskedStep is made unasked only when a majority of three or more
// authenticated servers (NTS, or web servers over HTTPS) whose certificates are valid
// at this computer's time, and whose chains end in two trust anchors or more, agrees on
// it: one server, plain servers, servers valid only at another time, or servers that
// one anchor vouches for (a TLS-inspecting proxy mints a key for every name) can each be
// wrong or forged by years, and certificates, tickets and logs all trust this clock.
// The changes made unasked without such a majority add up (IdStepLedger.h): past
// LargestUnaskedStep within a day, the next one needs a person's word too. Every other such change, and any change from
// certificates valid only at another time, is made only when the user, asked after a
// click on Sync, says yes; an automatic sync never makes one.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

// Seconds: ntpd's panic threshold.
inline constexpr double LargestUnaskedStep = 1000;
// The fewest authenticated servers whose agreement may make a larger change unasked,
// and the fewest trust anchors their chains must end in: one party can mint many keys,
// not many roots.
inline constexpr std::size_t FewestForTrustedMajority = 3;
inline constexpr std::size_t FewestAnchorsForTrustedMajority = 2;

// What started a sync: a click on Sync, a tick of the automatic sync, or the command
// line (`quorvel --sync`), which gives its answer to the step rule's question beforehand.
enum class TSyncTrigger { User, Automatic, CommandLine };

// What the user weighs before a change that needs their word.
struct TStepQuestion {
  // Who gives the time, and how far it may be trusted: "time.example.com, plain SNTP,
  // not authenticated: anyone on the network path can send such an answer".
  std::string Source;
  std::chrono::sys_seconds GivenTime;  // the time the server or servers give
  std::chrono::sys_seconds ClockTime;  // this computer's clock
  double Change = 0;                   // seconds the clock would move: positive when it is behind
  // Seconds the clock was moved within a day by changes made unasked without a trusted
  // majority, before this one.
  double UnaskedSoFar = 0;
};

// The question for a change of `change` seconds from `source`, with this computer's
// clock read now, and the changes made unasked so far read from the ledger.
TStepQuestion StepQuestionNow(std::string source, double change);

// The question in words, with its times in UTC and the change in years, days, hours
// or minutes, ahead or behind.
std::string StepQuestionText(const TStepQuestion& question);

// Asks the user whether to make the change; true for Yes.
using TStepAsker = std::function<bool(const TStepQuestion&)>;

// What comes of a change of the clock.
enum class TStepVerdict {
  Make,          // within the rule: made as always
  AtUsersWord,   // the user said yes
  Declined,      // the user said no
  NotAutomatic,  // an automatic sync doesn't make it
};

struct TStepDecision {
  TStepVerdict Verdict = TStepVerdict::Make;
  // For a change not made, why, in words for the record (the size of the change, and
  // what can make it), and in a few ("you said no").
  std::string Reason;
  std::string Brief;
  bool Made() const { return Verdict == TStepVerdict::Make || Verdict == TStepVerdict::AtUsersWord; }
};

// What stands behind a time, as the rule weighs it.
enum class TStepWarrant {
  // Three or more authenticated servers agree whose certificates are valid at this
  // computer's time and whose chains end in two anchors or more.
  TrustedMajority,
  Ordinary,  // anything else: one server, plain servers, fewer NTS servers
  // NTS servers whose certificates are valid at the time they give, not at this
  // computer's: whatever the size of the change, a person decides.
  CertificateDatesLeftForLater,
};

// Weighs a change of `question.Change` seconds warranted by `warrant`, for a sync that
// `trigger` started. `ask` is asked after a click on Sync, and gives the command line's
// answer for it; never at a tick.
TStepDecision WeighStep(const TStepQuestion& question, TStepWarrant warrant, TSyncTrigger trigger,
                        const TStepAsker& ask);

// "26 years", "400 days", "3 hours", "25 minutes", "12.500 s": a span of seconds, either way.
std::string Span(double seconds);

// "20 years behind", "2 hours ahead": how this computer's clock stands when it needs
// `change` seconds to be right.
std::string ClockStanding(double change);
