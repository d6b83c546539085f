#include "sntp/nts/IdNtsClient.h"

#include <chrono>

#include "sntp/nts/IdNtsKeyExchange.h"
#include "sntp/nts/IdNtsRecords.h"
#include "sntp/tls/IdTlsLibrary.h"

void TNtsClient::Prepare(const TNtsServer& server, const std::string& text, TCertificateDates dates) {
  FLastWasNak = false;
  if (FSession && (FText != text || FSession->Cookies.empty() ||
                   (FSession->DatesLeftForLater && dates == TCertificateDates::Check)))
    FSession.reset();
  if (!FSession) {
    FSession = NtsKeyExchange(server, std::chrono::milliseconds(FKeyExchangeTimeout), dates);
    FText = text;
  }
}

std::vector<std::uint8_t> TNtsClient::Seal(std::span<const std::uint8_t> header) {
  TNtsSession& session = *FSession;
  std::array<std::uint8_t, NtsNonceSize> nonce;
  TlsLibrary().RandomBytes(FUniqueId);
  TlsLibrary().RandomBytes(nonce);
  const std::vector<std::uint8_t> cookie = std::move(session.Cookies.front());
  session.Cookies.erase(session.Cookies.begin());
  // As many placeholders as bring the supply back to a full one.
  const std::size_t placeholders = NtsMaxCookies - 1 - session.Cookies.size();
  FReply = {};
  FNak = false;
  return NtsRequest(header, FUniqueId, cookie, placeholders, nonce, session.Keys.ClientToServer);
}

bool TNtsClient::Authentic(std::span<const std::uint8_t> datagram) {
  FReply = CheckNtsReply(datagram, FUniqueId, FSession->Keys.ServerToClient);
  FNak = FNak || FReply.Verdict == TNtsReplyVerdict::Nak;
  return FReply.Verdict == TNtsReplyVerdict::Authentic;
}

void TNtsClient::Finish(bool replied) {
  if (!replied) {
    if (FNak) {
      FLastWasNak = true;
      FSession.reset();
    }
    return;
  }
  for (auto& fresh : FReply.Cookies)
    if (FSession->Cookies.size() < NtsMaxCookies && !fresh.empty()) FSession->Cookies.push_back(std::move(fresh));
  FCertificateSubject = FSession->CertificateSubject;
}
