#pragma once
// A web server as a sync's source of time: its Date over HTTPS, searched for the instant
// the second changes (IdWebTime.h). Its answer is authenticated by TLS, and no time
// authority; a search is not repeated in the sync's second round, and the automatic
// sync asks a web server at most once a minute.

#include <string>

#include "sntp/IdLocalClock.h"
#include "sntp/IdTimeSource.h"
#include "sntp/web/IdWebTime.h"

class TWebSource final : public TTimeSource {
public:
  explicit TWebSource(std::string text) : FText(std::move(text)) {}

  void Follow(const TIdSNTP& like) override;
  void CheckText() const override { ParseWebServer(FText); }
  void SetCertificateDates(TCertificateDates dates) override { FDates = dates; }
  TServerAnswer Ask() override;
  TSecondRound SecondRound(std::string&) const override { return TSecondRound::KeepAnswer; }
  void TellGate(TKissOfDeathGate& gate, const std::string& server, const TServerAnswer&,
                TKissOfDeathGate::TClock::time_point now) const override {
    gate.AskedWebServer(server, now);
  }
  bool Authenticated() const override { return true; }
  std::string Source() const override;
  std::string StepSource() const override;
  std::optional<bool> AgreesToTheMillisecond(TUtcTime) const override { return std::nullopt; }
  TClockSetting SetClockFromLastExchange() override;
  TClockSetting SetClockByOffset(TDateTime offset, std::chrono::microseconds errorBound) override;
  std::chrono::microseconds ErrorBound() const override;

private:
  std::string FText;
  TCertificateDates FDates = TCertificateDates::Check;
  TWebLimits FLimits;
  std::optional<TWebTime> FTime;                  // what the last search found, its offsets against the clock in use
  TLocalReading FReading;                         // the clock in use when the last search ended
  std::chrono::system_clock::time_point FReadAt;  // and the system clock then
};
