#pragma once
// Which servers agree: each reply gives an interval that must hold the true offset of
// the local clock, and servers agree when their intervals share a point. The largest
// such set is found as Marzullo's algorithm finds it.

#include <cstddef>
#include <optional>
#include <vector>

// An interval of offsets, in seconds.
struct TOffsetInterval {
  double Low = 0;
  double High = 0;
};

struct TAgreement {
  std::vector<std::size_t> Members;  // the intervals that share the region, by index, in order
  double Low = 0;                    // the region they all share
  double High = 0;
  // False when a different set of as many intervals shares another region: the
  // servers agree on two times, and nothing says which.
  bool Unique = true;
  double Middle() const { return (Low + High) / 2; }
};

// The largest set of the given intervals that share a point; nothing when none is given.
std::optional<TAgreement> LargestAgreement(const std::vector<std::optional<TOffsetInterval>>& intervals);
