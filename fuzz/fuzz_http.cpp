// Any bytes as a web server's or a proxy's answer, read as its head whole, a byte at a
// time, and in two pieces cut at places spread over it, as a TLS stream may deliver it;
// and the value of every Date header it has, taken by the search for the server's time
// as answers sent now, a second ago and a day on. Each reading completes, is
// incomplete, or raises the hierarchy's web error; every way of cutting it up reads
// alike; a head that completes has a final status (200 to 599), a date read is a real
// instant, and the search either refuses it in words or keeps a range that holds
// something.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "sntp/IdException.h"
#include "sntp/web/IdDateSearch.h"
#include "sntp/web/IdHttp.h"

namespace {

enum class TRead { Complete, Incomplete, Refused };

// A date as the answers of one search: sent a day apart, each answered a millisecond on.
void Search(std::chrono::sys_seconds date) {
  using TInstant = TDateSearch::TInstant;
  const TInstant now = TInstant(std::chrono::sys_days(std::chrono::year(2027) / 1 / 3).time_since_epoch());
  TDateSearch search;
  try {
    for (const auto sent : {now, now + std::chrono::seconds(1), now + std::chrono::days(1)}) {
      search.Take(sent, sent + std::chrono::milliseconds(1), date);
      if (search.Low() > search.High()) std::abort();
    }
  } catch (const EIdWebTimeError&) {
  }
}

TRead Read(std::span<const std::uint8_t> data, std::size_t cut, std::size_t piece, THttpHead& head) {
  THttpHeadReader reader;
  THttpHeadState state = THttpHeadState::Incomplete;
  try {
    state = reader.Read(data.first(cut));
    for (std::size_t at = cut; at < data.size() && state == THttpHeadState::Incomplete; at += piece)
      state = reader.Read(data.subspan(at, std::min(piece, data.size() - at)));
  } catch (const EIdWebTimeError&) {
    return TRead::Refused;
  }
  if (state == THttpHeadState::Incomplete) return TRead::Incomplete;
  head = reader.Head();
  if (head.Status < 200 || head.Status > 599) std::abort();
  return TRead::Complete;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> whole(data, size);
  THttpHead head;
  const TRead read = Read(whole, size, size, head);
  for (const auto& [cut, piece] : {std::pair<std::size_t, std::size_t>{0, 1},
                                   {size / 8, size},
                                   {size / 3, size},
                                   {size / 2, size},
                                   {size * 3 / 4, size},
                                   {size - size / 16, size}}) {
    THttpHead inPieces;
    if (Read(whole, cut, std::max<std::size_t>(piece, 1), inPieces) != read ||
        (read == TRead::Complete && (inPieces.Status != head.Status || inPieces.Fields != head.Fields)))
      std::abort();
  }
  if (read == TRead::Complete)
    for (const std::string& value : head.Values("date"))
      if (const auto date = ParseHttpDate(value)) {
        const std::chrono::year_month_day day(std::chrono::floor<std::chrono::days>(*date));
        if (!day.ok()) std::abort();
        Search(*date);
      }
  return 0;
}
