#pragma once
// The sync, from the servers a text names: one server, or a list that no single server
// of it can move (IdVote.h). Every server is asked at once, each on a thread of its
// own, while the window keeps its turns. A server alone sets the clock by its own
// exchange, a list by its majority. Keys made without their certificate's dates, for a
// list of three or more NTS servers, serve that sync alone.

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sntp/IdKissOfDeath.h"
#include "sntp/IdSNTP.h"
#include "sntp/IdStepRule.h"
#include "sntp/IdSyncDecision.h"
#include "sntp/IdTimeSource.h"
#include "sntp/IdVote.h"
#include "sntp/IdWorker.h"

struct TSyncReport {
  TSyncOutcome Outcome = TSyncOutcome::Failed;
  // "2 of 3 servers agree"; for the record, before what each server said.
  std::string Agreement;
  // The outcome in words: "clock set, hardware clock follows"; for a failed sync what
  // the error box says, without the servers' figures.
  std::string Reason;
  // The error box's text, where the sync has one: for a list that found no majority,
  // the reason, then who said what (a server alone has no vote to tell); for a clock
  // the system didn't let be set at a click or from the command line, why.
  std::string Box;
  std::vector<TServerAnswer> Answers;   // in the order typed
  bool Alone = false;                   // the text named one server
  double ClockChange = 0;               // seconds the clock was moved, 0 when it wasn't
  std::chrono::nanoseconds Stepped{0};  // the step made, to the nanosecond, as the clock took it
  // Why a sync set nothing, in a few words: "no server answered", "you said no", "only
  // root and members of the group quorvel may set the clock". Empty for a sync that set
  // the clock or found it in step.
  std::string Why;
  // Where the sync brought a time (set, in step, or not set by the step rule or the
  // system): seconds the clock was off by it, and who gave it, in words
  // ("time.example.com, plain SNTP, not authenticated", "3 of 4 NTS servers agree").
  std::optional<double> Offset;
  std::string Source;
};

// The most servers a list may name: public lists of NTS servers advise four to ten,
// and each server costs a thread, a socket and a key exchange.
inline constexpr std::size_t MostServersInAList = 16;

// A list longer than MostServersInAList, refused before anything is made for it.
class EIdServerListTooLong : public EIdException {
public:
  explicit EIdServerListTooLong(std::size_t servers);
};

class TServerGroup {
public:
  using TWorkerMaker = std::function<std::unique_ptr<TIdWorker>()>;
  // Each server's exchanges run on a worker that `makeWorker` starts.
  explicit TServerGroup(TWorkerMaker makeWorker = [] { return std::make_unique<TIdWorker>(); });

  // Syncs from the servers of `text`, as ServerList splits it; a text that names no
  // more than one is one server, exactly as typed (blanks and all, as name resolution
  // gets it), each of the kind its text says (IdTimeSources.h). Each is set as `like`
  // is (port, time-outs, the stratum check).
  // The gate lets each server be asked: a click (or the command line) asks every one,
  // a tick heeds each one's Kiss-o'-Death and failed key exchange. A first round of
  // exchanges; when the clock differs from the time by a millisecond or more, a second
  // round, without the servers that raised, sent a NAK or a Kiss-o'-Death; the clock is
  // set by it within the step rule (IdStepRule.h), `askUser` asking the user. The keys,
  // cookies and Kiss-o'-Death state of each server are kept while the text stays the
  // same.
  //
  // A server alone behaves as the window's design has it: its first exchange's
  // exceptions reach the caller, a later failure is the sync's outcome without a box,
  // and the clock is set from the reading of its last exchange. Raises
  // EIdServerListTooLong for a list too long, and what starting a server's worker
  // raised; either way the group stays as it was.
  TSyncReport Sync(const std::string& text, const TIdSNTP& like, TSyncTrigger trigger, const TStepAsker& askUser);

  // The source of a server of the last sync's text; nullptr for one not in it.
  TTimeSource* Source(const std::string& server);
  const TTimeSource* Source(const std::string& server) const;

private:
  struct TMember {
    std::string Server;
    std::unique_ptr<TTimeSource> Source;
    std::unique_ptr<TIdWorker> Worker;  // the thread its exchanges run on
    TKissOfDeathGate Gate;
    bool Votes = true;
    std::exception_ptr Raised;  // what its last exchange raised
  };

  bool Alone() const { return FMembers.size() == 1; }
  void Follow(const std::string& text, const TIdSNTP& like);
  // Which servers may be asked now; the others' answers say why not.
  std::vector<bool> Admit(std::vector<TServerAnswer>& answers, TSyncTrigger trigger);
  // Asks each member marked in `ask` at once; the others keep their answer in `answers`.
  void Ask(std::vector<TServerAnswer>& answers, const std::vector<bool>& ask);
  // Raises again what the first exchange of a server alone raised.
  [[noreturn]] void RaiseTheFirstError(const TServerAnswer& answer) const;
  TVote Vote(std::vector<TServerAnswer>& answers, TUtcTime clock) const;
  // Why the clock needs no setting by the first round; nothing when it does.
  std::optional<std::string> InStep(const TVote& first, TUtcTime before) const;
  TStepQuestion StepQuestion(const TVote& vote, const std::vector<TServerAnswer>& answers) const;
  std::string SourceOf(const TVote& vote, const std::vector<TServerAnswer>& answers) const;
  TClockSetting SetClock(const TVote& vote, const std::vector<TServerAnswer>& answers, TStepVerdict verdict);

  TWorkerMaker FMakeWorker;
  std::string FText;
  std::vector<TMember> FMembers;
};
