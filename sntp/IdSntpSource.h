#pragma once
// A plain SNTP server as a sync's source of time, its exchanges those of the SNTP
// client (IdSNTP.h); and the base of NTS's source, whose exchanges are made of the same
// parts (nts/IdNtsSource.h).

#include <memory>
#include <string>

#include "sntp/IdSNTP.h"
#include "sntp/IdTimeSource.h"

class TSntpSource : public TTimeSource {
public:
  explicit TSntpSource(const std::string& host);

  void Follow(const TIdSNTP& like) override;
  TServerAnswer Ask() override;
  TSecondRound SecondRound(std::string& why) const override;
  void TellGate(TKissOfDeathGate& gate, const std::string& server, const TServerAnswer& answer,
                TKissOfDeathGate::TClock::time_point now) const override;
  bool Authenticated() const override { return false; }
  std::string Source() const override;
  std::string StepSource() const override;
  std::optional<bool> AgreesToTheMillisecond(TUtcTime before) const override;
  TClockSetting SetClockFromLastExchange() override;
  TClockSetting SetClockByOffset(TDateTime offset, std::chrono::microseconds errorBound) override;
  std::chrono::microseconds ErrorBound() const override;

protected:
  TSntpSource(const std::string& host, std::unique_ptr<TIdSNTP> client);
  TIdSNTP& Client() { return *FClient; }
  const TIdSNTP& Client() const { return *FClient; }
  // One exchange of the client, as an answer of `kind`: its figures, where a reply came;
  // why it gave no time (`noReply` where nothing came); its interval, where it gave one.
  TServerAnswer AskClient(const char* kind, const char* noReply);

private:
  std::unique_ptr<TIdSNTP> FClient;
  TDateTime FTime = 0;  // what its last exchange gave
};
