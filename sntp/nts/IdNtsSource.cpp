#include "sntp/nts/IdNtsSource.h"

#include "sntp/IdHostText.h"
#include "sntp/IdServerWords.h"
#include "sntp/nts/IdNtsKeyExchange.h"

namespace {

constexpr const char* NakReason =
    "NTS NAK: the server takes this program's cookies no more; the next sync starts with a new key exchange";

}  // namespace

TNtsSource::TNtsSource(const std::string& text) : TSntpSource(text, std::make_unique<TIdNtsSNTP>()) {}

void TNtsSource::CheckText() const { ParseNtsServer(Client().Host()); }

TServerAnswer TNtsSource::Ask() {
  TServerAnswer answer = AskClient("NTS", "no authenticated reply within the time-out");
  answer.CertificateHost = Unbracketed(ParseNtsServer(Client().Host()).Host);
  if (Nts().LastWasNak()) answer.Detail = NakReason;
  const TNtsSession* session = Nts().NtsSession();
  if (!answer.Figures.empty()) {
    answer.Figures += ", authenticated by NTS (" +
                      CertificateText(Nts().CertificateSubject(), session ? session->Anchor : TTrustAnchor()) + ")";
    // The server may warn at the key exchange; the record is where the user can see it.
    if (session && !session->Warnings.empty()) {
      answer.Figures += " with key-exchange warning";
      for (const std::uint16_t code : session->Warnings) answer.Figures += " " + std::to_string(code);
    }
  }
  if (answer.State != TServerState::Answered) return answer;
  answer.Authenticated = true;
  if (session) {
    answer.Certificate = session->CertificateSubject;
    answer.PublicKey = session->PublicKey;
    answer.Validity = session->Validity;
    answer.Anchor = session->Anchor;
    answer.DatesLeftForLater = session->DatesLeftForLater;
  }
  return answer;
}

TSecondRound TNtsSource::SecondRound(std::string& why) const {
  if (Nts().LastWasNak()) {
    why = NakReason;
    return TSecondRound::NotAgain;
  }
  return TSntpSource::SecondRound(why);
}

void TNtsSource::TellGate(TKissOfDeathGate& gate, const std::string& server, const TServerAnswer& answer,
                          TKissOfDeathGate::TClock::time_point now) const {
  if (answer.State == TServerState::Failed) {
    if (Nts().LastKeyExchangeFailed()) gate.KeyExchangeFailed(server, now);
  } else if (Nts().LastWasNak()) {
    gate.NakReceived(server, now);
  } else {
    TSntpSource::TellGate(gate, server, answer, now);
  }
}

std::string TNtsSource::Source() const { return Client().Host() + ", NTS, authenticated"; }

std::string TNtsSource::StepSource() const {
  return Client().Host() + ", one NTS server, authenticated (certificate " + Nts().CertificateSubject() +
         "), but alone: it may still be wrong";
}
