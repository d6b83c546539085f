#include "sntp/IdServerGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <future>

#include "sntp/IdAntiFreeze.h"
#include "sntp/IdException.h"
#include "sntp/IdHost.h"
#include "sntp/IdServerList.h"
#include "sntp/IdStepRule.h"
#include "sntp/nts/IdNtsKeyExchange.h"

namespace {

// The fewest servers whose agreement may set a clock that their certificates' dates
// say is wrong: one stolen key of an expired certificate must not be enough, nor two.
constexpr std::size_t FewestForDatesLeftForLater = 3;

// The millisecond the conversions of one exchange can lose.
constexpr double ArithmeticError = 0.001;

std::string Seconds(double seconds) {
  char text[48];
  std::snprintf(text, sizeof text, "%+.3f s", seconds);
  return text;
}

std::string CertificateHost(const std::string& server) {
  const std::optional<TNtsServer> nts = ParseNtsServer(server);
  return nts ? Unbracketed(nts->Host) : server;
}

// One server's exchange, on a thread of its own.
TServerAnswer AskOne(const std::string& server, TIdSNTP& client) {
  TServerAnswer answer;
  answer.Server = server;
  answer.State = TServerState::NoTime;
  TDateTime time = 0;
  try {
    time = client.GetDateTime();
  } catch (const EIdNtsCertificateDates& error) {
    // The advice, with the dates, is given once for the whole list.
    answer.State = TServerState::Failed;
    answer.Detail = error.Failure();
    answer.Validity = error.Certificate().Validity;
    answer.DatesRefused = true;
    return answer;
  } catch (const Exception& error) {
    answer.State = TServerState::Failed;
    answer.Detail = MessageOnOneLine(error);
    answer.Reach = ReachOf(error, client.LastKeyExchangeFailed());
    return answer;
  }
  answer.Address = AddressText(client.LastPeer().Address);
  if (time == 0) {
    answer.Detail = NoTimeReason(client);
    return answer;
  }
  const TNTPGram& reply = *client.LastReply();
  answer.State = TServerState::Answered;
  answer.Stratum = reply.Head2;
  answer.Offset = client.GetAdjustmentTime() * 86400;
  answer.Delay = client.RoundTripDelay() * 86400;
  answer.Authenticated = client.UsesNts();
  if (const TNtsSession* session = client.NtsSession(); answer.Authenticated && session) {
    answer.Certificate = session->CertificateSubject;
    answer.PublicKey = session->PublicKey;
    answer.Validity = session->Validity;
    answer.DatesLeftForLater = session->DatesLeftForLater;
  }
  // Half the round trip either way, the server's own distance from its reference,
  // and what the arithmetic can lose.
  const double radius = std::max(answer.Delay, 0.0) / 2 + reply.RootDelay / NTPShortUnitsPerSecond / 2 +
                        reply.RootDispersion / NTPShortUnitsPerSecond + ArithmeticError;
  answer.Interval = TOffsetInterval{answer.Offset - radius, answer.Offset + radius};
  return answer;
}

// "A +0.002 s, B no reply within the time-out" of the servers that vote.
std::string WhoSaidWhat(const std::vector<TServerAnswer>& answers) {
  std::string text;
  for (const TServerAnswer& answer : answers) {
    if (answer.State == TServerState::NotAsked) continue;
    if (!text.empty()) text += ", ";
    text += answer.Server + " " + (answer.State == TServerState::Answered ? Seconds(answer.Offset) : answer.Detail);
    if (!answer.SameServerAs.empty())
      text += std::string(answer.SameKey ? " (the same certificate key as " : " (the same server as ") +
              answer.SameServerAs + ")";
    if (!answer.NoVote.empty()) text += " (" + answer.NoVote + ")";
  }
  return text;
}

// What the box says first when every server asked failed alike (offline, NTS blocked).
std::string UnreachedAdviceOf(const std::vector<TServerAnswer>& answers) {
  std::vector<TReach> failures;
  for (const TServerAnswer& answer : answers) {
    if (answer.State == TServerState::NotAsked || answer.State == TServerState::HeldBack) continue;
    if (answer.State != TServerState::Failed) return "";
    failures.push_back(answer.Reach);
  }
  return UnreachedAdvice(failures);
}

}  // namespace

struct TServerGroup::TDecision {
  std::optional<TAgreement> Agreement;  // the one the clock may be set by
  std::string Summary;                  // "2 of 3 servers agree"
  std::string Refusal;                  // why no time may be set; empty when one may
  std::string Advice;                   // what the user may do about it, where there is something
  bool DatesLeftForLater = false;       // the agreement stands on certificates not valid by this clock
  std::size_t Voters = 0;               // the servers that vote
};

EIdServerListTooLong::EIdServerListTooLong(std::size_t servers)
    : EIdException("A list of " + std::to_string(servers) + " servers is too long: a list may name at most " +
                   std::to_string(MostServersInAList) + "; public lists of NTS servers advise four to ten") {}

TServerGroup::TServerGroup(TWorkerMaker makeWorker) : FMakeWorker(std::move(makeWorker)) {}

TIdSNTP* TServerGroup::Client(const std::string& server) {
  for (TMember& member : FMembers)
    if (member.Server == server) return member.Client.get();
  return nullptr;
}

void TServerGroup::Follow(const std::string& text, const TIdSNTP& like) {
  if (text != FText) {
    // Another text starts afresh, as another server name does. The members are made
    // aside and taken only when every one exists, so a worker that can't start leaves
    // the group as it was.
    const std::vector<std::string> servers = ServerList(text);
    if (servers.size() > MostServersInAList) throw EIdServerListTooLong(servers.size());
    std::size_t nts = 0;
    for (const std::string& server : servers) nts += MeantAsNtsServer(server) ? 1 : 0;
    std::vector<TMember> members;
    members.reserve(servers.size());
    for (const std::string& server : servers) {
      TMember& member = members.emplace_back();
      member.Server = server;
      member.Client = std::make_unique<TIdSNTP>();
      member.Worker = FMakeWorker();
      member.Votes = nts == 0 || MeantAsNtsServer(server);
      member.Client->SetHost(server);
      member.Client->SetCertificateDates(nts >= FewestForDatesLeftForLater ? TCertificateDates::LeaveForLater
                                                                           : TCertificateDates::Check);
    }
    FMembers = std::move(members);
    FText = text;
  }
  for (TMember& member : FMembers) {
    member.Client->SetPort(like.Port());
    member.Client->SetReceiveTimeout(like.ReceiveTimeout());
    member.Client->SetCheckStratum(like.CheckStratum());
    member.Client->SetKeyExchangeTimeout(like.KeyExchangeTimeout());
  }
}

void TServerGroup::Ask(std::vector<TServerAnswer>& answers, const std::vector<bool>& ask) {
  std::vector<std::future<void>> exchanges;
  for (std::size_t i = 0; i < FMembers.size(); ++i)
    if (ask[i])
      exchanges.push_back(
          FMembers[i].Worker->Run([&, i] { answers[i] = AskOne(FMembers[i].Server, *FMembers[i].Client); }));
  // Every exchange has ended when this goes on, whatever one of them raised.
  std::exception_ptr raised;
  for (std::future<void>& exchange : exchanges) {
    try {
      TIdAntiFreeze::Await(exchange);
    } catch (...) {
      if (!raised) raised = std::current_exception();
    }
  }
  if (raised) std::rethrow_exception(raised);
  // Each server's gate hears what its exchange brought, and of a failed key exchange.
  for (std::size_t i = 0; i < FMembers.size(); ++i) {
    if (!ask[i]) continue;
    TMember& member = FMembers[i];
    const TKissOfDeathGate::TClock::time_point now = TKissOfDeathGate::TClock::now();
    if (answers[i].State == TServerState::Failed) {
      if (member.Client->LastKeyExchangeFailed()) member.Gate.KeyExchangeFailed(member.Server, now);
    } else if (member.Client->LastWasNak()) {
      member.Gate.NakReceived(member.Server, now);
    } else {
      member.Gate.Heard(member.Server, member.Client->LastReply(), answers[i].State == TServerState::Answered, now);
    }
  }
}

TServerGroup::TDecision TServerGroup::Decide(std::vector<TServerAnswer>& answers) const {
  std::size_t voters = 0;
  std::vector<std::optional<TOffsetInterval>> intervals;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    answers[i].Used = answers[i].Outvoted = answers[i].SameKey = false;
    answers[i].SameServerAs.clear();
    answers[i].NoVote.clear();
    // One server typed twice (by its name and its address, say) is one voice; so is one
    // key behind several names (a certificate for them all, or a key they share).
    for (std::size_t earlier = 0; earlier < i && !answers[i].Address.empty(); ++earlier) {
      if (!FMembers[earlier].Votes || answers[earlier].Address.empty() || !answers[earlier].SameServerAs.empty())
        continue;
      const bool samePeer = FMembers[earlier].Client->LastPeer() == FMembers[i].Client->LastPeer();
      const bool sameKey = !answers[i].PublicKey.empty() && answers[earlier].PublicKey == answers[i].PublicKey;
      if (samePeer || sameKey) {
        answers[i].SameServerAs = answers[earlier].Server;
        answers[i].SameKey = !samePeer;
        break;
      }
    }
    const bool votes = FMembers[i].Votes && answers[i].SameServerAs.empty();
    voters += votes ? 1 : 0;
    intervals.push_back(votes ? answers[i].Interval : std::nullopt);
  }
  // More than half of the servers typed, not of those that answered: a server kept
  // silent can't hand the vote to the rest.
  const std::size_t needed = voters / 2 + 1;
  TDecision decision;
  decision.Voters = voters;
  const auto clock = std::chrono::floor<std::chrono::seconds>(LocalClock().Read());
  // A server whose certificate is valid at this computer's time is evidence that this
  // clock is right: then certificates valid only at other times (old keys of expired
  // certificates, say, which are kept the least carefully) have no vote.
  const bool someValidNow = std::any_of(answers.begin(), answers.end(), [&](const TServerAnswer& answer) {
    return answer.State == TServerState::Answered && answer.Validity && answer.Validity->Holds(clock);
  });
  for (std::size_t i = 0; i < answers.size() && someValidNow; ++i) {
    if (!answers[i].DatesLeftForLater || !intervals[i]) continue;
    answers[i].NoVote =
        "its certificate is not valid at this computer's time, " + UtcMinuteText(clock) + ", where another server's is";
    intervals[i].reset();
  }
  // Certificates not valid by this clock, and none that is, say it may be the one that is wrong.
  std::vector<TCertificateDatesOf> outOfDate;
  for (const TServerAnswer& answer : answers)
    if (answer.DatesLeftForLater || answer.DatesRefused)
      outOfDate.push_back({CertificateHost(answer.Server), *answer.Validity});
  if (!outOfDate.empty() && !someValidNow) decision.Advice = CertificateDatesAdvice(clock, outOfDate);
  // NTS servers whose certificates are not valid at the time they agree on (keys of
  // expired certificates, say) don't vote, whatever this clock says; the others agree anew.
  std::optional<TAgreement> agreement = LargestAgreement(intervals);
  while (agreement) {
    const auto agreed = clock + std::chrono::seconds(std::llround(agreement->Middle()));
    bool dropped = false;
    for (const std::size_t member : agreement->Members) {
      if (!answers[member].Validity || answers[member].Validity->Holds(agreed)) continue;
      answers[member].NoVote = "its certificate is not valid at " + UtcMinuteText(agreed) + ", the time agreed on";
      intervals[member].reset();
      dropped = true;
    }
    if (!dropped) break;
    agreement = LargestAgreement(intervals);
  }
  const std::size_t agreeing = agreement ? agreement->Members.size() : 0;
  decision.Summary = std::to_string(agreeing) + " of " + std::to_string(voters) + " servers agree";
  if (agreeing < needed) {
    decision.Refusal = decision.Summary + "; a time is set when " + std::to_string(needed) + " do";
    return decision;
  }
  if (!agreement->Unique) {
    decision.Refusal = decision.Summary + " on one time, and as many on another; a time is set when " +
                       std::to_string(needed) + " agree on one alone";
    return decision;
  }
  decision.DatesLeftForLater = std::any_of(agreement->Members.begin(), agreement->Members.end(),
                                           [&](std::size_t member) { return answers[member].DatesLeftForLater; });
  if (decision.DatesLeftForLater) {
    if (agreeing < FewestForDatesLeftForLater) {
      decision.Refusal = decision.Summary + "; with certificates valid at other dates than this computer's clock, " +
                         "a time is set when " + std::to_string(FewestForDatesLeftForLater) + " do";
      return decision;
    }
  }
  decision.Agreement = agreement;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    answers[i].Used = FMembers[i].Votes &&
                      std::find(agreement->Members.begin(), agreement->Members.end(), i) != agreement->Members.end();
    answers[i].Outvoted = intervals[i].has_value() && !answers[i].Used;
  }
  return decision;
}

TStepWarrant TServerGroup::StepWarrantOf(const TDecision& decision, const std::vector<TServerAnswer>& answers) {
  if (decision.DatesLeftForLater) return TStepWarrant::CertificateDatesLeftForLater;
  const std::vector<std::size_t>& members = decision.Agreement->Members;
  const bool authenticated =
      std::all_of(members.begin(), members.end(), [&](std::size_t member) { return answers[member].Authenticated; });
  return authenticated && members.size() >= FewestForTrustedMajority ? TStepWarrant::TrustedMajority
                                                                     : TStepWarrant::Ordinary;
}

TStepQuestion TServerGroup::StepQuestionOf(const TDecision& decision, const std::vector<TServerAnswer>& answers) {
  const std::vector<std::size_t>& members = decision.Agreement->Members;
  const std::string agree = std::to_string(members.size()) + " of " + std::to_string(decision.Voters);
  std::string source;
  if (!answers[members.front()].Authenticated)
    source = agree + " plain servers agree, not authenticated: anyone on the network path can send such answers";
  else if (decision.DatesLeftForLater)
    source = agree + " NTS servers agree, with certificates valid at that time but not at this computer's";
  else
    source = agree + " NTS servers agree, authenticated" +
             (members.size() < FewestForTrustedMajority ? ", but fewer than three" : "");
  return StepQuestionNow(std::move(source), decision.Agreement->Middle());
}

TGroupReport TServerGroup::Sync(const std::string& text, const TIdSNTP& like, TSyncTrigger trigger,
                                const TStepAsker& askUser) {
  Follow(text, like);
  TGroupReport report;
  // Keys made without their certificate's dates serve this sync alone.
  const auto finish = [&](TSyncOutcome outcome, std::string reason) {
    for (TMember& member : FMembers) member.Client->ForgetKeysWithDatesLeftForLater();
    report.Outcome = outcome;
    report.Reason = std::move(reason);
    return report;
  };

  std::vector<TServerAnswer>& answers = report.Answers;
  answers.resize(FMembers.size());
  std::vector<bool> ask(FMembers.size(), false);
  for (std::size_t i = 0; i < FMembers.size(); ++i) {
    TMember& member = FMembers[i];
    answers[i].Server = member.Server;
    if (!member.Votes) {
      answers[i].Detail = "not asked: beside NTS servers a plain server has no vote";
      continue;
    }
    if (trigger == TSyncTrigger::User) {
      member.Gate.UserAsks(member.Server);
    } else if (const std::optional<std::string> held =
                   member.Gate.HoldsBack(member.Server, TKissOfDeathGate::TClock::now())) {
      answers[i].State = TServerState::HeldBack;
      answers[i].Detail = *held;
      continue;
    }
    ask[i] = true;
  }
  if (std::find(ask.begin(), ask.end(), true) == ask.end())
    return finish(TSyncOutcome::Withheld, "automatic requests held back for every server");

  Ask(answers, ask);
  TDecision decision = Decide(answers);
  // The clock is set when it differs by a millisecond or more.
  if (decision.Agreement && std::fabs(decision.Agreement->Middle()) < 0.001) {
    report.Agreement = decision.Summary;
    return finish(TSyncOutcome::NotNeeded, "no need, the clocks agree to the millisecond");
  }
  // A second round, as a sync of one server makes a second exchange to set the clock
  // by; a server that raised, sent a NAK, or asked to be asked less is not asked again.
  for (std::size_t i = 0; i < FMembers.size(); ++i) {
    const TIdSNTP& client = *FMembers[i].Client;
    const bool kissed = client.LastReply() && HeededKissCode(*client.LastReply());
    ask[i] = ask[i] && answers[i].State != TServerState::Failed && !client.LastWasNak() && !kissed;
  }
  Ask(answers, ask);
  decision = Decide(answers);
  report.Agreement = decision.Summary;
  if (!decision.Agreement) {
    const std::string unreached = UnreachedAdviceOf(answers);
    report.Box = (unreached.empty() ? "" : unreached + " ") + decision.Refusal + ": " + WhoSaidWhat(answers) +
                 (decision.Advice.empty() ? "" : ". " + decision.Advice);
    return finish(TSyncOutcome::Failed, decision.Refusal);
  }

  const TAgreement& agreement = *decision.Agreement;
  const TStepDecision step = WeighStep(StepQuestionOf(decision, answers), StepWarrantOf(decision, answers),
                                       trigger == TSyncTrigger::User, askUser);
  if (!step.Made()) return finish(TSyncOutcome::NotSet, step.Reason);
  const std::chrono::duration<double> halfWidth((agreement.High - agreement.Low) / 2);
  const TClockSetting setting = FMembers[agreement.Members.front()].Client->SetClockByOffset(
      agreement.Middle() / 86400, std::chrono::ceil<std::chrono::microseconds>(halfWidth));
  if (!setting.Set) return finish(TSyncOutcome::NotSet, NotAllowedReason);
  report.ClockChange = agreement.Middle();
  std::string reason = ClockSetReason(setting, step.Verdict);
  if (decision.DatesLeftForLater)
    reason = "clock was " + ClockStanding(agreement.Middle()) + "; set from " +
             std::to_string(agreement.Members.size()) +
             " NTS servers whose certificates are valid at the time they agree on: " + reason;
  return finish(TSyncOutcome::Set, reason);
}
