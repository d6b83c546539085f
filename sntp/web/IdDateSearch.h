#pragma once
// Where a web server's clock stands against this one, closer than its Date header's
// whole second: each answer says the server's second at some instant between the
// request's sending and the answer's coming, so the offset (the server's time minus
// this clock's) lies in a range a second and a round trip wide; requests placed where
// the server's second would change, by what the answers so far say, narrow it.
//
// A request whose answer shows the new second leaves the part of the range that this
// second's sweep has passed: it is searched again a second later. With few requests
// and few seconds, the range is cut where each side leaves as many outcomes as the
// requests and seconds still to come can tell apart, so the last range is as narrow as
// they allow.
//
// Each answer placed inside the range agrees with it whatever it says, so a Date that
// is not one clock (jittering, two backends behind one name) would still end narrow
// and wrong. The boundary found is therefore confirmed at the next change of the
// server's second, by an answer just before it and one just after, placed outside the
// range, on one connection (behind one name, each connection may reach another
// server). A server that contradicts itself anywhere, or whose boundary can't be
// confirmed so, gets the range its answers give one by one (their hull, a second and
// more), which is honest however its clock jumps. No state but the answers; the caller
// sends, waits, and says when it connected anew.

#include <chrono>
#include <cstddef>
#include <optional>

class TDateSearch {
public:
  using TInstant = std::chrono::system_clock::time_point;  // by this computer's clock
  using TOffset = std::chrono::nanoseconds;                // the server's time minus this clock's

  // At most `requests` requests: all but two narrow the range, the last of those sent
  // within `span` of the first; the two left confirm it at the next change of the
  // server's second.
  explicit TDateSearch(std::size_t requests = 10, std::chrono::milliseconds span = std::chrono::milliseconds(2000));

  // When to send the next request, by the time it is now; nothing when the search is
  // over (confirmed, or contradicted). The confirmation comes within a second of the
  // narrowing's end.
  std::optional<TInstant> Next(TInstant now);
  // What the request sent at `sent`, answered at `answered`, said: the server's second.
  // Raises EIdWebTimeError for a second before 1970 or from 2200 on, which no clock here
  // is set to. An answer that contradicts the others ends the search (Contradicted).
  void Take(TInstant sent, TInstant answered, std::chrono::sys_seconds date);
  // Ends the search with what each answer alone says: the server was seen to change
  // during it (another certificate on a new connection, say).
  void Abandon() { FAbandoned = true; }
  bool Abandoned() const { return FAbandoned; }
  // The next request goes on a new connection: one between the two confirming answers
  // leaves the boundary unconfirmed, and ends the search.
  void Reconnected();
  // Whether a new connection came between the two confirming answers.
  bool ConfirmationBroken() const { return FConfirmationBroken; }

  std::size_t Requests() const { return FRequests; }
  // Where the offset lies, only after an answer: as narrow as the answers allow where
  // the boundary was confirmed, else the hull of what each answer alone says.
  TOffset Low() const { return Confirmed() ? FLow : FHullLow; }
  TOffset High() const { return Confirmed() ? FHigh : FHullHigh; }
  // Whether the answers all agree with one clock, and an answer just before the
  // boundary and one just after it confirmed it.
  bool Confirmed() const { return FConfirmations == 2 && !Contradicted() && !FAbandoned && !FConfirmationBroken; }
  // Whether some answer contradicted the others: the server's Date is not one clock.
  bool Contradicted() const { return FLow > FHigh; }
  // The shortest round trip seen.
  std::chrono::nanoseconds RoundTrip() const { return FRoundTrip; }

private:
  std::optional<TInstant> NextNarrowing(TInstant now) const;
  std::optional<TInstant> NextConfirmation(TInstant now) const;

  std::size_t FMostRequests;
  std::chrono::milliseconds FSpan;
  std::size_t FRequests = 0;
  TInstant FFirst;
  TOffset FLow{};
  TOffset FHigh{};
  TOffset FHullLow{};
  TOffset FHullHigh{};
  std::chrono::nanoseconds FRoundTrip{};
  bool FConfirming = false;        // the narrowing is over: the next requests confirm
  std::size_t FConfirmations = 0;  // confirming answers taken
  bool FAbandoned = false;
  bool FConfirmationBroken = false;
};
