#pragma once
// One server of a sync, whichever kind of time it gives: plain SNTP (IdSntpSource.h),
// NTS (nts/IdNtsSource.h), or a web server's Date over HTTPS (web/IdWebSource.h). The
// kind is chosen once, when the server's text is read (MakeTimeSource,
// IdTimeSources.h); the sync asks its servers through this type alone, and what each
// gave comes back as a whole answer (TServerAnswer, IdVote.h) that the vote, the step
// rule and the record read.

#include <chrono>
#include <optional>
#include <string>

#include "sntp/IdDateTime.h"
#include "sntp/IdKissOfDeath.h"
#include "sntp/IdVote.h"
#include "sntp/os/IdClockSetter.h"
#include "sntp/tls/IdCertificateDates.h"

class TIdSNTP;

// What the second round of a sync does with a server whose first exchange gave an
// answer.
enum class TSecondRound {
  AskAgain,    // it is asked again, and the clock is set by that exchange
  KeepAnswer,  // its first answer stands (a web server's search, which a second would repeat)
  NotAgain,    // it is not asked again now, for the reason given
};

class TTimeSource {
public:
  virtual ~TTimeSource() = default;

  // Takes the settings of the window's client: the port, the time-outs, the stratum check.
  virtual void Follow(const TIdSNTP& like) = 0;
  // Raises, as the first exchange would, where its text names no server of its kind
  // ("nts:foo"); a plain server's text is a name, whatever it holds.
  virtual void CheckText() const {}
  // Whether an error that it raises as the one server of a sync fails the sync, the
  // status line saying so besides the box (an NTS server that can't be had
  // authenticated); else the status stands, as the window's design has it.
  virtual bool ErrorFailsTheSync() const { return false; }
  // How a certificate that is good but for its dates is weighed; a kind without
  // certificates has nothing to weigh.
  virtual void SetCertificateDates(TCertificateDates) {}
  // Drops what was made without the certificate's dates, for the next sync to check them.
  virtual void ForgetWhatLeftTheDatesForLater() {}

  // One exchange (a search, for a web server): the whole answer, Answered or NoTime.
  // Raises what the exchange raises; `FailedBeforeItsRequest` then says whether that
  // was before a request could go (a key exchange, a connection), which tells how far
  // the network let it.
  virtual TServerAnswer Ask() = 0;
  virtual bool FailedBeforeItsRequest() const { return false; }

  // Whether its answers are authenticated: a plain server beside authenticated ones has
  // no vote, and is asked nothing.
  virtual bool Authenticated() const = 0;
  // What the second round does with it after an answer; `why` gets the reason of
  // NotAgain.
  virtual TSecondRound SecondRound(std::string& why) const = 0;
  // Tells the gate of the automatic sync what the last exchange brought (`answer`).
  virtual void TellGate(TKissOfDeathGate& gate, const std::string& server, const TServerAnswer& answer,
                        TKissOfDeathGate::TClock::time_point now) const = 0;

  // As the one server of a sync: where the time came from ("time.example.com, plain
  // SNTP, not authenticated"), and the same as a big change's question says it.
  virtual std::string Source() const = 0;
  virtual std::string StepSource() const = 0;
  // As the one server of a sync: whether the time its first exchange gave agrees with
  // the clock read `before` to the millisecond, as the window's design compares them;
  // nothing where its offset decides, as a list's does.
  virtual std::optional<bool> AgreesToTheMillisecond(TUtcTime before) const = 0;
  // A server alone, or the first of a list's majority, sets the clock: from its last
  // exchange, or by `offset` (days) with the time since its last answer counted in.
  virtual TClockSetting SetClockFromLastExchange() = 0;
  virtual TClockSetting SetClockByOffset(TDateTime offset, std::chrono::microseconds errorBound) = 0;
  // How far its last answer's time, moved on since, may be from the true time.
  virtual std::chrono::microseconds ErrorBound() const = 0;
};
