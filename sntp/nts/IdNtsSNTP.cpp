#include "sntp/nts/IdNtsSNTP.h"

#include <algorithm>

#include "sntp/IdException.h"
#include "sntp/nts/IdNtsKeyExchange.h"

namespace {

constexpr std::uint8_t NtsClientRequestHead = 0x23;  // leap indicator 0, version 4, mode 3 (client)
// Room for an NTS reply with its cookies; a longer datagram is no reply.
constexpr std::size_t NtsMaxDatagram = 4096;

}  // namespace

TDateTime TIdNtsSNTP::GetDateTime() {
  FKeyExchangeFailed = false;
  const TNtsServer server = ParseNtsServer(Host());
  FNts.SetKeyExchangeTimeout(KeyExchangeTimeout());
  try {
    FNts.Prepare(server, Host(), FCertificateDates);
  } catch (const Exception&) {
    FKeyExchangeFailed = true;
    throw;
  }
  // Stamped after the key exchange, which can take long.
  const TIdBytes header = MakeRequest(ReadRequestTime(), NtsClientRequestHead);
  TIdBytes buffer = FNts.Seal(header);
  SendBuffer(FNts.Peer(), buffer);

  buffer.assign(NtsMaxDatagram, 0);
  // Only the authentic reply that echoes the request's transmit time is taken; every
  // other datagram is dropped.
  const auto judge = [&](const std::uint8_t* data, std::size_t length, bool truncated) {
    const bool reply = !truncated && length >= NTPGramSize &&
                       std::equal(header.begin() + NTPTransmitOffset, header.end(), data + NTPOriginateOffset) &&
                       FNts.Authentic({data, length});
    return reply ? TIdDatagramAction::Take : TIdDatagramAction::Drop;
  };
  const std::size_t length = ReceiveBuffer(buffer, judge);
  TakeNoReply();
  FNts.Finish(length != 0);
  if (length == 0 || (!LastArrival() && DataWaitedOutLongTurn())) return 0;
  return TakeReply(ParseNTPGram(std::span<const std::uint8_t, NTPGramSize>(buffer.data(), NTPGramSize)));
}

void TIdNtsSNTP::ForgetKeysWithDatesLeftForLater() {
  if (const TNtsSession* session = FNts.Session(); session && session->DatesLeftForLater) FNts.Forget();
}
