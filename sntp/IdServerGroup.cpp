#include "sntp/IdServerGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <future>

#include "sntp/IdAntiFreeze.h"
#include "sntp/IdException.h"
#include "sntp/IdHost.h"
#include "sntp/IdLocalClock.h"
#include "sntp/IdServerList.h"
#include "sntp/IdStepLedger.h"
#include "sntp/IdStepRule.h"
#include "sntp/IdTimeSources.h"

namespace {

// One server's exchange, on a thread of its own: what it gave, and what it raised.
TServerAnswer AskOne(const std::string& server, TTimeSource& source, std::exception_ptr& raised) {
  raised = nullptr;
  TServerAnswer answer;
  try {
    answer = source.Ask();
  } catch (const EIdNtsCertificateDates& error) {
    raised = std::current_exception();
    // The advice, with the dates, is given once for the whole list.
    answer.State = TServerState::Failed;
    answer.Detail = error.Failure();
    answer.Validity = error.Certificate().Validity;
    answer.DatesRefused = true;
  } catch (const Exception& error) {
    raised = std::current_exception();
    answer.State = TServerState::Failed;
    answer.Detail = MessageOnOneLine(error);
    answer.Reach = ReachOf(error, source.FailedBeforeItsRequest());
  }
  answer.Server = server;
  return answer;
}

// Whether no server asked sent anything back: no time, and no answer that gave none.
bool NoServerAnswered(const std::vector<TServerAnswer>& answers) {
  return std::all_of(answers.begin(), answers.end(), [](const TServerAnswer& answer) {
    return answer.State != TServerState::Answered && answer.Figures.empty();
  });
}

}  // namespace

EIdServerListTooLong::EIdServerListTooLong(std::size_t servers)
    : EIdException("A list of " + std::to_string(servers) + " servers is too long: a list may name at most " +
                   std::to_string(MostServersInAList) + "; public lists of NTS servers advise four to ten") {}

TServerGroup::TServerGroup(TWorkerMaker makeWorker) : FMakeWorker(std::move(makeWorker)) {}

TTimeSource* TServerGroup::Source(const std::string& server) {
  for (TMember& member : FMembers)
    if (member.Server == server) return member.Source.get();
  return nullptr;
}

const TTimeSource* TServerGroup::Source(const std::string& server) const {
  return const_cast<TServerGroup&>(*this).Source(server);
}

void TServerGroup::Follow(const std::string& text, const TIdSNTP& like) {
  if (text != FText) {
    // Another text starts afresh, as another server name does. The members are made
    // aside and taken only when every one exists, so a worker that can't start leaves
    // the group as it was.
    std::vector<std::string> servers = ServerList(text);
    if (servers.size() <= 1) servers = {text};
    if (servers.size() > MostServersInAList) throw EIdServerListTooLong(servers.size());
    std::vector<TMember> members;
    members.reserve(servers.size());
    for (const std::string& server : servers) {
      TMember& member = members.emplace_back();
      member.Server = server;
      member.Source = MakeTimeSource(server);
      member.Worker = FMakeWorker();
    }
    // Plain servers beside authenticated ones have no vote.
    const std::size_t withCertificates = static_cast<std::size_t>(std::count_if(
        members.begin(), members.end(), [](const TMember& member) { return member.Source->Authenticated(); }));
    for (TMember& member : members) {
      member.Votes = withCertificates == 0 || member.Source->Authenticated();
      member.Source->SetCertificateDates(
          withCertificates >= FewestForDatesLeftForLater ? TCertificateDates::LeaveForLater : TCertificateDates::Check);
    }
    FMembers = std::move(members);
    FText = text;
  }
  for (TMember& member : FMembers) member.Source->Follow(like);
}

void TServerGroup::Ask(std::vector<TServerAnswer>& answers, const std::vector<bool>& ask) {
  std::vector<std::future<void>> exchanges;
  for (std::size_t i = 0; i < FMembers.size(); ++i)
    if (ask[i])
      exchanges.push_back(FMembers[i].Worker->Run([&, i] {
        TMember& member = FMembers[i];
        answers[i] = AskOne(member.Server, *member.Source, member.Raised);
      }));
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
    member.Source->TellGate(member.Gate, member.Server, answers[i], TKissOfDeathGate::TClock::now());
  }
}

TVote TServerGroup::Vote(std::vector<TServerAnswer>& answers, TUtcTime clock) const {
  std::vector<TVoter> voters;
  for (const TMember& member : FMembers) voters.push_back({member.Votes});
  return CountVotes(answers, voters, clock);
}

// The question of a change that needs a person's word: who gives the time, and how far.
TStepQuestion TServerGroup::StepQuestion(const TVote& vote, const std::vector<TServerAnswer>& answers) const {
  if (!Alone()) return StepQuestionOf(vote, answers);
  return StepQuestionNow(FMembers.front().Source->StepSource(), answers.front().Offset);
}

std::string TServerGroup::SourceOf(const TVote& vote, const std::vector<TServerAnswer>& answers) const {
  if (!Alone()) return WhoAgrees(vote, answers);
  return FMembers.front().Source->Source();
}

std::vector<bool> TServerGroup::Admit(std::vector<TServerAnswer>& answers, TSyncTrigger trigger) {
  answers.resize(FMembers.size());
  std::vector<bool> ask(FMembers.size(), false);
  for (std::size_t i = 0; i < FMembers.size(); ++i) {
    TMember& member = FMembers[i];
    answers[i].Server = member.Server;
    if (!member.Votes) {
      answers[i].Detail = "not asked: beside authenticated servers a plain server has no vote";
      continue;
    }
    if (trigger != TSyncTrigger::Automatic) {
      member.Gate.UserAsks(member.Server);
    } else if (const std::optional<std::string> held =
                   member.Gate.HoldsBack(member.Server, TKissOfDeathGate::TClock::now())) {
      answers[i].State = TServerState::HeldBack;
      answers[i].Detail = *held;
      continue;
    }
    ask[i] = true;
  }
  return ask;
}

void TServerGroup::RaiseTheFirstError(const TServerAnswer& answer) const {
  try {
    std::rethrow_exception(FMembers.front().Raised);
  } catch (const Exception& error) {
    // Offline, or NTS blocked: the box says so first, then what failed.
    const std::string unreached = UnreachedAdvice({answer.Reach});
    if (unreached.empty()) throw;
    throw EIdNotReached(unreached + " " + MessageOnOneLine(error));
  }
}

// The clock needs no setting when it agrees with the time to the millisecond. A server
// alone is compared as the window's design has it where its kind can (AgreesToTheMillisecond);
// a list, and a server alone of another kind, are compared by the offset they give; and
// a time known only to a second or worse (a web server whose Date is no one clock) that
// this clock's reading lies within says nothing finer than the clock.
std::optional<std::string> TServerGroup::InStep(const TVote& first, TUtcTime before) const {
  const std::string agree = "no need, the clocks agree to the millisecond";
  if (Alone())
    if (const std::optional<bool> agrees = FMembers.front().Source->AgreesToTheMillisecond(before))
      return *agrees ? std::optional(agree) : std::nullopt;
  if (!first.Agreement) return std::nullopt;
  const TAgreement& agreement = *first.Agreement;
  if (std::fabs(agreement.Middle()) < 0.001) return agree;
  const double halfWidth = (agreement.High - agreement.Low) / 2;
  if (halfWidth >= 0.5 && agreement.Low <= 0 && 0 <= agreement.High)
    return "no need: the time is known to " + Span(halfWidth) + " either way only, and this clock is within it";
  return std::nullopt;
}

// A server alone sets the clock from the same reading of the clock as its exchange, or
// after a Yes by its offset, the time the box was open counted in; a list by the offset
// its majority agrees on.
TClockSetting TServerGroup::SetClock(const TVote& vote, const std::vector<TServerAnswer>& answers,
                                     TStepVerdict verdict) {
  if (Alone()) {
    TTimeSource& source = *FMembers.front().Source;
    return verdict == TStepVerdict::AtUsersWord
               ? source.SetClockByOffset(SecondsToDays(answers.front().Offset), source.ErrorBound())
               : source.SetClockFromLastExchange();
  }
  const TAgreement& agreement = *vote.Agreement;
  const std::chrono::duration<double> halfWidth((agreement.High - agreement.Low) / 2);
  return FMembers[agreement.Members.front()].Source->SetClockByOffset(
      SecondsToDays(agreement.Middle()), std::chrono::ceil<std::chrono::microseconds>(halfWidth));
}

TSyncReport TServerGroup::Sync(const std::string& text, const TIdSNTP& like, TSyncTrigger trigger,
                               const TStepAsker& askUser) {
  // A change of zone since the last sync is seen by this one.
  SysFollowZone();
  Follow(text, like);
  TSyncReport report;
  report.Alone = Alone();
  // Keys made without their certificate's dates serve this sync alone.
  const auto finish = [&](TSyncOutcome outcome, std::string reason, std::string why = {}) {
    for (TMember& member : FMembers) member.Source->ForgetWhatLeftTheDatesForLater();
    report.Outcome = outcome;
    report.Reason = std::move(reason);
    report.Why = std::move(why);
    return report;
  };
  std::vector<TServerAnswer>& answers = report.Answers;

  std::vector<bool> ask = Admit(answers, trigger);
  if (std::find(ask.begin(), ask.end(), true) == ask.end())
    return finish(TSyncOutcome::Withheld,
                  Alone() ? answers.front().Detail : "automatic requests held back for every server",
                  "automatic requests held back");

  const TUtcTime before = LocalClock().Read();
  Ask(answers, ask);
  if (Alone() && answers.front().State == TServerState::Failed) RaiseTheFirstError(answers.front());
  TVote vote = Vote(answers, before);
  // Where a time came, what it says and who gave it.
  const auto brought = [&] {
    report.Offset = vote.Agreement->Middle();
    report.Source = SourceOf(vote, answers);
  };
  if (const std::optional<std::string> inStep = InStep(vote, before)) {
    report.Agreement = vote.Summary;
    brought();
    return finish(TSyncOutcome::NotNeeded, *inStep);
  }

  // The second round, whose exchanges set the clock; a server that raised, sent a NAK,
  // or asked to be asked less is not asked again. A web server keeps what its search
  // found: a second search would spend as many requests again.
  std::string notAskedAgain;
  bool keptAnswer = false;
  for (std::size_t i = 0; i < FMembers.size(); ++i) {
    if (!ask[i]) continue;
    std::string why;
    const TSecondRound round = FMembers[i].Source->SecondRound(why);
    keptAnswer = keptAnswer || round == TSecondRound::KeepAnswer;
    ask[i] = answers[i].State != TServerState::Failed && round == TSecondRound::AskAgain;
    if (round == TSecondRound::NotAgain) notAskedAgain = why;
  }
  if (Alone() && !ask.front() && !keptAnswer) return finish(TSyncOutcome::NotSet, notAskedAgain, notAskedAgain);
  Ask(answers, ask);
  vote = Vote(answers, before);
  report.Agreement = vote.Summary;
  if (!vote.Agreement) {
    // A server alone that gave no time says why itself, without a box.
    const std::string why = NoServerAnswered(answers) ? "no server answered"
                            : Alone()                 ? answers.front().Detail
                                                      : vote.Refusal;
    if (Alone())
      return finish(answers.front().State == TServerState::Failed ? TSyncOutcome::Failed : TSyncOutcome::NotSet,
                    answers.front().Detail, why);
    report.Box = RefusalBox(vote, answers);
    return finish(TSyncOutcome::Failed, vote.Refusal, why);
  }

  const TAgreement& agreement = *vote.Agreement;
  brought();
  const TStepWarrant warrant = StepWarrantOf(vote, answers);
  const TStepDecision step = WeighStep(StepQuestion(vote, answers), warrant, trigger, askUser);
  if (!step.Made()) return finish(TSyncOutcome::NotSet, step.Reason, step.Brief);
  const TClockSetting setting = SetClock(vote, answers, step.Verdict);
  if (!setting.Set) {
    // An automatic sync says so in its line alone, lest a box come at every tick.
    if (trigger != TSyncTrigger::Automatic) report.Box = setting.Refusal;
    return finish(TSyncOutcome::NotSet, "clock not set: " + setting.Refusal, setting.Brief);
  }
  report.ClockChange = agreement.Middle();
  report.Stepped = setting.Step;
  // What neither a person nor a trusted majority warranted counts towards the day's sum.
  if (step.Verdict == TStepVerdict::Make && warrant != TStepWarrant::TrustedMajority)
    StepLedger().Add({std::chrono::floor<std::chrono::seconds>(LocalClock().Read()), report.ClockChange});
  std::string reason = ClockSetReason(setting, step.Verdict);
  if (vote.DatesLeftForLater)
    reason = "clock was " + ClockStanding(agreement.Middle()) + "; set from " +
             std::to_string(agreement.Members.size()) + " " + AgreeingKind(vote, answers) +
             " whose certificates are valid at the time they agree on: " + reason;
  return finish(TSyncOutcome::Set, reason);
}
