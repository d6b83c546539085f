/*
 * Decides whether a clock change may go ahead unasked, and words the question and the refusals.
 * StepQuestionNow gathers the clock, the time it would become and the ledger's sum into one
 * question; WeighStep judges that question and hands it to the asker where a person's word is
 * needed. The ledger is only read here, and the clock is not set.
 */
#include "sntp/IdStepRule.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "sntp/IdDateTime.h"
#include "sntp/IdLocalClock.h"
#include "sntp/IdStepLedger.h"
#include "sntp/tls/IdCertificateDates.h"

std::string Span(double seconds) {
  const double size = std::fabs(seconds);
  const auto whole = [](double count, const char* unit) { return std::to_string(std::llround(count)) + " " + unit; };
  // A unit is taken from two of it on, the measurement's last half second aside (two
  // hours measured as 7199.999 s are two hours).
  const double rounded = size + 0.5;
  // The padded size only picks the unit; the count comes from the true size, rounded. So 119.6 s
  // gives "2 minutes", 150 s gives "3 minutes", and 90 s stays "90.000 s".
  if (rounded >= 2 * 365.25 * SecsPerDay) return whole(size / (365.25 * SecsPerDay), "years");
  if (rounded >= 2 * SecsPerDay) return whole(size / SecsPerDay, "days");
  if (rounded >= 2 * 3600) return whole(size / 3600, "hours");
  if (rounded >= 2 * 60) return whole(size / 60, "minutes");
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", size);
  return text;
}

std::string ClockStanding(double change) { return Span(change) + (change < 0 ? " ahead" : " behind"); }

namespace {

// "20 years forward", "2 hours back"
std::string Move(double change) { return Span(change) + (change < 0 ? " back" : " forward"); }

}  // namespace

TStepQuestion StepQuestionNow(std::string source, double change) {
  // One reading serves the question and the ledger's sum, cut to the ledger's whole seconds. The
  // given time is rounded too (a change of 12.5 s shows as 13 s later), while Change keeps its
  // fraction for the limit.
  const auto clock = std::chrono::floor<std::chrono::seconds>(LocalClock().Read());
  return {std::move(source), clock + std::chrono::seconds(std::llround(change)), clock, change,
          UnaskedChangesSum(StepLedger().Read(), clock)};
}

namespace {

// Whether the changes made unasked, with this one, move the clock further than one
// unasked change may.
bool AddsUpTooFar(const TStepQuestion& question) {
  // The signed total is what counts: after 700 s forward, 400 s more makes 1100 and is too far,
  // while 400 s back leaves 300 and passes. Exactly 1000 passes.
  return std::fabs(question.UnaskedSoFar + question.Change) > LargestUnaskedStep;
}

}  // namespace

std::string StepQuestionText(const TStepQuestion& question) {
  const std::string soFar =
      question.UnaskedSoFar == 0 ? "" : "\nChanges made unasked within a day: " + Move(question.UnaskedSoFar);
  return "This computer's clock is " + ClockStanding(question.Change) + ".\n\nSource: " + question.Source +
         "\nThe time given: " + UtcMinuteText(question.GivenTime) +
         "\nThis computer's clock: " + UtcMinuteText(question.ClockTime) + soFar + "\n\nSet the clock " +
         Move(question.Change) +
         "? A change of more than 1000 s is made only at your word, unless three or more authenticated servers "
         "(NTS, or web servers over HTTPS) agree on it whose certificates are valid at this computer's time and whose "
         "chains end in two trust anchors or more; so are changes made unasked once they add up to more than 1000 s "
         "within a day.";
}

TStepDecision WeighStep(const TStepQuestion& question, TStepWarrant warrant, TSyncTrigger trigger,
                        const TStepAsker& ask) {
  // A trusted majority skips both limits. Certificate dates left for later match neither branch,
  // so even a change of 1 s goes on to the question.
  if (warrant == TStepWarrant::TrustedMajority ||
      (warrant == TStepWarrant::Ordinary && std::fabs(question.Change) <= LargestUnaskedStep &&
       !AddsUpTooFar(question)))
    return {TStepVerdict::Make, {}, {}};
  std::string change = "a change of the clock by " + Move(question.Change) + " (" + question.Source + ")";
  // An ordinary change within the limit gets this far only because of the sum, so the reason names
  // the total.
  if (warrant == TStepWarrant::Ordinary && std::fabs(question.Change) <= LargestUnaskedStep)
    change +=
        ", with the changes made unasked within a day " + Move(question.UnaskedSoFar + question.Change) + " in all,";
  // This comes before the asker is called, so an automatic sync puts no question even when an
  // asker is passed.
  if (trigger == TSyncTrigger::Automatic)
    return {TStepVerdict::NotAutomatic,
            change + " needs a person's word: an automatic sync doesn't make it; a click on Sync can",
            "a change of " + Span(question.Change) + " needs your word: click Sync"};
  // An empty asker counts as a no; calling it would throw.
  if (ask && ask(question)) return {TStepVerdict::AtUsersWord, {}, {}};
  if (trigger == TSyncTrigger::CommandLine)
    return {TStepVerdict::Declined, change + " needs a person's word: quorvel --sync makes it with --allow-big-step",
            "a change of " + Span(question.Change) + " needs --allow-big-step"};
  return {TStepVerdict::Declined, change + " not made: the user said no", "you said no"};
}
