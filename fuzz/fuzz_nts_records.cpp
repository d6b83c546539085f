// Any bytes as a key-exchange server's answer, read whole, a byte at a time, and in
// two pieces cut at places spread over it, as a TLS stream may deliver it. Each
// reading completes with an answer the client can use (NTPv4's cookies, at most 8, none
// empty), is incomplete, or raises the hierarchy's NTS error; every way of cutting it
// up reads alike, so an answer that completes does so at its last byte, not before (a
// byte more is refused).

#include <cstdint>
#include <cstdlib>
#include <span>

#include "sntp/IdException.h"
#include "sntp/nts/IdNtsRecords.h"

namespace {

enum class TRead { Complete, Incomplete, Refused };

// Reads the answer in pieces of at most `piece` bytes, the first cut at `cut`; keeps
// what it gave when it completed.
TRead Read(std::span<const std::uint8_t> data, std::size_t cut, std::size_t piece, TNtsKeyExchangeAnswer& answer) {
  TNtsAnswerReader reader;
  TNtsAnswerState state = TNtsAnswerState::Incomplete;
  try {
    state = reader.Read(data.first(cut));
    for (std::size_t at = cut; at < data.size(); at += piece)
      state = reader.Read(data.subspan(at, std::min(piece, data.size() - at)));
  } catch (const EIdNtsError&) {
    return TRead::Refused;
  }
  if (state == TNtsAnswerState::Incomplete) return TRead::Incomplete;
  answer = reader.Answer();
  if (answer.Cookies.empty() || answer.Cookies.size() > NtsMaxCookies) std::abort();
  for (const auto& cookie : answer.Cookies)
    if (cookie.empty() || cookie.size() > NtsMaxCookieSize) std::abort();
  if (answer.Port && *answer.Port == 0) std::abort();
  return TRead::Complete;
}

bool Same(const TNtsKeyExchangeAnswer& a, const TNtsKeyExchangeAnswer& b) {
  return a.Cookies == b.Cookies && a.Server == b.Server && a.Port == b.Port && a.Warnings == b.Warnings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> whole(data, size);
  TNtsKeyExchangeAnswer answer;
  const TRead read = Read(whole, size, size, answer);
  // A byte at a time, then two pieces cut at some 8 places.
  for (const auto& [cut, piece] : {std::pair<std::size_t, std::size_t>{0, 1},
                                   {size / 8, size},
                                   {size / 4, size},
                                   {size / 3, size},
                                   {size / 2, size},
                                   {size * 2 / 3, size},
                                   {size * 3 / 4, size},
                                   {size * 7 / 8, size},
                                   {size - size / 16, size}}) {
    TNtsKeyExchangeAnswer inPieces;
    if (Read(whole, cut, std::max<std::size_t>(piece, 1), inPieces) != read ||
        (read == TRead::Complete && !Same(inPieces, answer)))
      std::abort();
  }
  return 0;
}
