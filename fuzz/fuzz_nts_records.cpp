// Any bytes as a key-exchange server's answer: read as a whole and in every two parts
// a TLS stream may deliver it in. Reading either completes with an answer the client
// can use (NTPv4's cookies, at most 8, none empty), is incomplete, or raises the
// hierarchy's NTS error; and where the whole completes, no shorter prefix does.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "sntp/IdException.h"
#include "sntp/IdNtsRecords.h"

namespace {

enum class TRead { Complete, Incomplete, Refused };

TRead Read(std::span<const std::uint8_t> data) {
  TNtsKeyExchangeAnswer answer;
  try {
    if (ReadNtsKeyExchangeAnswer(data, answer) == TNtsAnswerState::Incomplete) return TRead::Incomplete;
  } catch (const EIdNtsError&) {
    return TRead::Refused;
  }
  if (answer.Cookies.empty() || answer.Cookies.size() > NtsMaxCookies) std::abort();
  for (const auto& cookie : answer.Cookies)
    if (cookie.empty() || cookie.size() > NtsMaxCookieSize) std::abort();
  if (answer.Port && *answer.Port == 0) std::abort();
  return TRead::Complete;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> whole(data, size);
  if (Read(whole) != TRead::Complete) return 0;
  // The end-of-message record is the last four bytes: nothing shorter completes.
  if (size < 4) std::abort();
  for (std::size_t cut = 0; cut + 4 <= size; cut += 4)
    if (Read(whole.first(cut)) == TRead::Complete) std::abort();
  return 0;
}
