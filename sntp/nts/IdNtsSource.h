#pragma once
// An NTS server as a sync's source of time: its exchanges are NTS's (IdNtsSNTP.h), its
// answers authenticated, and what its key exchange gave (the certificate, its key and
// anchor, the server's warnings) goes with each.

#include <string>

#include "sntp/IdSntpSource.h"
#include "sntp/nts/IdNtsSNTP.h"

class TNtsSource final : public TSntpSource {
public:
  explicit TNtsSource(const std::string& text);

  void CheckText() const override;
  bool ErrorFailsTheSync() const override { return true; }
  void SetCertificateDates(TCertificateDates dates) override { Nts().SetCertificateDates(dates); }
  void ForgetWhatLeftTheDatesForLater() override { Nts().ForgetKeysWithDatesLeftForLater(); }
  TServerAnswer Ask() override;
  bool FailedBeforeItsRequest() const override { return Nts().LastKeyExchangeFailed(); }
  TSecondRound SecondRound(std::string& why) const override;
  void TellGate(TKissOfDeathGate& gate, const std::string& server, const TServerAnswer& answer,
                TKissOfDeathGate::TClock::time_point now) const override;
  bool Authenticated() const override { return true; }
  std::string Source() const override;
  std::string StepSource() const override;

  // The keys and cookies kept; nothing before a key exchange.
  const TNtsSession* Session() const { return Nts().NtsSession(); }
  // Its client, whose exchanges it makes.
  TIdNtsSNTP& NtsClient() { return Nts(); }

private:
  TIdNtsSNTP& Nts() { return static_cast<TIdNtsSNTP&>(Client()); }
  const TIdNtsSNTP& Nts() const { return static_cast<const TIdNtsSNTP&>(Client()); }
};
