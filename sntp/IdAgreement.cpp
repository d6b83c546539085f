#include "sntp/IdAgreement.h"

#include <algorithm>

std::optional<TAgreement> LargestAgreement(const std::vector<std::optional<TOffsetInterval>>& intervals) {
  // The region a largest set shares begins where one of its intervals begins, so the
  // low ends are the only points to try. A set's region is whole, so two different
  // largest sets share different regions.
  std::optional<TAgreement> best;
  for (const std::optional<TOffsetInterval>& candidate : intervals) {
    if (!candidate) continue;
    const double point = candidate->Low;
    TAgreement agreement{{}, point, point, true};
    for (std::size_t i = 0; i < intervals.size(); ++i) {
      const std::optional<TOffsetInterval>& interval = intervals[i];
      if (!interval || interval->Low > point || interval->High < point) continue;
      agreement.Members.push_back(i);
      agreement.High = agreement.Members.size() == 1 ? interval->High : std::min(agreement.High, interval->High);
    }
    if (!best || agreement.Members.size() > best->Members.size()) {
      best = agreement;
    } else if (agreement.Members.size() == best->Members.size() && agreement.Members != best->Members) {
      best->Unique = false;
    }
  }
  return best;
}
