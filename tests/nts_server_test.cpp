#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DepartureStampInterceptor.h"
#include "FakeControls.h"
#include "FakeNtpServer.h"
#include "NtsTestSupport.h"
#include "TestSupport.h"
#include "sntp/IdAntiFreeze.h"
#include "sntp/IdException.h"
#include "sntp/IdSNTP.h"
#include "sntp/IdServerGroup.h"
#include "sntp/nts/IdNtsSource.h"
#include "sntp/IdServerGroup.h"

namespace {

using namespace std::chrono_literals;

// A clock ten minutes ahead: wrong, and still within the dates of the run's
// certificates, which are valid from a day before the run's start to a day after, and
// within what a sync changes without asking.
TUtcTime TenMinutesAhead() { return SysReadClock() + std::chrono::minutes(10); }

// The run's chronyd, trusted through its CA.
class NtsTest : public testing::Test {
protected:
  void SetUp() override {
    const auto place = RunningNtsServer();
    if (!place) REQUIRE_TEST_SERVERS("the run's NTS server");
    FPlace = *place;
    FTrust.emplace(FPlace.Dir + "/ca.pem");
  }
  std::string Chronyd(const char* host = "localhost") const {
    return std::string("nts://") + host + ":" + std::to_string(FPlace.KeyExchangePort);
  }
  // What GetDateTime raised, in words; empty when it raised nothing.
  static std::string Raised(TIdSNTP& client) {
    try {
      client.GetDateTime();
    } catch (const Exception& error) {
      return error.Message();
    }
    return {};
  }

  TNtsServerPlace FPlace;
  std::optional<ScopedTrust> FTrust;
};

// Keys whose key exchange left the certificate's dates for later serve what leaves them
// so again; an exchange that checks the dates makes a key exchange of its own, which
// fails while this clock is still far off.
TEST_F(NtsTest, KeysMadeWithTheDatesLeftForLaterAreNotKeptForACheckingExchange) {
  ShiftedRealClock clock(std::chrono::days(400));
  const TNtsServer server{"localhost", FPlace.KeyExchangePort};
  TNtsClient client;
  client.Prepare(server, Chronyd(), TCertificateDates::LeaveForLater);
  ASSERT_NE(client.Session(), nullptr);
  EXPECT_TRUE(client.Session()->DatesLeftForLater);
  const TNtsKeys keys = client.Session()->Keys;

  client.Prepare(server, Chronyd(), TCertificateDates::LeaveForLater);
  EXPECT_EQ(client.Session()->Keys.ClientToServer, keys.ClientToServer) << "a second key exchange";

  EXPECT_THROW(client.Prepare(server, Chronyd(), TCertificateDates::Check), EIdNtsCertificateDates);
}

// Against chronyd, a clock ten minutes ahead is set to the server's time, which is this
// machine's, and the record says the time was authenticated and by whom.
TEST_F(NtsTest, SyncWithChronydSetsTheClockAndSaysItWasAuthenticated) {
  FakeClock clock({TenMinutesAhead()});
  TIdNtsSNTP client;
  client.SetHost(Chronyd());
  TServerGroup group;

  const TSyncReport report = group.Sync(client.Host(), client, TSyncTrigger::User, NoQuestion);

  ASSERT_EQ(report.Outcome, TSyncOutcome::Set) << report.Reason;
  ASSERT_EQ(clock.Written.size(), 1u);
  const auto error = std::chrono::system_clock::now() - std::chrono::system_clock::time_point(clock.Written[0]);
  EXPECT_LT(std::chrono::abs(error), 100ms);
  EXPECT_EQ(report.Answers.front().Certificate, "CN=localhost");
  ASSERT_TRUE(report.Answers.front().Peer);
  EXPECT_EQ(report.Answers.front().Peer->Port, FPlace.NtpPort);
}

// One key exchange serves: every exchange spends a cookie and gets new ones back.
TEST_F(NtsTest, TwentySyncsKeepTheCookieSupplyWithOneKeyExchange) {
  TIdNtsSNTP client;
  client.SetHost(Chronyd());
  ASSERT_NE(client.GetDateTime(), 0);
  const TNtsKeys keys = client.NtsSession()->Keys;
  for (int i = 0; i < 20; ++i) {
    ASSERT_NE(client.GetDateTime(), 0) << i;
    ASSERT_EQ(client.NtsSession()->Cookies.size(), 8u) << i;
  }
  EXPECT_EQ(client.NtsSession()->Keys.ClientToServer, keys.ClientToServer);
}

// chronyd answers a cookie it can't open with an NTS NAK: the sync fails, and the next
// starts with a new key exchange.
class NtsDepartureTest : public NtsTest, public testing::WithParamInterface<bool> {};

// A sealed request is timed by its departure as a plain one is: held 30 ms between
// reading its time and the send, the exchange with chronyd (this machine's time) finds
// no offset where the system stamps the departure, and half the hold where it doesn't.
TEST_P(NtsDepartureTest, HoldBeforeTheSendCostsNothingWhereTheDepartureIsStamped) {
  const bool stamped = GetParam();
  const ScopedDepartureStamps stamps(stamped);
  TIdNtsSNTP client;
  client.SetHost(Chronyd());
  ASSERT_NE(client.GetDateTime(), 0);  // the key exchange, before any hold
  RecordingRealClock clock;
  clock.HoldAfterFirstReading = 30ms;

  ASSERT_NE(client.GetDateTime(), 0);

  const std::chrono::duration<double, std::milli> offset =
      std::chrono::duration<double, std::ratio<86400>>(client.GetAdjustmentTime());
  EXPECT_EQ(client.LastDeparture().has_value(), stamped);
  if (stamped)
    EXPECT_LT(std::chrono::abs(offset), 5ms) << offset.count() << " ms";
  else
    EXPECT_GT(offset, 10ms) << offset.count() << " ms";
}

INSTANTIATE_TEST_SUITE_P(Departures, NtsDepartureTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "stamped" : "refused"; });

TEST_F(NtsTest, DamagedCookieGetsANakAndTheNextSyncANewKeyExchange) {
  FakeClock clock({TenMinutesAhead()});
  TIdSNTP like;
  like.SetHost(Chronyd());
  TServerGroup group;
  ASSERT_EQ(group.Sync(like.Host(), like, TSyncTrigger::User, NoQuestion).Outcome, TSyncOutcome::Set);
  TIdNtsSNTP& client = dynamic_cast<TNtsSource&>(*group.Source(like.Host())).NtsClient();
  for (auto& cookie : client.NtsSession()->Cookies) cookie[cookie.size() / 2] ^= 0xFF;

  const TSyncReport report = group.Sync(like.Host(), like, TSyncTrigger::User, NoQuestion);

  EXPECT_EQ(report.Outcome, TSyncOutcome::NotSet);
  EXPECT_EQ(report.Reason,
            "NTS NAK: the server takes this program's cookies no more; the next sync starts with a new key exchange");
  EXPECT_TRUE(client.LastWasNak());
  EXPECT_EQ(client.NtsSession(), nullptr);
  EXPECT_EQ(clock.Written.size(), 1u);
  EXPECT_NE(client.GetDateTime(), 0);
  EXPECT_EQ(client.NtsSession()->Cookies.size(), 8u);
}

struct TrustCase {
  const char* Name;
  const char* Host;
  const char* CaFile;
  const char* Why;
};

class NtsTrustTest : public NtsTest, public testing::WithParamInterface<TrustCase> {};

// A certificate the system doesn't trust, or for another name, ends the sync before a
// single datagram goes out.
TEST_P(NtsTrustTest, UntrustedCertificateFailsTheKeyExchangeAndNothingIsSent) {
  const TrustCase& c = GetParam();
  const ScopedTrust trust(FPlace.Dir + "/" + c.CaFile);
  TIdNtsSNTP client;
  client.SetHost(Chronyd(c.Host));

  EXPECT_EQ(Raised(client), std::string("NTS key exchange with ") + c.Host + " port " +
                                std::to_string(FPlace.KeyExchangePort) + " failed: " + c.Why);
  EXPECT_EQ(client.LastPeer(), TIdPeer{});
  EXPECT_EQ(client.NtsSession(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, NtsTrustTest,
    testing::Values(TrustCase{"anotherCa", "localhost", "other-ca.pem",
                              "the server's certificate is not trusted (unable to get local issuer certificate)"},
                    TrustCase{"anotherName", "127.0.0.1", "ca.pem",
                              "the server's certificate is not trusted (IP address mismatch)"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct KeyExchangeCase {
  const char* Name;
  int MaxTlsVersion;
  FakeNtsKeyExchange::TAlpn Alpn;
  std::vector<TNtsBytes> Answer;
  const char* Why;
  const char* Certificate = "server";
};

TNtsBytes Joined(const std::vector<TNtsBytes>& records) {
  TNtsBytes out;
  for (const TNtsBytes& record : records) out.insert(out.end(), record.begin(), record.end());
  return out;
}

const TNtsBytes Protocol = NtsRecord(0x8001, {0, 0});
const TNtsBytes Aead = NtsRecord(0x0004, {0, 15});
const TNtsBytes Cookie = NtsRecord(0x0005, TNtsBytes(100, 0xAB));
const TNtsBytes End = NtsRecord(0x8000, {});
// A record this program doesn't know, long enough to make Protocol, Aead, Cookie, it
// and End one byte more than an answer may be (16 KiB).
const TNtsBytes Filler =
    NtsRecord(0x1234, TNtsBytes(16385 - Protocol.size() - Aead.size() - Cookie.size() - 4 - End.size(), 0));

class NtsKeyExchangeTest : public NtsTest, public testing::WithParamInterface<KeyExchangeCase> {};

// Servers that can't give NTS: each failure is told in words, and nothing is sent.
TEST_P(NtsKeyExchangeTest, ServerThatCantGiveNtsFailsTheKeyExchange) {
  const KeyExchangeCase& c = GetParam();
  const FakeNtsKeyExchange server(FPlace, {c.MaxTlsVersion, c.Alpn, Joined(c.Answer), c.Certificate});
  TIdNtsSNTP client;
  client.SetHost("nts://localhost:" + std::to_string(server.Port()));

  EXPECT_EQ(Raised(client),
            "NTS key exchange with localhost port " + std::to_string(server.Port()) + " failed: " + c.Why);
  EXPECT_EQ(client.LastPeer(), TIdPeer{});
}

using TAlpn = FakeNtsKeyExchange::TAlpn;
INSTANTIATE_TEST_SUITE_P(
    Servers, NtsKeyExchangeTest,
    testing::Values(
        KeyExchangeCase{"tls12Only", TLS1_2_VERSION, TAlpn::Select, {}, "the server doesn't speak TLS 1.3"},
        KeyExchangeCase{"ignoresAlpn", TLS1_3_VERSION, TAlpn::Ignore, {Protocol, Cookie, End},
                        "the server doesn't offer NTS (it did not take ALPN ntske/1)"},
        KeyExchangeCase{"refusesAlpn", TLS1_3_VERSION, TAlpn::Refuse, {},
                        "the server doesn't offer NTS (it refused ALPN ntske/1)"},
        KeyExchangeCase{"errorRecord", TLS1_3_VERSION, TAlpn::Select, {NtsRecord(0x8002, {0, 1}), End},
                        "the server refused it (error 1: bad request)"},
        KeyExchangeCase{"noCommonAead", TLS1_3_VERSION, TAlpn::Select,
                        {Protocol, NtsRecord(0x0004, {}), Cookie, End},
                        "no common AEAD algorithm (AEAD_AES_SIV_CMAC_256)"},
        KeyExchangeCase{"answerCutShort", TLS1_3_VERSION, TAlpn::Select, {Protocol, Cookie},
                        "the server's answer was cut short"},
        KeyExchangeCase{"answerTooLong", TLS1_3_VERSION, TAlpn::Select, {Protocol, Aead, Cookie, Filler, End},
                        "the server's answer is too long"},
        // The name typed is what the certificate must name: a certificate of the same CA
        // for another server is no good.
        KeyExchangeCase{"certificateForAnotherName", TLS1_3_VERSION, TAlpn::Select, {Protocol, Aead, Cookie, End},
                        "the server's certificate is not trusted (hostname mismatch)", "moving"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The time limit holds for the whole key exchange: a server that keeps sending, a few
// bytes at a time, runs it out as one that sends nothing does.
TEST_F(NtsTest, AnswerThatTricklesInRunsOutTheTimeLimit) {
  const FakeNtsKeyExchange server(FPlace, {TLS1_3_VERSION, TAlpn::Select, GoodNtsAnswer(123), "server", 8, 50ms});
  TIdNtsSNTP client;
  client.SetKeyExchangeTimeout(400);
  client.SetHost("nts://localhost:" + std::to_string(server.Port()));

  EXPECT_EQ(Raised(client),
            "NTS key exchange with localhost port " + std::to_string(server.Port()) + " failed: no answer within 400 ms");
  EXPECT_EQ(client.LastPeer(), TIdPeer{});
}

// A key-exchange port nobody listens on is the connection's socket error; one that
// takes the connection and never answers runs out the time limit while the window
// keeps its turns. Nothing goes out in plain either way.
TEST_F(NtsTest, ClosedOrSilentKeyExchangePortFailsWithoutAPlainRequest) {
  const TFakeSocket silent = ListenTcp();
  const std::uint16_t silentPort = LocalPort(silent);
  const std::uint16_t closedPort = ClosedTcpPort();
  TIdAntiFreeze antiFreeze;
  antiFreeze.SetIdleTimeOut(50);
  int turns = 0;
  antiFreeze.SetProcessMessages([&turns] { ++turns; });
  TIdNtsSNTP client;
  client.SetKeyExchangeTimeout(400);

  client.SetHost("nts://127.0.0.1:" + std::to_string(closedPort));
  EXPECT_EQ(Raised(client), "Socket Error # 10061\r\nConnection refused.");
  client.SetHost("nts://localhost:" + std::to_string(silentPort));
  turns = 0;
  EXPECT_EQ(Raised(client),
            "NTS key exchange with localhost port " + std::to_string(silentPort) + " failed: no answer within 400 ms");
  // A turn every 50 ms of the 400.
  EXPECT_GE(turns, 6);
  EXPECT_EQ(client.LastPeer(), TIdPeer{});
  CloseSocket(silent);
}

struct ForgeryCase {
  const char* Name;
  std::vector<NtsReplyShape> Replies;  // in the order they are sent; the last may be genuine
  bool GivesTime;
  bool NakHeeded = false;
};

class NtsForgeryTest : public NtsTest, public testing::WithParamInterface<ForgeryCase> {};

// A server of our own, whose keys the test knows, answers each request with the
// replies given: forged ones are dropped and the wait goes on for the genuine one.
TEST_P(NtsForgeryTest, OnlyTheAuthenticReplyGivesTime) {
  const ForgeryCase& c = GetParam();
  const NtpTimestamp serverTime = NtpNow(0s);
  std::unique_ptr<FakeNtsKeyExchange> keyExchange;
  const FakeNtpServer ntp(NtsReplies(keyExchange, serverTime, c.Replies));
  keyExchange = std::make_unique<FakeNtsKeyExchange>(
      FPlace, FakeNtsKeyExchange::TBehaviour{TLS1_3_VERSION, TAlpn::Select, GoodNtsAnswer(ntp.Port())});
  FakeClock clock({TenMinutesAhead()});
  TIdNtsSNTP client;
  client.SetReceiveTimeout(300);
  client.SetHost("nts://localhost:" + std::to_string(keyExchange->Port()));

  const TDateTime time = client.GetDateTime();

  if (c.GivesTime) {
    EXPECT_EQ(DateTimeToMilliseconds(time), DateTimeToMilliseconds(TIdSNTP::NTPToDateTime(serverTime.Second, serverTime.Fraction)));
    ASSERT_NE(client.NtsSession(), nullptr);
    EXPECT_EQ(client.NtsSession()->Cookies.size(), 8u);
  } else {
    EXPECT_EQ(time, 0);
    EXPECT_FALSE(client.LastReply());
  }
  // A NAK counts only when no authentic reply came: then the keys and cookies go.
  EXPECT_EQ(client.LastWasNak(), c.NakHeeded);
  EXPECT_EQ(client.NtsSession() == nullptr, c.NakHeeded);
  EXPECT_EQ(ntp.Requests(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, NtsForgeryTest,
    testing::Values(ForgeryCase{"genuine", {NtsReplyShape()}, true},
                    ForgeryCase{"forgedBeforeGenuine", {NtsReplyShape().Flip(40), NtsReplyShape()}, true},
                    ForgeryCase{"flippedByte", {NtsReplyShape().Flip(47)}, false},
                    ForgeryCase{"anotherIdentifier", {NtsReplyShape().OtherId()}, false},
                    ForgeryCase{"zeroNonceLength", {NtsReplyShape().Nonce(0)}, false},
                    ForgeryCase{"unauthenticatedKiss", {NtsReplyShape().Kiss("DENY").Unsealed()}, false},
                    ForgeryCase{"shortSealedField", {NtsReplyShape().Short()}, true},
                    // Anyone who saw the request can send a NAK for it: it can't stop the
                    // genuine reply that follows.
                    ForgeryCase{"nakBeforeGenuine", {NtsReplyShape().Kiss("NTSN").Unsealed(), NtsReplyShape()}, true},
                    ForgeryCase{"nakAlone", {NtsReplyShape().Kiss("NTSN").Unsealed()}, false, true},
                    // A forged datagram after the NAK doesn't take the NAK back.
                    ForgeryCase{"nakThenForged", {NtsReplyShape().Kiss("NTSN").Unsealed(), NtsReplyShape().Flip(47)},
                                false, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// A NAK carries no authenticator: anyone who sees the requests can answer each with
// one. Ticks then wait as after a failed key exchange instead of making a key exchange
// each; a click tries at once.
TEST_F(NtsTest, NakAnsweringEveryRequestHoldsBackTheTicksKeyExchanges) {
  std::unique_ptr<FakeNtsKeyExchange> keyExchange;
  const FakeNtpServer ntp(NtsReplies(keyExchange, NtpNow(0s), {NtsReplyShape().Kiss("NTSN").Unsealed()}));
  keyExchange = std::make_unique<FakeNtsKeyExchange>(
      FPlace, FakeNtsKeyExchange::TBehaviour{TLS1_3_VERSION, TAlpn::Select, GoodNtsAnswer(ntp.Port())});
  ShiftedRealClock clock(0s);
  FakeWindows windows{123};
  windows.Form1->IdSNTP1.SetReceiveTimeout(100);
  windows.Edit1.SetText("nts://localhost:" + std::to_string(keyExchange->Port()));
  windows.CheckBox1.Click();

  for (int tick = 0; tick < 10; ++tick) {
    windows.Timer1.Tick();
    std::this_thread::sleep_for(200ms);
  }

  EXPECT_EQ(keyExchange->Handshakes(), 1);
  EXPECT_NE(windows.Panel1.Hint.find("the server sent an NTS NAK and nothing authentic, so a new key exchange is "
                                     "needed, at most one every 64 s"),
            std::string::npos)
      << windows.Panel1.Hint;
  windows.Button1.Click();
  EXPECT_EQ(keyExchange->Handshakes(), 2);
  EXPECT_TRUE(clock.Settings.empty());
}

// The same in a list: each server's ticks wait after its NAK.
TEST_F(NtsTest, NakAnsweringEveryRequestHoldsBackTheTicksKeyExchangesInAList) {
  std::vector<std::unique_ptr<FakeNtsKeyExchange>> keyExchanges(2);
  std::vector<std::unique_ptr<FakeNtpServer>> ntp;
  std::string list;
  for (std::unique_ptr<FakeNtsKeyExchange>& keyExchange : keyExchanges) {
    ntp.push_back(std::make_unique<FakeNtpServer>(
        NtsReplies(keyExchange, NtpNow(0s), {NtsReplyShape().Kiss("NTSN").Unsealed()})));
    keyExchange = std::make_unique<FakeNtsKeyExchange>(
        FPlace, FakeNtsKeyExchange::TBehaviour{TLS1_3_VERSION, TAlpn::Select, GoodNtsAnswer(ntp.back()->Port())});
    list += (list.empty() ? "" : " ") + ("nts://localhost:" + std::to_string(keyExchange->Port()));
  }
  ShiftedRealClock clock(0s);
  TIdSNTP like;
  like.SetReceiveTimeout(100);
  TServerGroup group;

  for (int tick = 0; tick < 5; ++tick) group.Sync(list, like, TSyncTrigger::Automatic, NoQuestion);

  for (const std::unique_ptr<FakeNtsKeyExchange>& keyExchange : keyExchanges) EXPECT_EQ(keyExchange->Handshakes(), 1);
  EXPECT_TRUE(clock.Settings.empty());
}

// A cookie goes out once: every request of a run carries another, the supply refilled
// from the replies (each gives new ones).
TEST_F(NtsTest, NoTwoRequestsOfARunCarryTheSameCookie) {
  const NtpTimestamp serverTime = NtpNow(0s);
  std::unique_ptr<FakeNtsKeyExchange> keyExchange;
  const FakeNtpServer ntp(NtsReplies(keyExchange, serverTime));
  keyExchange = std::make_unique<FakeNtsKeyExchange>(
      FPlace, FakeNtsKeyExchange::TBehaviour{TLS1_3_VERSION, TAlpn::Select, GoodNtsAnswer(ntp.Port())});
  TIdNtsSNTP client;
  client.SetHost("nts://localhost:" + std::to_string(keyExchange->Port()));

  for (int i = 0; i < 20; ++i) ASSERT_NE(client.GetDateTime(), 0) << i;

  const std::vector<TIdBytes> requests = ntp.RequestLog();
  ASSERT_EQ(requests.size(), 20u);
  std::set<TNtsBytes> cookies;
  for (const TIdBytes& request : requests) {
    ASSERT_EQ(NtsRequestCookie(request).size(), 100u);
    EXPECT_TRUE(cookies.insert(NtsRequestCookie(request)).second) << cookies.size();
  }
}

// A warning the server gives at the key exchange reaches the record line, of the
// server alone and of a list that holds it (with chronyd beside it: what the list's
// vote makes of them, which share a key, is another test's).
class NtsWarningTest : public NtsTest, public testing::WithParamInterface<bool> {};

TEST_P(NtsWarningTest, KeyExchangeWarningIsInTheRecordLine) {
  const bool inAList = GetParam();
  const NtpTimestamp serverTime = NtpNow(0s);
  std::unique_ptr<FakeNtsKeyExchange> keyExchange;
  const FakeNtpServer ntp(NtsReplies(keyExchange, serverTime));
  TNtsBytes answer = GoodNtsAnswer(ntp.Port());
  const TNtsBytes warning = NtsRecord(0x8003, {0, 7});
  answer.insert(answer.end() - 4, warning.begin(), warning.end());
  keyExchange = std::make_unique<FakeNtsKeyExchange>(
      FPlace, FakeNtsKeyExchange::TBehaviour{TLS1_3_VERSION, TAlpn::Select, answer});
  FakeClock clock({TenMinutesAhead()});
  FakeWindows windows{123};
  const std::string warned = "nts://localhost:" + std::to_string(keyExchange->Port());
  windows.Edit1.SetText(inAList ? warned + " " + Chronyd() : warned);
  windows.Application.AllowErrorBoxes = inAList;

  windows.Button1.Click();

  ASSERT_EQ(windows.Record.Lines.size(), 1u);
  const std::string& line = windows.Record.Lines[0].Text;
  const std::string warnedFigures =
      ", authenticated by NTS (certificate CN=localhost, trust anchor Quorvel Test CA) with key-exchange warning 7";
  EXPECT_NE(line.find(warnedFigures + (inAList ? "," : ": clock set")), std::string::npos) << line;
  if (!inAList) {
    EXPECT_EQ(windows.Panel1.Caption(), "Sync time successfully!");
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, NtsWarningTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "inAList" : "alone"; });

// Through the window: a sync against chronyd, and one whose key exchange fails, which
// shows the failure in the status line and in a box the user must act on.
TEST_F(NtsTest, WindowShowsAnAuthenticatedSyncAndAFailedKeyExchange) {
  FakeClock clock({TenMinutesAhead()});
  FakeWindows windows{123};
  windows.Edit1.SetText(Chronyd());
  windows.Button1.Click();
  EXPECT_EQ(windows.Panel1.Caption(), "Sync time successfully!");
  ASSERT_EQ(windows.Record.Lines.size(), 1u);
  EXPECT_NE(windows.Record.Lines[0].Text.find(
                ", authenticated by NTS (certificate CN=localhost, trust anchor Quorvel Test CA): clock set"),
            std::string::npos)
      << windows.Record.Lines[0].Text;

  const ScopedTrust otherCa(FPlace.Dir + "/other-ca.pem");
  windows.Edit1.SetText(Chronyd("127.0.0.1"));
  windows.Application.AllowErrorBoxes = true;
  windows.Button1.Click();
  EXPECT_EQ(windows.Panel1.Caption(), "Sync time fail!");
  ASSERT_EQ(windows.Application.Boxes.size(), 1u);
  const std::string why = "NTS key exchange with 127.0.0.1 port " + std::to_string(FPlace.KeyExchangePort) +
                          " failed: the server's certificate is not trusted (unable to get local issuer certificate)";
  EXPECT_EQ(windows.Application.Boxes[0].Text, why);
  EXPECT_EQ(windows.Record.Lines.back().Text, Chronyd("127.0.0.1") + ": " + why);
}

}  // namespace
