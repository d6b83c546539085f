#include "sntp/web/IdDateSearch.h"

#include <algorithm>
#include <cstdint>

#include "sntp/IdDateTime.h"
#include "sntp/IdException.h"

namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;

// The requests kept back from the narrowing for its confirmation.
constexpr std::size_t Confirmations = 2;

// How far outside the range the confirming requests reach the server: a clock that
// jumps by more shows it.
constexpr std::chrono::milliseconds ConfirmationMargin{1};

// How many ranges `requests` requests can tell apart when `seconds` more sweeps are
// left after this one: a request either leaves the rest of this sweep (as many as one
// request fewer tells) or sends the search to the next sweep (one request and one sweep
// fewer). With no sweep left, the new second ends the search.
double Outcomes(std::size_t requests, long sweeps) {
  if (requests == 0 || sweeps < 0) return 1;
  return Outcomes(requests - 1, sweeps) + Outcomes(requests - 1, sweeps - 1);
}

// The least whole second at or after `value`, in nanoseconds.
nanoseconds CeilToSecond(nanoseconds value) { return std::chrono::ceil<seconds>(value); }

TDateSearch::TInstant At(nanoseconds sinceEpoch) {
  return TDateSearch::TInstant{std::chrono::duration_cast<TDateSearch::TInstant::duration>(sinceEpoch)};
}

}  // namespace

TDateSearch::TDateSearch(std::size_t requests, std::chrono::milliseconds span)
    : FMostRequests(std::max(requests, Confirmations + 1)), FSpan(span) {}

std::optional<TDateSearch::TInstant> TDateSearch::Next(TInstant now) {
  if (FRequests == 0) return now;
  if (Contradicted() || FAbandoned || FConfirmationBroken) return std::nullopt;
  if (!FConfirming) {
    if (const std::optional<TInstant> next = NextNarrowing(now)) return next;
    FConfirming = true;
  }
  return NextConfirmation(now);
}

std::optional<TDateSearch::TInstant> TDateSearch::NextNarrowing(TInstant now) const {
  if (FRequests >= FMostRequests - Confirmations) return std::nullopt;
  const nanoseconds width = FHigh - FLow;
  // Past a round trip (and the millisecond a server's own timing takes), a request
  // narrows nothing.
  if (width <= FRoundTrip + std::chrono::milliseconds(1)) return std::nullopt;
  const TInstant last = FFirst + FSpan;
  if (now > last) return std::nullopt;
  const std::size_t left = FMostRequests - Confirmations - FRequests;
  // The request should reach the server half a round trip after it leaves, at the
  // instant its second would change were the offset the threshold: the first such
  // instant after now. Which sweep that falls in decides the threshold, so it is
  // worked out once from now and once more from where the first reckoning put it.
  const nanoseconds arrivalLag = FRoundTrip / 2;
  TInstant send = now;
  for (int reckoning = 0; reckoning < 2; ++reckoning) {
    const long sweeps = static_cast<long>(std::chrono::floor<seconds>(last - send).count());
    if (sweeps < 0) return std::nullopt;
    // The offset to test: above it lie the outcomes that need another sweep.
    const double above = Outcomes(left - 1, sweeps - 1) / Outcomes(left, sweeps);
    const nanoseconds threshold =
        FHigh - nanoseconds(static_cast<std::int64_t>(static_cast<double>(width.count()) * above));
    const nanoseconds change = CeilToSecond(now.time_since_epoch() + arrivalLag + threshold);
    send = At(change - threshold - arrivalLag);
    // Where that offset's instant has just passed (a round trip longer than the step
    // to it), a request now still cuts the range where this sweep stands, instead of
    // waiting a second for the next.
    const nanoseconds arrivingNow = now.time_since_epoch() + arrivalLag;
    const nanoseconds standing = CeilToSecond(arrivingNow + FLow) - arrivingNow;
    if (standing > FLow && standing < threshold) return now;
  }
  if (send > last) return std::nullopt;
  return send;
}

std::optional<TDateSearch::TInstant> TDateSearch::NextConfirmation(TInstant now) const {
  if (FConfirmations == Confirmations) return std::nullopt;
  // Which comes first is left to the instant the search began, so that a server whose
  // Date takes turns between two clocks can't meet each side with the clock that passes.
  const bool afterFirst = (FFirst.time_since_epoch().count() >> 10 & 1) != 0;
  if ((FConfirmations == 0) != afterFirst) {
    // Answered a margin before the server's next second N begins for any offset of the
    // range: by this clock, N - High is its first beginning.
    const nanoseconds before = FHigh + ConfirmationMargin + FRoundTrip;
    return At(CeilToSecond(now.time_since_epoch() + before) - before);
  }
  // Sent a margin after the server's next second N has begun for any offset of the
  // range: N - Low is its last beginning.
  const nanoseconds after = FLow - ConfirmationMargin;
  return At(CeilToSecond(now.time_since_epoch() + after) - after);
}

void TDateSearch::Reconnected() {
  if (FConfirming && FConfirmations == 1) FConfirmationBroken = true;
}

void TDateSearch::Take(TInstant sent, TInstant answered, std::chrono::sys_seconds date) {
  // Before any arithmetic: nanoseconds since 1970 hold only a few centuries either way.
  if (date < EarliestSettableTime || date >= LatestSettableTime)
    throw EIdWebTimeError("its Date, " + UtcDateText(date) + ", is not a time this program can set");
  const nanoseconds serverSecond = date.time_since_epoch();
  const nanoseconds sentAt = sent.time_since_epoch();
  const nanoseconds answeredAt = answered.time_since_epoch();
  // At some instant between sending and answering the server's clock read within
  // [date, date + 1 s).
  const nanoseconds low = serverSecond - answeredAt;
  const nanoseconds high = serverSecond + seconds(1) - sentAt;
  const nanoseconds roundTrip = answeredAt - sentAt;
  if (FRequests == 0) {
    FFirst = sent;
    FLow = FHullLow = low;
    FHigh = FHullHigh = high;
    FRoundTrip = roundTrip;
  } else {
    FLow = std::max(FLow, low);
    FHigh = std::min(FHigh, high);
    FHullLow = std::min(FHullLow, low);
    FHullHigh = std::max(FHullHigh, high);
    FRoundTrip = std::min(FRoundTrip, roundTrip);
  }
  ++FRequests;
  if (FConfirming) ++FConfirmations;
}
