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
// they allow. No state but the answers; the caller sends and waits.

#include <chrono>
#include <cstddef>
#include <optional>

class TDateSearch {
public:
  using TInstant = std::chrono::system_clock::time_point;  // by this computer's clock
  using TOffset = std::chrono::nanoseconds;                 // the server's time minus this clock's

  // At most `requests` requests, the last sent within `span` of the first.
  explicit TDateSearch(std::size_t requests = 10, std::chrono::milliseconds span = std::chrono::milliseconds(2000));

  // When to send the next request, by the time it is now; nothing when the search is
  // over (the requests spent, the time up, or the range as narrow as a round trip).
  std::optional<TInstant> Next(TInstant now) const;
  // What the request sent at `sent`, answered at `answered`, said: the server's second.
  // Raises EIdWebTimeError for a second before 1970 or from 2200 on, which no clock here
  // is set to, and when it contradicts the earlier answers (the server's clock moved
  // during the search).
  void Take(TInstant sent, TInstant answered, std::chrono::sys_seconds date);

  std::size_t Requests() const { return FRequests; }
  // Where the offset lies, as the answers so far show; only after an answer.
  TOffset Low() const { return FLow; }
  TOffset High() const { return FHigh; }
  // The shortest round trip seen.
  std::chrono::nanoseconds RoundTrip() const { return FRoundTrip; }

private:
  std::size_t FMostRequests;
  std::chrono::milliseconds FSpan;
  std::size_t FRequests = 0;
  TInstant FFirst;
  TOffset FLow{};
  TOffset FHigh{};
  std::chrono::nanoseconds FRoundTrip{};
};
