#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "FakeControls.h"
#include "FakeNtpServer.h"
#include "FakeSockets.h"
#include "NtsTestSupport.h"
#include "TestSupport.h"
#include "sntp/IdAntiFreeze.h"
#include "sntp/IdBigEndian.h"
#include "sntp/IdException.h"
#include "sntp/IdServerGroup.h"
#include "sntp/nts/IdNtsSNTP.h"
#include "ui/SyncRecord.h"
#include "ui/SyncStatus.h"

namespace {

using namespace std::chrono_literals;

constexpr auto Days = [](int count) { return std::chrono::milliseconds(std::chrono::days(count)); };

// How close a set clock must come to the time the agreeing servers tell.
constexpr std::chrono::milliseconds Tolerance(100);

std::vector<std::string> Names(const TSyncReport& report, bool TServerAnswer::*mark) {
  std::vector<std::string> names;
  for (const TServerAnswer& answer : report.Answers)
    if (answer.*mark) names.push_back(answer.Server);
  return names;
}

// The run's chronyd servers for lists, trusted through their CA, and a key-exchange
// port that takes connections and never answers ("silent").
class ServerListTest : public testing::Test {
protected:
  void SetUp() override {
    const auto place = RunningNtsServer();
    if (!place) REQUIRE_TEST_SERVERS("the run's NTS servers");
    FPorts = RunningNtsServers(*place);
    if (FPorts.size() < 10) REQUIRE_TEST_SERVERS("the run's NTS servers for lists");
    FCertificatesDir = place->Dir;
    FTrust.emplace(place->Dir + "/ca.pem");
    FSilent = ListenTcp();
    FPorts["silent"] = LocalPort(FSilent);
    FLike.SetKeyExchangeTimeout(1500);
    FLike.SetReceiveTimeout(1000);
  }
  void TearDown() override {
    if (FSilent != -1) CloseSocket(FSilent);
  }
  std::string Server(const std::string& name) { return "nts://localhost:" + std::to_string(FPorts.at(name)); }
  std::string List(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + Server(name);
    return text;
  }

  std::map<std::string, std::uint16_t> FPorts;
  std::string FCertificatesDir;  // the run's certificates and keys
  std::optional<ScopedTrust> FTrust;
  TFakeSocket FSilent = -1;
  TIdSNTP FLike;
  TServerGroup FGroup;
};

struct NtsListCase {
  const char* Name;
  std::vector<std::string> Servers;
  std::chrono::milliseconds ClockWrongBy;  // this computer's clock, from the true time
  TSyncOutcome Outcome;
  // Set: how far from the true time the clock is set (the agreeing servers' time).
  std::chrono::milliseconds SetTo{0};
  std::vector<std::string> Outvoted;
  std::string Said;  // the reason (set) or the box (failed) holds this
  // The user's answer to the question the sync asks, which holds Asked; nothing when
  // no question may come.
  std::optional<bool> Answer = std::nullopt;
  std::string Asked = {};
  TSyncTrigger Trigger = TSyncTrigger::User;
  friend void PrintTo(const NtsListCase& c, std::ostream* os) { *os << c.Name; }
};

class NtsListTest : public ServerListTest, public testing::WithParamInterface<NtsListCase> {};

TEST_P(NtsListTest, SetsOnlyTheTimeMoreThanHalfAgreeOn) {
  const NtsListCase& c = GetParam();
  ShiftedRealClock clock(c.ClockWrongBy);
  std::vector<std::string> outvoted;
  for (const std::string& name : c.Outvoted) outvoted.push_back(Server(name));

  std::vector<std::string> asked;
  const TStepAsker answer = [&](const TStepQuestion& question) {
    asked.push_back(StepQuestionText(question));
    return *c.Answer;
  };

  const TSyncReport report = FGroup.Sync(List(c.Servers), FLike, c.Trigger, c.Answer ? answer : NoQuestion);

  ASSERT_EQ(report.Outcome, c.Outcome) << report.Reason << "\n" << report.Box;
  if (c.Answer) {
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(c.Asked), std::string::npos) << asked[0];
  }
  EXPECT_EQ(Names(report, &TServerAnswer::Outvoted), outvoted);
  EXPECT_NE((c.Outcome == TSyncOutcome::Failed ? report.Box : report.Reason).find(c.Said), std::string::npos)
      << report.Reason << "\n" << report.Box;
  if (c.Outcome != TSyncOutcome::Set) {
    EXPECT_TRUE(clock.Settings.empty());
    return;
  }
  ASSERT_EQ(clock.Settings.size(), 1u);
  EXPECT_LT(std::chrono::abs(clock.Settings[0].Error() - c.SetTo), Tolerance) << clock.Settings[0].Error().count();
  for (const TServerAnswer& answer : report.Answers) {
    EXPECT_TRUE(answer.State != TServerState::Answered || answer.Authenticated) << answer.Server;
    // Whatever was made without its certificate's dates is gone after the sync.
    const TNtsSession* session = SessionOf(FGroup, answer.Server);
    EXPECT_TRUE(!session || !session->DatesLeftForLater) << answer.Server;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, NtsListTest,
    testing::Values(
        NtsListCase{"threeHonest", {"honest-1", "honest-2", "honest-3"}, -5s, TSyncOutcome::Set, 0ms, {},
                    "clock set, hardware clock follows"},
        NtsListCase{"twoHonestAndALiar", {"honest-1", "liar-1", "honest-2"}, -5s, TSyncOutcome::Set, 0ms, {"liar-1"},
                    "clock set"},
        NtsListCase{"honestLiarSilent", {"honest-1", "liar-1", "silent"}, -5s, TSyncOutcome::Failed, 0ms, {},
                    "1 of 3 servers agree; a time is set when 2 do: "},
        // The limit: where the liars are the majority, theirs is the time.
        NtsListCase{"twoLiarsAndAnHonest", {"liar-1", "honest-1", "liar-2"}, -5s, TSyncOutcome::Set, 10s, {"honest-1"},
                    "clock set"},
        // Genuine keys of certificates valid for two days, all telling a time 400 days
        // on: they agree, and the time is refused for their own certificates' dates.
        NtsListCase{"threeAgreeOutsideTheirCertificates", {"future-1", "future-2", "future-3"}, 0s,
                    TSyncOutcome::Failed, 0ms, {}, ", the time agreed on)"},
        // An honest server whose certificate expired neither votes nor stops the others.
        NtsListCase{"expiredAmongThree", {"honest-1", "expired", "honest-2"}, -5s, TSyncOutcome::Set, 0ms, {},
                    "clock set, hardware clock follows"},
        NtsListCase{"strangerAmongThree", {"honest-1", "stranger", "honest-2"}, -5s, TSyncOutcome::Set, 0ms, {},
                    "clock set"},
        // A time from certificates not valid by this clock is set at the user's word alone.
        NtsListCase{"clock400DaysAhead", {"honest-1", "honest-2", "honest-3"}, Days(400), TSyncOutcome::Set, 0ms, {},
                    "clock was 400 days ahead; set from 3 NTS servers whose certificates are valid at the time they "
                    "agree on: clock set at the user's word, hardware clock follows",
                    true,
                    "This computer's clock is 400 days ahead.\n\nSource: 3 of 3 NTS servers agree, with certificates "
                    "valid at that time but not at this computer's\nThe time given: "},
        NtsListCase{"clock400DaysAheadAtATick", {"honest-1", "honest-2", "honest-3"}, Days(400), TSyncOutcome::NotSet,
                    0ms, {},
                    "a change of the clock by 400 days back (3 of 3 NTS servers agree, with certificates valid at that "
                    "time but not at this computer's) needs a person's word: an automatic sync doesn't make it; a "
                    "click on Sync can",
                    std::nullopt, "", TSyncTrigger::Automatic},
        NtsListCase{"clock30DaysBehind", {"honest-1", "honest-2", "honest-3"}, -Days(30), TSyncOutcome::Set, 0ms, {},
                    "clock was 30 days behind; set from 3 NTS servers", true, "Set the clock 30 days forward? "},
        // A clock reset to its maker's date (a flat CMOS battery).
        NtsListCase{"clockYearsBehind", {"honest-1", "honest-2", "honest-3"}, -Days(26 * 365), TSyncOutcome::Set, 0ms,
                    {}, "clock was 26 years behind; set from 3 NTS servers", true, "clock is 26 years behind."},
        // Three servers whose certificates are valid at this clock's time, and whose chains
        // end in two anchors, agree: a step of hours is theirs to make.
        NtsListCase{"clockTwoHoursBehind", {"honest-1", "second-root", "honest-2"}, -2h, TSyncOutcome::Set, 0ms, {},
                    "clock set, hardware clock follows", std::nullopt},
        // Three keys that one anchor vouches for are what one party can mint: the user is asked.
        NtsListCase{"clockTwoHoursBehindOneAnchor", {"honest-1", "honest-2", "honest-3"}, -2h, TSyncOutcome::Set, 0ms,
                    {}, "clock set at the user's word", true,
                    "Source: 3 of 3 NTS servers agree, authenticated, but all three chains end in Quorvel Test CA: "
                    "whoever holds it can vouch for them all\n"},
        // Two authenticated servers, even of two anchors, are fewer than three: a person decides.
        NtsListCase{"twoAgreeOnABigStep", {"honest-1", "second-root"}, -2000s, TSyncOutcome::Set, 0ms, {},
                    "clock set at the user's word", true,
                    "Source: 2 of 2 NTS servers agree, authenticated, but fewer than three\n"},
        NtsListCase{"twoAgreeOnABigStepAtATick", {"honest-1", "second-root"}, -2000s, TSyncOutcome::NotSet, 0ms, {},
                    "needs a person's word: an automatic sync doesn't make it", std::nullopt, "",
                    TSyncTrigger::Automatic},
        // A server alone whose time lies outside its own certificate's dates has no vote to
        // lose: its time goes to the step rule, which asks.
        NtsListCase{"oneOutsideItsCertificateAlone", {"future-1"}, 0s, TSyncOutcome::NotSet, 0ms, {},
                    "a change of the clock by 400 days forward (", false, "This computer's clock is 400 days behind."},
        NtsListCase{"clockTwoHoursBehindOneAnchorAtATick", {"honest-1", "honest-2", "honest-3"}, -2h,
                    TSyncOutcome::NotSet, 0ms, {},
                    "a change of the clock by 2 hours forward (3 of 3 NTS servers agree, authenticated, but all three "
                    "chains end in Quorvel Test CA: whoever holds it can vouch for them all) needs a person's word",
                    std::nullopt, "", TSyncTrigger::Automatic},
        // Old keys of certificates that expired long ago, telling the time of then, and
        // this clock right: a click asks, and No sets nothing; a tick asks nobody.
        NtsListCase{"oldKeysAtAClick", {"old-1", "old-2", "old-3"}, 0s, TSyncOutcome::NotSet, 0ms, {},
                    "a change of the clock by 536 days back (3 of 3 NTS servers agree, with certificates valid at "
                    "that time but not at this computer's) not made: the user said no",
                    false, "This computer's clock is 536 days ahead."},
        NtsListCase{"oldKeysAtATick", {"old-1", "old-2", "old-3"}, 0s, TSyncOutcome::NotSet, 0ms, {},
                    "needs a person's word: an automatic sync doesn't make it", std::nullopt, "",
                    TSyncTrigger::Automatic},
        // Beside servers whose certificates are valid now, the old keys have no vote.
        NtsListCase{"oldKeysBesideTwoHonest", {"old-1", "honest-1", "old-2", "honest-2", "old-3"}, 0s,
                    TSyncOutcome::Failed, 0ms, {}, "2 of 5 servers agree; a time is set when 3 do: "},
        // One old key behind three servers is one voice.
        NtsListCase{"oneOldKeyForThree", {"shared-1", "shared-2", "shared-3"}, 0s, TSyncOutcome::Failed, 0ms, {},
                    "1 of 1 servers agree; with certificates valid at other dates than this computer's clock, a time "
                    "is set when 3 do"},
        NtsListCase{"clockFarOffAndTwoAnswer", {"honest-1", "honest-2", "silent"}, Days(400), TSyncOutcome::Failed,
                    0ms, {},
                    "2 of 3 servers agree; with certificates valid at other dates than this computer's clock, a time "
                    "is set when 3 do"},
        // Two NTS servers check every date: each fails, and says which clock is wrong.
        NtsListCase{"clockFarOffAndTwoServers", {"honest-1", "honest-2"}, Days(400), TSyncOutcome::Failed, 0ms, {},
                    "failed: the server's certificate is good, but not at this computer's time. This computer's clock "
                    "reads "}),
    [](const testing::TestParamInfo<NtsListCase>& info) { return std::string(info.param.Name); });

// The stranger's chain is from a CA nobody trusts: it never votes, however the clock stands.
TEST_F(ServerListTest, ServerOfAnUntrustedChainNeverVotes) {
  ShiftedRealClock clock(Days(400));
  const TSyncReport report = FGroup.Sync(List({"honest-1", "stranger", "honest-2"}), FLike, TSyncTrigger::User, NoQuestion);
  EXPECT_EQ(report.Outcome, TSyncOutcome::Failed) << report.Box;
  ASSERT_EQ(report.Answers.size(), 3u);
  EXPECT_EQ(report.Answers[1].State, TServerState::Failed);
  EXPECT_NE(report.Answers[1].Detail.find("the server's certificate is not trusted"), std::string::npos)
      << report.Answers[1].Detail;
  EXPECT_TRUE(clock.Settings.empty());
}

// After a clock far off was set from certificates whose dates were left for later, the
// next sync makes new key exchanges, with every check, at the corrected time.
TEST_F(ServerListTest, AfterAClockFarOffIsSetTheNextSyncMakesEveryCheck) {
  ShiftedRealClock clock(Days(400));
  const std::string list = List({"honest-1", "honest-2", "honest-3"});
  ASSERT_EQ(FGroup.Sync(list, FLike, TSyncTrigger::User, [](const TStepQuestion&) { return true; }).Outcome,
            TSyncOutcome::Set);
  for (const char* name : {"honest-1", "honest-2", "honest-3"})
    EXPECT_EQ(SessionOf(FGroup, Server(name)), nullptr) << name;

  const TSyncReport next = FGroup.Sync(list, FLike, TSyncTrigger::User, NoQuestion);

  EXPECT_TRUE(next.Outcome == TSyncOutcome::NotNeeded || next.Outcome == TSyncOutcome::Set) << next.Reason;
  EXPECT_EQ(next.Reason.find("clock was"), std::string::npos) << next.Reason;
  for (const char* name : {"honest-1", "honest-2", "honest-3"}) {
    const TNtsSession* session = SessionOf(FGroup, Server(name));
    ASSERT_NE(session, nullptr) << name;
    EXPECT_FALSE(session->DatesLeftForLater) << name;
  }
}

// One NTS server and a clock far off: no set, and the message says which clock is wrong.
TEST_F(ServerListTest, OneServerAndAClockFarOffSaysWhichClockIsWrong) {
  ShiftedRealClock clock(Days(400));
  TIdNtsSNTP client;
  client.SetHost(Server("honest-1"));
  try {
    client.GetDateTime();
    ADD_FAILURE() << "no error";
  } catch (const EIdNtsCertificateDates& error) {
    const std::string clockReads = UtcMinuteText(std::chrono::floor<std::chrono::seconds>(clock.Read()));
    EXPECT_NE(error.Message().find("failed: the server's certificate is good, but not at this computer's time. "
                                   "This computer's clock reads " +
                                   clockReads + "; the certificate of localhost is valid from "),
              std::string::npos)
        << error.Message();
    EXPECT_NE(error.Message().find(". If this clock is wrong, sync from three or more NTS servers (they can set a "
                                   "clock that is far off) or once from a plain server."),
              std::string::npos)
        << error.Message();
  }
  EXPECT_TRUE(clock.Settings.empty());
}

// "YYYY-MM-DD" of a certificate's date, as OpenSSL reads it.
std::string DayOf(const ASN1_TIME* time) {
  std::tm broken{};
  if (ASN1_TIME_to_tm(time, &broken) != 1) return "unreadable";
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &broken);
  return text;
}

// The certificate that expired yesterday, with this clock right: the dates are the
// program's to check, not the TLS library's, so the failure says which clock is wrong
// and gives the certificate's own dates, from its start to its end.
TEST_F(ServerListTest, ExpiredCertificateAloneGetsTheDatesAdviceWithItsOwnDates) {
  ShiftedRealClock clock(0s);
  const std::unique_ptr<BIO, decltype(&BIO_free)> file(BIO_new_file((FCertificatesDir + "/expired.pem").c_str(), "r"),
                                                       BIO_free);
  ASSERT_TRUE(file);
  const std::unique_ptr<X509, decltype(&X509_free)> certificate(
      PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr), X509_free);
  ASSERT_TRUE(certificate);
  TIdNtsSNTP client;
  client.SetHost(Server("expired"));

  try {
    client.GetDateTime();
    ADD_FAILURE() << "no error";
  } catch (const EIdNtsCertificateDates& error) {
    EXPECT_NE(error.Message().find("failed: the server's certificate is good, but not at this computer's time. "
                                   "This computer's clock reads "),
              std::string::npos)
        << error.Message();
    EXPECT_NE(error.Message().find("; the certificate of localhost is valid from " +
                                   DayOf(X509_get0_notBefore(certificate.get())) + " to " +
                                   DayOf(X509_get0_notAfter(certificate.get())) + ". "),
              std::string::npos)
        << error.Message();
  } catch (const Exception& error) {
    ADD_FAILURE() << error.Message();
  }
  EXPECT_TRUE(clock.Settings.empty());
}

// A list that can't agree while this clock is far off says which clock may be wrong.
TEST_F(ServerListTest, ListThatCantAgreeWithAClockFarOffGivesTheAdvice) {
  ShiftedRealClock clock(Days(400));
  // The sync reads the clock once, somewhere between these two readings (a minute may
  // begin in between: the silent server takes its whole time-out).
  const auto readsNow = [&] { return UtcMinuteText(std::chrono::floor<std::chrono::seconds>(clock.Read())); };
  const std::string before = readsNow();
  const TSyncReport report =
      FGroup.Sync(List({"honest-1", "honest-2", "silent"}), FLike, TSyncTrigger::User, NoQuestion);
  ASSERT_EQ(report.Outcome, TSyncOutcome::Failed) << report.Reason;
  const auto says = [&](const std::string& clockReads) {
    return report.Box.find(". This computer's clock reads " + clockReads + "; the certificate of localhost is valid "
                           "from ") != std::string::npos;
  };
  EXPECT_TRUE(says(before) || says(readsNow())) << report.Box;
  EXPECT_NE(report.Box.find("If this clock is wrong, sync from three or more NTS servers"), std::string::npos)
      << report.Box;
}

// The whole process's clock moved (the suite runs this under libfaketime, 400 days on),
// the TLS library's included: three agreeing servers still set it, at the user's word.
TEST_F(ServerListTest, ClockOfTheWholeProcessFarOffIsSetByThreeAgreeingServers) {
  if (std::getenv("FAKETIME") == nullptr) GTEST_SKIP() << "runs with the process's clock moved: sync_of_a_moved_clock";
  ShiftedRealClock clock(0s);  // this process's clock, which libfaketime moves
  const TSyncReport report = FGroup.Sync(List({"honest-1", "honest-2", "honest-3"}), FLike, TSyncTrigger::User,
                                          [](const TStepQuestion&) { return true; });
  ASSERT_EQ(report.Outcome, TSyncOutcome::Set) << report.Reason << "\n" << report.Box;
  EXPECT_EQ(report.Reason.rfind("clock was 400 days ahead; set from 3 NTS servers", 0), 0u) << report.Reason;
}

// One server typed twice, by two names, is one voice: a liar can't outvote an honest
// server by being typed again.
TEST_F(ServerListTest, NtsServerTypedTwiceIsOneVoice) {
  ShiftedRealClock clock(-5s);
  const std::string again = "nts://LOCALHOST:" + std::to_string(FPorts.at("liar-1"));
  const std::string list = Server("liar-1") + " " + again + " " + Server("honest-1");

  const TSyncReport report = FGroup.Sync(list, FLike, TSyncTrigger::User, NoQuestion);

  ASSERT_EQ(report.Outcome, TSyncOutcome::Failed) << report.Reason;
  EXPECT_EQ(report.Reason, "1 of 2 servers agree; a time is set when 2 do");
  EXPECT_EQ(report.Answers[1].SameServerAs, Server("liar-1"));
  EXPECT_NE(report.Box.find(again + ": +1"), std::string::npos) << report.Box;
  EXPECT_NE(report.Box.find("(the same server as " + Server("liar-1") + ")"), std::string::npos) << report.Box;
  EXPECT_TRUE(clock.Settings.empty());
}

// Plain servers in a list with NTS servers are asked nothing: the list never falls
// back to unauthenticated time, however the plain one lies.
TEST_F(ServerListTest, PlainServersBesideNtsServersAreAskedNothing) {
  ShiftedRealClock clock(-5s);
  const FakeNtpServer plain(AnswerAhead(1h));
  FLike.SetPort(plain.Port());
  const std::string list = List({"honest-1", "honest-2"}) + ", 127.0.0.1, " + Server("honest-3");

  const TSyncReport report = FGroup.Sync(list, FLike, TSyncTrigger::User, NoQuestion);

  ASSERT_EQ(report.Outcome, TSyncOutcome::Set) << report.Box;
  EXPECT_EQ(plain.Requests(), 0);
  EXPECT_EQ(report.Agreement, "3 of 3 servers agree");
  EXPECT_EQ(report.Answers[2].State, TServerState::NotAsked);
  EXPECT_NE(SyncRecordEntry(list, report, TLogLevel::Notice)
                .Line.find("127.0.0.1: not asked: beside authenticated servers a plain server has no vote"),
            std::string::npos);
  ASSERT_EQ(clock.Settings.size(), 1u);
  EXPECT_LT(std::chrono::abs(clock.Settings[0].Error()), Tolerance);
}

// A tick of a list holds back the server whose key exchange failed, and asks the rest.
TEST_F(ServerListTest, TickHoldsBackOnlyTheServerWhoseKeyExchangeFailed) {
  ShiftedRealClock clock(0s);
  const std::string closedServer = "nts://localhost:" + std::to_string(ClosedTcpPort());
  const std::string list = List({"honest-1", "honest-2"}) + " " + closedServer;

  const TSyncReport first = FGroup.Sync(list, FLike, TSyncTrigger::Automatic, NoQuestion);
  const TSyncReport second = FGroup.Sync(list, FLike, TSyncTrigger::Automatic, NoQuestion);

  EXPECT_EQ(first.Answers[2].State, TServerState::Failed);
  EXPECT_EQ(second.Answers[2].State, TServerState::HeldBack);
  EXPECT_NE(second.Answers[2].Detail.find("the NTS key exchange failed, at most one every 64 s"), std::string::npos);
  for (const TSyncReport* report : {&first, &second})
    EXPECT_TRUE(report->Outcome == TSyncOutcome::NotNeeded || report->Outcome == TSyncOutcome::Set) << report->Reason;
}

struct UnreachedCase {
  const char* Name;
  std::vector<std::string> Servers;  // "closed": a key-exchange port nobody listens on
  bool Advised;                      // the box begins with the words that NTS may be blocked
  friend void PrintTo(const UnreachedCase& c, std::ostream* os) { *os << c.Name; }
};

class UnreachedListTest : public ServerListTest, public testing::WithParamInterface<UnreachedCase> {};

constexpr char NtsBlocked[] =
    "No NTS server could be reached: this network may block NTS (TCP port 4460). Where it lets web traffic through, "
    "authenticated time is had from web servers over HTTPS: type three or more, such as https://www.google.com "
    "https://www.cloudflare.com https://www.microsoft.com. Plain time, which anyone on the network path can forge, "
    "is had by typing a plain server such as time.cloudflare.com. ";

// When no NTS server of the text can be reached at its key exchange, refused or silent,
// the box says that the network may block NTS and how to have plain time, then what
// each said; one server is the case of a list of one. A server that was reached, even
// one that failed otherwise, says nothing of the kind. Plain time is never taken.
TEST_P(UnreachedListTest, BoxSaysWhenNoNtsServerCouldBeReached) {
  const UnreachedCase& c = GetParam();
  FPorts["closed"] = ClosedTcpPort();
  ShiftedRealClock clock(-5s);
  const std::string text = List(c.Servers);

  // One server's first exchange raises for its box; a list's report holds its box.
  std::string box;
  try {
    box = FGroup.Sync(text, FLike, TSyncTrigger::User, NoQuestion).Box;
  } catch (const Exception& error) {
    box = MessageOnOneLine(error);
  }

  EXPECT_EQ(box.rfind(NtsBlocked, 0) == 0, c.Advised) << box;
  // What failed follows: a list's box names each server; one server's, its error.
  if (c.Servers.size() > 1) {
    EXPECT_NE(box.find(Server(c.Servers.back())), std::string::npos) << box;
  } else {
    EXPECT_NE(box.find(c.Servers[0] == "closed" ? "Connection refused" : "no answer within 1500 ms"), std::string::npos)
        << box;
  }
  EXPECT_TRUE(clock.Settings.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Servers, UnreachedListTest,
    testing::Values(UnreachedCase{"oneRefused", {"closed"}, true},
                    UnreachedCase{"oneSilent", {"silent"}, true},
                    UnreachedCase{"refusedAndSilent", {"closed", "silent", "closed"}, true},
                    UnreachedCase{"oneReachedButUntrusted", {"closed", "stranger"}, false},
                    UnreachedCase{"oneAnswered", {"closed", "silent", "honest-1"}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A click asks every server of a list at once, a key exchange that failed at a tick
// included: only ticks heed the back-off.
TEST_F(ServerListTest, ClickAsksAgainTheServerWhoseKeyExchangeFailedAtATick) {
  ShiftedRealClock clock(0s);
  const std::string closedServer = "nts://localhost:" + std::to_string(ClosedTcpPort());
  const std::string list = List({"honest-1", "honest-2"}) + " " + closedServer;

  const TSyncReport tick = FGroup.Sync(list, FLike, TSyncTrigger::Automatic, NoQuestion);
  const TSyncReport click = FGroup.Sync(list, FLike, TSyncTrigger::User, NoQuestion);

  EXPECT_EQ(tick.Answers[2].State, TServerState::Failed);
  EXPECT_EQ(click.Answers[2].State, TServerState::Failed) << click.Answers[2].Detail;
}

struct PlainListCase {
  const char* Name;
  std::vector<FakeResponder> Servers;  // at 127.0.0.1, 127.0.0.2, ...
  TSyncOutcome Outcome;
  std::chrono::milliseconds SetTo;
  std::vector<std::string> Outvoted;
  std::string Said;
  bool FirstTypedTwice = false;  // the list names the first server again, by "localhost"
  double FirstOffset = 5;        // seconds: what the first server says, in the record and the box
  friend void PrintTo(const PlainListCase& c, std::ostream* os) { *os << c.Name; }
};

const FakeResponder Silent = [](const TIdBytes&) { return std::vector<FakeDatagram>{}; };

// Answers as `responder` does, each reply changed by `change`.
FakeResponder EachReply(FakeResponder responder, std::function<void(FakeDatagram&)> change) {
  return [=](const TIdBytes& request) {
    std::vector<FakeDatagram> replies = responder(request);
    for (FakeDatagram& reply : replies) change(reply);
    return replies;
  };
}

// Answers as `responder` does, claiming a root dispersion of 65535 s: an interval that
// would take part in any agreement.
FakeResponder Dispersed(FakeResponder responder) {
  return EachReply(responder, [](FakeDatagram& reply) { PutBE32(&reply.Bytes[8], 0xFFFFFFFF); });
}

// Answers as `responder` does, saying it is `rootDelay` and `rootDispersion` seconds
// from its reference.
FakeResponder FromItsReference(FakeResponder responder, double rootDelay, double rootDispersion) {
  return EachReply(responder, [=](FakeDatagram& reply) {
    PutBE32(&reply.Bytes[4], static_cast<std::uint32_t>(rootDelay * 65536));
    PutBE32(&reply.Bytes[8], static_cast<std::uint32_t>(rootDispersion * 65536));
  });
}

// Answers as `responder` does, each reply held back `hold` after the request came:
// a round trip that long, the server's times taken at the request.
FakeResponder Held(FakeResponder responder, std::chrono::milliseconds hold) {
  return EachReply(responder, [=](FakeDatagram& reply) { reply.Delay = hold; });
}

class PlainListTest : public testing::TestWithParam<PlainListCase> {};

// A list of plain servers, through the window's handlers: the status, the record, the box.
TEST_P(PlainListTest, WindowSetsOnlyTheTimeMoreThanHalfAgreeOn) {
  const PlainListCase& c = GetParam();
  ShiftedRealClock clock(0s);
#if defined(_WIN32)
  GTEST_SKIP() << "Wine binds a port on one loopback address alone (WSAEINVAL for the next); the lists of NTS "
                  "servers run here";
#endif
  const std::vector<std::unique_ptr<FakeNtpServer>> servers = FakeServersOnOnePort(c.Servers);
  FakeWindows windows{servers[0]->Port()};
  windows.Application.AllowErrorBoxes = c.Outcome == TSyncOutcome::Failed;
  windows.Form1->IdSNTP1.SetReceiveTimeout(500);
  std::string list;
  for (const auto& server : servers) list += (list.empty() ? "" : ", ") + server->Address();
  if (c.FirstTypedTwice) list += ", localhost";
  windows.Edit1.SetText(list);

  windows.Button1.Click();

  EXPECT_EQ(windows.Panel1.Caption(), Shown(c.Outcome).Status);
  ASSERT_EQ(windows.Record.Lines.size(), 1u);
  const std::string& line = windows.Record.Lines[0].Text;
  EXPECT_EQ(line.rfind(list + ": ", 0), 0u) << line;
  for (const std::string& outvoted : c.Outvoted)
    EXPECT_NE(line.find(outvoted + " (" + outvoted + "): stratum 1, offset "), std::string::npos) << line;
  EXPECT_EQ(line.find("outvoted") != std::string::npos, !c.Outvoted.empty()) << line;
  const std::optional<RecordedFigures> first = FiguresRecorded(line, "127.0.0.1 (127.0.0.1)");
  ASSERT_TRUE(first) << line;
  EXPECT_TRUE(WithinItsError(*first, c.FirstOffset)) << line;
  if (c.Outcome == TSyncOutcome::Failed) {
    ASSERT_EQ(windows.Application.Boxes.size(), 1u);
    // Servers that gave the same offset, to the millisecond, are named together.
    const std::string& box = windows.Application.Boxes[0].Text;
    EXPECT_EQ(box.rfind(c.Said + "127.0.0.1", 0), 0u) << box;
    EXPECT_NE(box.find(": " + first->OffsetText), std::string::npos) << box;
    EXPECT_TRUE(clock.Settings.empty());
    return;
  }
  EXPECT_NE(line.find(c.Said), std::string::npos) << line;
  ASSERT_EQ(clock.Settings.size(), 1u);
  EXPECT_LT(std::chrono::abs(clock.Settings[0].Error() - c.SetTo), Tolerance) << clock.Settings[0].Error().count();
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PlainListTest,
    testing::Values(
        PlainListCase{"oneForging", {AnswerAhead(5s), AnswerAhead(1h), AnswerAhead(5s)}, TSyncOutcome::Set, 5s,
                      {"127.0.0.2"}, "2 of 3 servers agree: "},
        PlainListCase{"allAgree", {AnswerAhead(5s), AnswerAhead(5s), AnswerAhead(5s)}, TSyncOutcome::Set, 5s, {},
                      "3 of 3 servers agree: "},
        // A failure's box begins with how many agreed, then the first server and what it said.
        PlainListCase{"noMajority", {AnswerAhead(5s), AnswerAhead(1h), Silent}, TSyncOutcome::Failed, 0ms, {},
                      "1 of 3 servers agree; a time is set when 2 do: "},
        // A server that knows the time to 65535 s gives none, and can't side with a liar.
        PlainListCase{"rootDistanceTooLarge", {AnswerAhead(5s), AnswerAhead(20h), Dispersed(AnswerAhead(10h))},
                      TSyncOutcome::Failed, 0ms, {}, "1 of 3 servers agree; a time is set when 2 do: "},
        // One forger typed twice is one voice: two servers, which disagree.
        PlainListCase{"forgerTypedTwice", {AnswerAhead(1h), AnswerAhead(5s)}, TSyncOutcome::Failed, 0ms, {},
                      "1 of 2 servers agree; a time is set when 2 do: ", true, 3600},
        // Each interval is the offset give or take half the root delay and the root
        // dispersion (and half the round trip and a millisecond): 127.0.0.2's, 0.4 s
        // wide either way, reaches the first server's time, and 127.0.0.3's stops
        // short of it; without the dispersion the second wouldn't reach it, with the
        // whole root delay the third would.
        PlainListCase{"intervalsOfTheirWidth",
                      {AnswerAhead(5s), FromItsReference(AnswerAhead(5399ms), 0.4, 0.2),
                       FromItsReference(AnswerAhead(4500ms), 0.4, 0.2)},
                      TSyncOutcome::Set, 5s, {"127.0.0.3"}, "2 of 3 servers agree: "},
        // A reply held 300 ms is offset by half that, and its interval half its round
        // trip wide either way: it stops short of the others' time; as wide as the whole
        // round trip it would reach it.
        PlainListCase{"heldReplyHalfItsRoundTripWide",
                      {AnswerAhead(5s), AnswerAhead(5s), Held(AnswerAhead(5380ms), 300ms)}, TSyncOutcome::Set, 5s,
                      {"127.0.0.3"}, "2 of 3 servers agree: "},
        // The second server agrees with the first and with the third, which don't agree
        // with each other: two times, and nothing says which.
        PlainListCase{"twoTimesAgreedOn",
                      {AnswerAhead(5s), FromItsReference(AnswerAhead(5500ms), 0, 0.6), AnswerAhead(6s)},
                      TSyncOutcome::Failed, 0ms, {},
                      "2 of 3 servers agree on one time, and as many on another; a time is set when 2 agree on one "
                      "alone: "},
        // Four servers need three: two against two sets nothing.
        PlainListCase{"twoAgainstTwo", {AnswerAhead(5s), AnswerAhead(5s), AnswerAhead(1h), AnswerAhead(1h)},
                      TSyncOutcome::Failed, 0ms, {}, "2 of 4 servers agree; a time is set when 3 do: "}),
    [](const testing::TestParamInfo<PlainListCase>& info) { return std::string(info.param.Name); });

// A server of a list that answers with a Kiss-o'-Death RATE gets no second request in
// the sync, as one server alone gets none; the others are asked again.
TEST(ServerListKissTest, SecondRoundDoesNotAskAgainAServerThatSentAKissOfDeath) {
#if defined(_WIN32)
  GTEST_SKIP() << "Wine binds a port on one loopback address alone (WSAEINVAL for the next)";
#endif
  ShiftedRealClock clock(0s);
  const FakeResponder rate = [](const TIdBytes& request) {
    return std::vector<FakeDatagram>{{NtpKiss(request, "RATE")}};
  };
  const std::vector<std::unique_ptr<FakeNtpServer>> servers =
      FakeServersOnOnePort({AnswerAhead(5s), AnswerAhead(5s), rate});
  TIdSNTP like;
  like.SetPort(servers[0]->Port());
  TServerGroup group;

  const TSyncReport report = group.Sync("127.0.0.1 127.0.0.2 127.0.0.3", like, TSyncTrigger::User, NoQuestion);

  EXPECT_EQ(report.Outcome, TSyncOutcome::Set) << report.Box;
  EXPECT_EQ(servers[0]->Requests(), 2);
  EXPECT_EQ(servers[1]->Requests(), 2);
  EXPECT_EQ(servers[2]->Requests(), 1);
}

// Four servers, each slow to answer, are asked at once, and the window has its turns
// meanwhile, as during the wait for one server.
TEST(ServerListWaitTest, AsksEveryServerAtOnceWhileTheWindowKeepsItsTurns) {
#if defined(_WIN32)
  GTEST_SKIP() << "Wine binds a port on one loopback address alone (WSAEINVAL for the next)";
#endif
  constexpr auto ReplyDelay = 400ms;
  std::mutex lock;
  std::vector<std::chrono::steady_clock::time_point> asked;
  const FakeResponder slow = [&](const TIdBytes& request) {
    {
      const std::lock_guard guard(lock);
      asked.push_back(std::chrono::steady_clock::now());
    }
    const NtpTimestamp ahead = NtpNow(5s + ReplyDelay / 2);
    return std::vector<FakeDatagram>{{NtpReply(request, ahead, ahead), ReplyDelay}};
  };
  const std::vector<std::unique_ptr<FakeNtpServer>> servers = FakeServersOnOnePort({slow, slow, slow, slow});
  std::vector<std::chrono::steady_clock::time_point> turns;
  TIdAntiFreeze antiFreeze;
  antiFreeze.SetProcessMessages([&] { turns.push_back(std::chrono::steady_clock::now()); });
  ShiftedRealClock clock(0s);
  TIdSNTP like;
  like.SetPort(servers[0]->Port());
  TServerGroup group;

  const auto start = std::chrono::steady_clock::now();
  const TSyncReport report = group.Sync("127.0.0.1 127.0.0.2 127.0.0.3 127.0.0.4", like, TSyncTrigger::User, NoQuestion);
  const auto end = std::chrono::steady_clock::now();

  ASSERT_EQ(report.Outcome, TSyncOutcome::Set) << report.Box;
  ASSERT_EQ(asked.size(), 8u);  // two rounds of four
  for (std::size_t round = 0; round < 2; ++round) {
    const auto [first, last] = std::minmax_element(asked.begin() + 4 * round, asked.begin() + 4 * round + 4);
    EXPECT_LT(*last - *first, ReplyDelay) << "round " << round << ": one server after another";
  }
  EXPECT_LT(LongestGap(start, turns, end), LongestWaitForATurn);
}

// A list of as many servers as a list may name is asked, every one.
TEST(ServerListLengthTest, ListOfSixteenServersIsAsked) {
  ShiftedRealClock clock(0s);
  const FakeNtpServer server(AnswerAhead(5s));
  TIdSNTP like;
  like.SetPort(server.Port());
  TServerGroup group;
  std::string list;
  for (int i = 1; i <= 16; ++i) list += "127.0.0.1 ";

  const TSyncReport report = group.Sync(list, like, TSyncTrigger::User, NoQuestion);

  EXPECT_EQ(report.Answers.size(), 16u);
  EXPECT_GE(server.Requests(), 16);
  EXPECT_EQ(report.Outcome, TSyncOutcome::Set) << report.Reason << report.Box;
}

// A list longer than a list may be is refused with a box before anything is made for
// it: a text of thousands of servers once started a thread for each.
TEST(ServerListLengthTest, ListOfSeventeenServersIsRefusedWithABox) {
  ShiftedRealClock clock(0s);
  FakeWindows windows;
  windows.Application.AllowErrorBoxes = true;
  std::string list;
  for (int i = 1; i <= 17; ++i) list += "127.0.0." + std::to_string(i) + " ";
  windows.Edit1.SetText(list);

  windows.Button1.Click();

  ASSERT_EQ(windows.Application.Boxes.size(), 1u);
  EXPECT_EQ(windows.Application.Boxes[0].Text,
            "A list of 17 servers is too long: a list may name at most 16; public lists of NTS servers advise four to "
            "ten.");
  EXPECT_EQ(windows.Panel1.Caption(), "Sync time fail!");
  ASSERT_EQ(windows.Record.Lines.size(), 1u);
  EXPECT_NE(windows.Record.Lines[0].Text.find("is too long"), std::string::npos);
  EXPECT_TRUE(clock.Settings.empty());
}

// A worker that can't start (the system out of threads or address space) leaves the
// group as it was, and the next sync of the same text makes every member anew.
TEST(ServerListLengthTest, WorkerThatFailsToStartLeavesTheGroupAsItWas) {
#if defined(_WIN32)
  GTEST_SKIP() << "Wine binds a port on one loopback address alone (WSAEINVAL for the next)";
#endif
  ShiftedRealClock clock(0s);
  const std::vector<std::unique_ptr<FakeNtpServer>> servers =
      FakeServersOnOnePort({AnswerAhead(5s), AnswerAhead(5s), AnswerAhead(5s)});
  TIdSNTP like;
  like.SetPort(servers[0]->Port());
  int started = 0;
  int failAt = 0;  // the worker that fails to start, counted from 1; 0 for none
  TServerGroup group([&]() -> std::unique_ptr<TIdWorker> {
    if (++started == failAt) throw std::system_error(EAGAIN, std::generic_category(), "Resource temporarily unavailable");
    return std::make_unique<TIdWorker>();
  });
  ASSERT_EQ(group.Sync("127.0.0.1 127.0.0.2", like, TSyncTrigger::User, NoQuestion).Outcome, TSyncOutcome::Set);
  const std::string three = "127.0.0.1 127.0.0.2 127.0.0.3";
  const TTimeSource* const before = group.Source("127.0.0.1");

  started = 0;
  failAt = 2;
  EXPECT_THROW(group.Sync(three, like, TSyncTrigger::User, NoQuestion), std::system_error);
  EXPECT_EQ(group.Source("127.0.0.1"), before);
  EXPECT_EQ(group.Source("127.0.0.3"), nullptr);

  failAt = 0;
  const TSyncReport report = group.Sync(three, like, TSyncTrigger::User, NoQuestion);
  EXPECT_TRUE(report.Outcome == TSyncOutcome::NotNeeded || report.Outcome == TSyncOutcome::Set) << report.Box;
  EXPECT_EQ(report.Agreement, "3 of 3 servers agree");
}

}  // namespace
