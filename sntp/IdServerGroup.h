#pragma once
// The sync from a list of servers, which no single server of it can move. Every server
// is asked at once, each on a thread of its own, while the window keeps its turns; the
// clock is set only when more than half of the servers that vote have replies whose
// intervals share a point, to the middle of what they share. One server typed twice is
// one voice, and so are servers whose certificates have one key. Where the list holds
// NTS servers only they vote and the plain ones are asked nothing, so such a list
// never takes unauthenticated time, and an NTS server whose certificate chain isn't
// valid at the time agreed on has no vote. In a list of three or more NTS servers, a
// certificate that is good but for its dates still votes (the local clock may be what
// is wrong) while no server's certificate is valid at this computer's time: the time
// agreed on then needs three servers or more, and keys made so serve that sync alone.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sntp/IdAgreement.h"
#include "sntp/IdKissOfDeath.h"
#include "sntp/IdReach.h"
#include "sntp/IdSNTP.h"
#include "sntp/IdStepRule.h"
#include "sntp/IdSyncDecision.h"
#include "sntp/IdWorker.h"

enum class TServerState {
  Answered,  // gave a time
  NoTime,    // was asked and gave no time (no reply, an unusable one, a NAK)
  Failed,    // its exchange raised (a lookup, the key exchange)
  HeldBack,  // an automatic sync sent it nothing (a Kiss-o'-Death, a failed key exchange)
  NotAsked,  // a plain server in a list with NTS servers
};

// What one server of the list said in a sync.
struct TServerAnswer {
  std::string Server;  // as typed
  TServerState State = TServerState::NotAsked;
  std::string Address;  // the address asked; empty when nothing was sent
  std::string Detail;   // why it gave no time, in words
  int Stratum = 0;
  double Offset = 0;  // seconds: the local clock's offset from it
  double Delay = 0;   // seconds: the round trip
  bool Authenticated = false;
  std::string Certificate;                       // who its NTS certificate named
  std::vector<std::uint8_t> PublicKey;           // its NTS certificate's key
  std::optional<TCertificateValidity> Validity;  // when its NTS certificate chain is valid
  bool DatesLeftForLater = false;                // this computer's clock was outside Validity...
  bool DatesRefused = false;                     // ... and the key exchange failed for it
  std::optional<TOffsetInterval> Interval;       // where its reply says the true offset lies
  bool Used = false;                             // in the agreement the clock was set by
  bool Outvoted = false;                         // gave a time outside the agreement of the majority
  // An earlier server of the list asked at the same address, or whose certificate has
  // the same key (SameKey): one voice.
  std::string SameServerAs;
  bool SameKey = false;
  // Why the time it gave has no vote, in words: its certificate is not valid at the
  // time agreed on, or not at this computer's time where another server's is. Empty
  // while it votes.
  std::string NoVote;
  TReach Reach = TReach::Further;  // how far its exchange got, when it failed
};

struct TGroupReport {
  TSyncOutcome Outcome = TSyncOutcome::Failed;
  // "2 of 3 servers agree"; for the record, before what each server said.
  std::string Agreement;
  // The outcome in words: "clock set, hardware clock follows"; for a failed sync what
  // the error box says, without the servers' figures.
  std::string Reason;
  // For a failed sync, the error box's text: the reason, then who said what.
  std::string Box;
  std::vector<TServerAnswer> Answers;  // in the order typed
  double ClockChange = 0;              // seconds the clock was moved, 0 when it wasn't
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

  // Syncs from the servers of `text` (two or more, as ServerList splits it), each
  // client set as `like` is (port, time-outs, the stratum check), in the way a sync
  // of one server is made: a first round of exchanges, and when the clock differs
  // from what the majority says by a millisecond or more, a second round whose
  // agreement sets it, within the step rule (IdStepRule.h), `askUser` asking the
  // user. The keys, cookies and Kiss-o'-Death state of each server are kept while the
  // text stays the same; a click asks every server, a tick heeds each one's
  // Kiss-o'-Death and failed key exchange. Raises EIdServerListTooLong for a list too
  // long, and what starting a server's worker raised; either way the group stays as
  // it was.
  TGroupReport Sync(const std::string& text, const TIdSNTP& like, TSyncTrigger trigger, const TStepAsker& askUser);

  // The client that asks a server of the list; nullptr for one not in it.
  TIdSNTP* Client(const std::string& server);

private:
  struct TMember {
    std::string Server;
    std::unique_ptr<TIdSNTP> Client;
    std::unique_ptr<TIdWorker> Worker;  // the thread its exchanges run on
    TKissOfDeathGate Gate;
    bool Votes = true;
  };
  struct TDecision;

  void Follow(const std::string& text, const TIdSNTP& like);
  // Asks each member marked in `ask` at once; the others keep their answer in `answers`.
  void Ask(std::vector<TServerAnswer>& answers, const std::vector<bool>& ask);
  TDecision Decide(std::vector<TServerAnswer>& answers) const;
  // What stands behind the time a decision agrees on, and what a person weighs of it.
  static TStepWarrant StepWarrantOf(const TDecision& decision, const std::vector<TServerAnswer>& answers);
  static TStepQuestion StepQuestionOf(const TDecision& decision, const std::vector<TServerAnswer>& answers);

  TWorkerMaker FMakeWorker;
  std::string FText;
  std::vector<TMember> FMembers;
};
