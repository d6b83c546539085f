#include "sntp/IdVote.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "sntp/IdServerWords.h"

namespace {

// "three": how many servers, in words up to ten.
std::string CountWord(std::size_t count) {
  static const char* const words[] = {"no",  "one",   "two",   "three", "four", "five",
                                      "six", "seven", "eight", "nine",  "ten"};
  return count < std::size(words) ? words[count] : std::to_string(count);
}

// "a: +0.002 s; b, c: no reply within the time-out" of the servers asked: what each
// said, those that said the same named together, each without a full stop of its own.
std::string WhoSaidWhat(const std::vector<TServerAnswer>& answers) {
  std::vector<std::pair<std::string, std::string>> said;  // who, and what
  for (const TServerAnswer& answer : answers) {
    if (answer.State == TServerState::NotAsked) continue;
    std::string what = answer.State == TServerState::Answered ? SecondsText("%+.3f s", answer.Offset) : answer.Detail;
    if (!what.empty() && what.back() == '.') what.pop_back();
    if (!answer.SameServerAs.empty())
      what += std::string(answer.SameKey ? " (the same certificate key as " : " (the same server as ") +
              answer.SameServerAs + ")";
    if (!answer.NoVote.empty()) what += " (" + answer.NoVote + ")";
    const auto alike = std::find_if(said.begin(), said.end(), [&](const auto& entry) { return entry.second == what; });
    if (alike != said.end())
      alike->first += ", " + answer.Server;
    else
      said.emplace_back(answer.Server, std::move(what));
  }
  std::string text;
  for (const auto& [who, what] : said) text += (text.empty() ? "" : "; ") + who + ": " + what;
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

TVote CountVotes(std::vector<TServerAnswer>& answers, const std::vector<TVoter>& of, TUtcTime reading) {
  std::size_t voters = 0;
  std::vector<std::optional<TOffsetInterval>> intervals;
  // The earlier server each one is one voice with; itself for the first of its voice.
  std::vector<std::size_t> voiceOf(answers.size());
  for (std::size_t i = 0; i < answers.size(); ++i) {
    answers[i].Used = answers[i].Outvoted = answers[i].SameKey = false;
    answers[i].SameServerAs.clear();
    answers[i].NoVote.clear();
    voiceOf[i] = i;
    // One server typed twice (by its name and its address, say) is one voice; so is one
    // key behind several names (a certificate for them all, or a key they share).
    for (std::size_t earlier = 0; earlier < i && !answers[i].Address.empty(); ++earlier) {
      if (!of[earlier].Votes || answers[earlier].Address.empty() || voiceOf[earlier] != earlier) continue;
      const bool samePeer = answers[i].Peer && answers[earlier].Peer == answers[i].Peer;
      const bool sameKey = !answers[i].PublicKey.empty() && answers[earlier].PublicKey == answers[i].PublicKey;
      if (samePeer || sameKey) {
        answers[i].SameServerAs = answers[earlier].Server;
        answers[i].SameKey = !samePeer;
        voiceOf[i] = earlier;
        break;
      }
    }
    const bool votes = of[i].Votes && voiceOf[i] == i;
    voters += votes ? 1 : 0;
    intervals.push_back(votes ? answers[i].Interval : std::nullopt);
  }
  // A voice allows only what every server of it allows: where they disagree it has no
  // time, so the first of them can't speak for the rest.
  std::vector<bool> disagree(answers.size(), false);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const std::size_t voice = voiceOf[i];
    if (voice == i || !answers[i].Interval) continue;
    if (!intervals[voice]) {
      intervals[voice] = answers[i].Interval;
      continue;
    }
    TOffsetInterval& shared = *intervals[voice];
    shared = {std::max(shared.Low, answers[i].Interval->Low), std::min(shared.High, answers[i].Interval->High)};
    disagree[voice] = disagree[voice] || shared.Low > shared.High;
  }
  for (std::size_t voice = 0; voice < answers.size(); ++voice) {
    if (!disagree[voice]) continue;
    std::size_t servers = 0;
    bool sameKey = false;
    for (std::size_t i = 0; i < answers.size(); ++i) {
      if (voiceOf[i] != voice) continue;
      ++servers;
      sameKey = sameKey || answers[i].SameKey;
    }
    answers[voice].NoVote = std::to_string(servers) + (sameKey ? " servers share one certificate key and disagree"
                                                               : " entries name one server, and its answers disagree");
    intervals[voice].reset();
  }
  // More than half of the servers typed, not of those that answered: a server kept
  // silent can't hand the vote to the rest.
  const std::size_t needed = voters / 2 + 1;
  TVote decision;
  decision.Voters = voters;
  const auto clock = std::chrono::floor<std::chrono::seconds>(reading);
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
      outOfDate.push_back({answer.CertificateHost, *answer.Validity});
  if (!outOfDate.empty() && !someValidNow) decision.Advice = CertificateDatesAdvice(clock, outOfDate);
  // NTS servers whose certificates are not valid at the time they agree on (keys of
  // expired certificates, say) don't vote, whatever this clock says; the others agree
  // anew. A server alone has no vote to lose: its time goes to the step rule.
  std::optional<TAgreement> agreement = LargestAgreement(intervals);
  while (agreement && answers.size() > 1) {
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
    answers[i].Used =
        of[i].Votes && std::find(agreement->Members.begin(), agreement->Members.end(), i) != agreement->Members.end();
    answers[i].Outvoted = intervals[i].has_value() && !answers[i].Used;
  }
  return decision;
}

std::vector<TTrustAnchor> AnchorsOf(const TVote& vote, const std::vector<TServerAnswer>& answers) {
  std::vector<TTrustAnchor> anchors;
  for (const std::size_t member : vote.Agreement->Members) {
    const TTrustAnchor& anchor = answers[member].Anchor;
    if (anchor.Key.empty()) continue;
    if (std::none_of(anchors.begin(), anchors.end(),
                     [&](const TTrustAnchor& known) { return known.Key == anchor.Key; }))
      anchors.push_back(anchor);
  }
  return anchors;
}

std::string AnchorsText(const TVote& vote, const std::vector<TServerAnswer>& answers) {
  const std::vector<TTrustAnchor> anchors = AnchorsOf(vote, answers);
  if (anchors.empty()) return "";
  if (anchors.size() == 1)
    return "all " + CountWord(vote.Agreement->Members.size()) + " chains end in " + anchors.front().Name;
  std::string names;
  for (std::size_t i = 0; i < anchors.size(); ++i)
    names += (i == 0 ? "" : i + 1 == anchors.size() ? " and " : ", ") + anchors[i].Name;
  return "their chains end in " + names;
}

TStepWarrant StepWarrantOf(const TVote& decision, const std::vector<TServerAnswer>& answers) {
  if (decision.DatesLeftForLater) return TStepWarrant::CertificateDatesLeftForLater;
  const std::vector<std::size_t>& members = decision.Agreement->Members;
  const bool authenticated =
      std::all_of(members.begin(), members.end(), [&](std::size_t member) { return answers[member].Authenticated; });
  return authenticated && members.size() >= FewestForTrustedMajority &&
                 AnchorsOf(decision, answers).size() >= FewestAnchorsForTrustedMajority
             ? TStepWarrant::TrustedMajority
             : TStepWarrant::Ordinary;
}

std::string AgreeingKind(const TVote& vote, const std::vector<TServerAnswer>& answers) {
  // Each kind once, in the order of their names: "NTS and web servers".
  std::vector<std::string> kinds;
  for (const std::size_t member : vote.Agreement->Members)
    if (std::find(kinds.begin(), kinds.end(), answers[member].Kind) == kinds.end())
      kinds.push_back(answers[member].Kind);
  std::sort(kinds.begin(), kinds.end());
  std::string named;
  for (std::size_t i = 0; i < kinds.size(); ++i) named += (i == 0 ? "" : " and ") + kinds[i];
  return named + " servers";
}

// Short enough for the window's line of the last sync.
std::string WhoAgrees(const TVote& vote, const std::vector<TServerAnswer>& answers) {
  const std::string kind = AgreeingKind(vote, answers);
  return std::to_string(vote.Agreement->Members.size()) + " of " + std::to_string(vote.Voters) + " " + kind + " agree" +
         (kind == "plain servers" ? ", not authenticated" : "");
}

TStepQuestion StepQuestionOf(const TVote& decision, const std::vector<TServerAnswer>& answers) {
  const std::size_t agreeing = decision.Agreement->Members.size();
  std::string source = WhoAgrees(decision, answers);
  if (!answers[decision.Agreement->Members.front()].Authenticated)
    source += ": anyone on the network path can send such answers";
  else if (decision.DatesLeftForLater)
    source += ", with certificates valid at that time but not at this computer's";
  else if (agreeing < FewestForTrustedMajority)
    source += ", authenticated, but fewer than three";
  else if (AnchorsOf(decision, answers).size() < FewestAnchorsForTrustedMajority)
    source += ", authenticated, but " + AnchorsText(decision, answers) + ": whoever holds it can vouch for them all";
  else
    source += ", authenticated (" + AnchorsText(decision, answers) + ")";
  return StepQuestionNow(std::move(source), decision.Agreement->Middle());
}

std::string RefusalBox(const TVote& vote, const std::vector<TServerAnswer>& answers) {
  const std::string unreached = UnreachedAdviceOf(answers);
  return (unreached.empty() ? "" : unreached + " ") + vote.Refusal + ": " + WhoSaidWhat(answers) +
         (vote.Advice.empty() ? "" : ". " + vote.Advice);
}
