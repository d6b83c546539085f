#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <regex>

#include "FakeNtpServer.h"
#include "NtsTestSupport.h"
#include "TestSupport.h"
#include "sntp/IdServerGroup.h"

// The rules around the exchanges stand once for every sync, whatever kind of server:
// each case runs against one server, and against a list of three servers that all
// behave as that one does; for plain servers, and for web servers.

namespace {

using namespace std::chrono_literals;

// The local clock stands still at a time whose NTP form reads back exactly.
const TUtcTime LocalNow = UtcAt(2027, 1, 2, 6, 0, 0, 0);

FakeResponder Silent() {
  return [](const TIdBytes&) { return std::vector<FakeDatagram>{}; };
}

FakeResponder Kiss(const char* code) {
  return [code](const TIdBytes& request) { return std::vector<FakeDatagram>{{NtpKiss(request, code)}}; };
}

FakeResponder Ahead(std::chrono::milliseconds ahead) {
  const NtpTimestamp time = NtpAt(LocalNow + ahead);
  return AnswerWith(time, time);
}

// A case's syncs of `text`, one group's, the user answering the step rule's question
// as `yes` says (none may come without it): the last sync's report, and how many
// questions came.
struct SyncsRun {
  TSyncReport Last;
  int Questions = 0;
};

SyncsRun RunSyncs(const std::string& text, const TIdSNTP& like, const std::vector<TSyncTrigger>& syncs,
                  std::optional<bool> yes) {
  TServerGroup group;
  SyncsRun run;
  const TStepAsker ask = [&](const TStepQuestion&) {
    ++run.Questions;
    return yes.value_or(false);
  };
  for (const TSyncTrigger trigger : syncs) run.Last = group.Sync(text, like, trigger, ask);
  return run;
}

struct RuleCase {
  const char* Name;
  FakeResponder (*Server)();  // how every server answers
  std::vector<TSyncTrigger> Syncs;
  std::optional<bool> Yes;  // the user's answer to the step rule's question; none may come without one
  TSyncOutcome Outcome;     // of the last sync, from one server...
  TSyncOutcome ListOutcome;  // ... and from the list, which fails without a majority
  int RequestsEach;         // after every sync
  const char* SaidAlone;    // the last sync's reason, from one server
  const char* SaidByList;   // from the list
  bool Set = false;         // the clock was set to the servers' time
  bool TimeCame = false;    // the last sync brought a time, set or not
  friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.Name; }
};

class SyncRulesTest : public testing::TestWithParam<std::tuple<RuleCase, int>> {};

TEST_P(SyncRulesTest, EachRuleHoldsForOneServerAndForAList) {
  const auto& [c, count] = GetParam();
#if defined(_WIN32)
  if (count > 1) GTEST_SKIP() << "Wine binds a port on one loopback address alone (WSAEINVAL for the next)";
#endif
  FakeClock clock({LocalNow});
  const std::vector<std::unique_ptr<FakeNtpServer>> servers =
      FakeServersOnOnePort(std::vector<FakeResponder>(count, c.Server()));
  std::string text;
  for (const auto& server : servers) text += (text.empty() ? "" : " ") + server->Address();
  TIdSNTP like;
  like.SetPort(servers[0]->Port());
  like.SetReceiveTimeout(200);

  const auto [report, questions] = RunSyncs(text, like, c.Syncs, c.Yes);

  EXPECT_EQ(report.Outcome, count == 1 ? c.Outcome : c.ListOutcome) << report.Reason;
  EXPECT_EQ(report.Reason, count == 1 ? c.SaidAlone : c.SaidByList);
  for (const auto& server : servers) EXPECT_EQ(server->Requests(), c.RequestsEach) << server->Address();
  EXPECT_EQ(questions, c.Yes ? 1 : 0);
  EXPECT_EQ(clock.Written, c.Set ? std::vector<TUtcTime>{LocalNow + 2000s} : std::vector<TUtcTime>{});
  // What the window shows of the last sync that brought a time.
  ASSERT_EQ(report.Offset.has_value(), c.TimeCame);
  if (c.TimeCame) {
    EXPECT_EQ(report.Source,
              count == 1 ? "127.0.0.1, plain SNTP, not authenticated" : "3 of 3 plain servers agree, not authenticated");
  }
}

constexpr TSyncTrigger Click = TSyncTrigger::User;
constexpr TSyncTrigger Tick = TSyncTrigger::Automatic;

INSTANTIATE_TEST_SUITE_P(
    Rules, SyncRulesTest,
    testing::Combine(
        testing::Values(
            // The gate: a tick heeds a Kiss-o'-Death RATE, a click asks again.
            RuleCase{"gateHoldsATickBack", [] { return Kiss("RATE"); }, {Tick, Tick}, std::nullopt,
                     TSyncOutcome::Withheld, TSyncOutcome::Withheld, 1,
                     "automatic requests held back: the server sent Kiss-o'-Death RATE, at most one every 64 s",
                     "automatic requests held back for every server"},
            RuleCase{"gateLetsAClickAsk", [] { return Kiss("RATE"); }, {Tick, Click}, std::nullopt,
                     TSyncOutcome::NotSet, TSyncOutcome::Failed, 2, "reply not usable: Kiss-o'-Death RATE, not asked again now",
                     "0 of 3 servers agree; a time is set when 2 do"},
            // The rounds: a server that gave no time is asked a second time, one that
            // asked to be asked less is not.
            RuleCase{"secondRoundAsksASilentServerAgain", Silent, {Click}, std::nullopt, TSyncOutcome::NotSet,
                     TSyncOutcome::Failed, 2, "no reply within the time-out", "0 of 3 servers agree; a time is set when 2 do"},
            RuleCase{"secondRoundSkipsAKissOfDeath", [] { return Kiss("DENY"); }, {Click}, std::nullopt,
                     TSyncOutcome::NotSet, TSyncOutcome::Failed, 1, "reply not usable: Kiss-o'-Death DENY, not asked again now",
                     "0 of 3 servers agree; a time is set when 2 do"},
            // No need: a clock in step to the millisecond is asked once and left alone.
            RuleCase{"noNeedToTheMillisecond", [] { return Ahead(0ms); }, {Click}, std::nullopt,
                     TSyncOutcome::NotNeeded, TSyncOutcome::NotNeeded, 1, "no need, the clocks agree to the millisecond",
                     "no need, the clocks agree to the millisecond", false, true},
            // The step rule: 2000 s needs a person's word, which a tick can't have.
            RuleCase{"stepRuleRefusesATick", [] { return Ahead(2000s); }, {Tick}, std::nullopt, TSyncOutcome::NotSet,
                     TSyncOutcome::NotSet, 2,
                     "a change of the clock by 33 minutes forward (127.0.0.1, plain SNTP, not authenticated: anyone "
                     "on the network path can send such an answer) needs a person's word: an automatic sync doesn't "
                     "make it; a click on Sync can",
                     "a change of the clock by 33 minutes forward (3 of 3 plain servers agree, not authenticated: "
                     "anyone on the network path can send such answers) needs a person's word: an automatic sync "
                     "doesn't make it; a click on Sync can", false, true},
            RuleCase{"stepRuleSetsAtTheUsersWord", [] { return Ahead(2000s); }, {Click}, true, TSyncOutcome::Set,
                     TSyncOutcome::Set, 2,
                     "clock set at the user's word, hardware clock follows",
                     "clock set at the user's word, hardware clock follows", true, true}),
        testing::Values(1, 3)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) == 1 ? "_alone" : "_list");
    });

// ---- The same rules, for web servers

struct WebRuleCase {
  const char* Name;
  std::chrono::seconds ClockBehind;  // how far this clock is behind the servers' (honest) time
  std::vector<TSyncTrigger> Syncs;
  std::optional<bool> Yes;
  TSyncOutcome Outcome;
  TSyncOutcome ListOutcome;
  const char* SaidAlone;   // a pattern of the last sync's reason, from one server (SERVER: its text)
  const char* SaidByList;  // from the list
  bool Set = false;
  friend void PrintTo(const WebRuleCase& c, std::ostream* os) { *os << c.Name; }
};

class WebSyncRulesTest : public testing::TestWithParam<std::tuple<WebRuleCase, int>> {};

// The run's web servers, honest. (That a web server is asked once in a sync, its first
// search kept, the one that counts its requests shows: web_time_test.cpp.)
TEST_P(WebSyncRulesTest, EachRuleHoldsForOneWebServerAndForAList) {
  const auto& [c, count] = GetParam();
  const auto place = RunningNtsServer();
  if (!place) REQUIRE_TEST_SERVERS("the run's web servers");
  const std::map<std::string, TWebServerPorts> servers = RunningWebServers(*place);
  if (servers.count("web-3") == 0) REQUIRE_TEST_SERVERS("the run's web servers, every one");
  const ScopedTrust trust(place->Dir + "/ca.pem");
  const std::string text = WebServerText(
      servers, count == 1 ? std::vector<std::string>{"web-1"} : std::vector<std::string>{"web-1", "web-2", "web-3"});
  ShiftedRealClock clock(-c.ClockBehind);
  TIdSNTP like;
  like.SetKeyExchangeTimeout(3000);
  like.SetReceiveTimeout(1000);

  const auto [report, questions] = RunSyncs(text, like, c.Syncs, c.Yes);

  EXPECT_EQ(report.Outcome, count == 1 ? c.Outcome : c.ListOutcome) << report.Reason;
  const std::string said = std::regex_replace(count == 1 ? c.SaidAlone : c.SaidByList, std::regex("SERVER"), text);
  EXPECT_TRUE(std::regex_match(report.Reason, std::regex(said))) << report.Reason << "\n" << said;
  EXPECT_EQ(questions, c.Yes ? 1 : 0);
  ASSERT_EQ(clock.Settings.size(), c.Set ? 1u : 0u);
  if (c.Set) {
    EXPECT_LT(std::chrono::abs(clock.Settings[0].Error()), std::chrono::milliseconds(35));
  }
}

const char* const WebQuestionAlone =
    "a change of the clock by 33 minutes forward \\(SERVER, one web server's Date over HTTPS, authenticated "
    "\\(certificate CN=localhost\\), but alone, and no time authority: it may still be wrong\\) needs a person's "
    "word: an automatic sync doesn't make it; a click on Sync can";
const char* const WebQuestionOfAList =
    "a change of the clock by 33 minutes forward \\(3 of 3 web servers agree, authenticated, but all three chains "
    "end in Quorvel Test CA: whoever holds it can vouch for them all\\) needs a person's word: an automatic sync "
    "doesn't make it; a click on Sync can";

INSTANTIATE_TEST_SUITE_P(
    Rules, WebSyncRulesTest,
    testing::Combine(
        testing::Values(
            // The gate: a tick asks a web server at most once a minute, a click asks again.
            WebRuleCase{"gateHoldsATickBack", 2000s, {Tick, Tick}, std::nullopt, TSyncOutcome::Withheld,
                        TSyncOutcome::Withheld,
                        "automatic requests held back: a web server is asked at most once every 60 s, next in [0-9]+ s",
                        "automatic requests held back for every server"},
            WebRuleCase{"gateLetsAClickAsk", 2000s, {Tick, Click}, true, TSyncOutcome::Set, TSyncOutcome::Set,
                        "clock set at the user's word, hardware clock follows",
                        "clock set at the user's word, hardware clock follows", true},
            // The step rule: 2000 s needs a person's word, which a tick can't have.
            WebRuleCase{"stepRuleRefusesATick", 2000s, {Tick}, std::nullopt, TSyncOutcome::NotSet,
                        TSyncOutcome::NotSet, WebQuestionAlone, WebQuestionOfAList},
            WebRuleCase{"stepRuleSetsAtTheUsersWord", 2000s, {Click}, true, TSyncOutcome::Set, TSyncOutcome::Set,
                        "clock set at the user's word, hardware clock follows",
                        "clock set at the user's word, hardware clock follows", true}),
        testing::Values(1, 3)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) == 1 ? "_alone" : "_list");
    });

}  // namespace
