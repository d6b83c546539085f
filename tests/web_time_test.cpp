#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "NtsTestSupport.h"
#include "TestSupport.h"
#include "sntp/web/IdWebTime.h"
#include "sntp/IdTimeSources.h"
#include "sntp/IdException.h"
#include "sntp/IdServerGroup.h"
#include "sntp/nts/IdNtsKeyExchange.h"
#include "sntp/web/IdDateSearch.h"
#include "sntp/web/IdHttp.h"
#include "sntp/IdProxyText.h"
#include "sntp/web/IdWebServer.h"
#include "ui/SyncRecord.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::sys_days;

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// ---- The Date header

struct DateCase {
  const char* Text;
  std::optional<std::chrono::sys_seconds> Instant;
};

constexpr std::chrono::sys_seconds November6(int hour, int minute, int second) {
  return sys_days(std::chrono::year(1994) / 11 / 6) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
         std::chrono::seconds(second);
}

class HttpDateTest : public testing::TestWithParam<DateCase> {};

TEST_P(HttpDateTest, ReadsTheThreeFormsAndNothingElse) {
  EXPECT_EQ(ParseHttpDate(GetParam().Text), GetParam().Instant) << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, HttpDateTest,
    testing::Values(DateCase{"Sun, 06 Nov 1994 08:49:37 GMT", November6(8, 49, 37)},
                    DateCase{"  Sun, 06 Nov 1994 08:49:37 GMT ", November6(8, 49, 37)},
                    DateCase{"Sunday, 06-Nov-94 08:49:37 GMT", November6(8, 49, 37)},
                    DateCase{"Sun Nov  6 08:49:37 1994", November6(8, 49, 37)},
                    DateCase{"Sat, 02 Jan 2027 00:00:00 GMT", sys_days(std::chrono::year(2027) / 1 / 2)},
                    // A leap second is the last second of its minute.
                    DateCase{"Sat, 31 Dec 2016 23:59:60 GMT",
                             sys_days(std::chrono::year(2016) / 12 / 31) + 23h + 59min + 59s},
                    DateCase{"Thu, 01 Jan 2071 00:00:00 GMT", sys_days(std::chrono::year(2071) / 1 / 1)},
                    DateCase{"Thursday, 01-Jan-70 00:00:00 GMT", sys_days(std::chrono::year(1970) / 1 / 1)},
                    DateCase{"Sunday, 01-Jan-69 00:00:00 GMT", sys_days(std::chrono::year(2069) / 1 / 1)},
                    DateCase{"Sun, 30 Feb 1994 08:49:37 GMT", std::nullopt},
                    DateCase{"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
                    DateCase{"Sun, 06 Nov 1994 08:60:00 GMT", std::nullopt},
                    DateCase{"Sun, 06 Nov 1994 08:49:37 +0000", std::nullopt},
                    DateCase{"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
                    DateCase{"Sun, 06 nov 1994 08:49:37 GMT", std::nullopt},
                    DateCase{"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
                    DateCase{"Sun, 06 Nov 94 08:49:37 GMT", std::nullopt},
                    DateCase{"Sun, 06 Nov 1994 8:49:37 GMT", std::nullopt},
                    DateCase{"1994-11-06T08:49:37Z", std::nullopt},
                    DateCase{"", std::nullopt},
                    DateCase{"yesterday", std::nullopt}));

// ---- The head of an answer

// The answer that counts comes after any interim one: 100 Continue, or 103 Early Hints
// with its own headers (and a Date of its own).
TEST(HttpHeadReaderTest, ReadsAHeadThatComesAByteAtATime) {
  for (const std::string interim :
       {"HTTP/1.1 100 Continue\r\n\r\n",
        "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\nDate: Sat, 05 Nov 1994 00:00:00 GMT\r\n\r\n"}) {
    const std::string answer =
        interim + "HTTP/1.1 200 OK\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\nServer: x\r\n\r\nafter";
    THttpHeadReader reader;
    std::size_t at = 0;
    while (reader.Read(Bytes(answer.substr(at, 1))) == THttpHeadState::Incomplete) ASSERT_LT(++at, answer.size());
    EXPECT_EQ(at, answer.size() - 1 - std::string("after").size());
    EXPECT_EQ(reader.Head().Status, 200);
    EXPECT_EQ(reader.Head().StatusText, "200 OK");
    EXPECT_EQ(reader.Head().Values("date"), std::vector<std::string>{"Sun, 06 Nov 1994 08:49:37 GMT"});
    EXPECT_TRUE(reader.Head().KeepsConnection);
  }
}

struct KeepCase {
  const char* Head;
  bool Keeps;
};

class HttpConnectionTest : public testing::TestWithParam<KeepCase> {};

TEST_P(HttpConnectionTest, KeepsTheConnectionOnlyWhereTheServerDoes) {
  THttpHeadReader reader;
  ASSERT_EQ(reader.Read(Bytes(GetParam().Head)), THttpHeadState::Complete);
  EXPECT_EQ(reader.Head().KeepsConnection, GetParam().Keeps) << GetParam().Head;
}

INSTANTIATE_TEST_SUITE_P(Versions, HttpConnectionTest,
                         testing::Values(KeepCase{"HTTP/1.1 200 OK\r\n\r\n", true},
                                         KeepCase{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", false},
                                         KeepCase{"HTTP/1.1 200 OK\r\nconnection: Upgrade, CLOSE\r\n\r\n", false},
                                         KeepCase{"HTTP/1.0 200 OK\r\n\r\n", false},
                                         KeepCase{"HTTP/1.0 200 OK\r\nConnection: keep-alive\r\n\r\n", true},
                                         KeepCase{"HTTP/1.1 404 Not Found\n\n", true}));

struct BadHeadCase {
  std::string Head;
  const char* Said;
};

class HttpBadHeadTest : public testing::TestWithParam<BadHeadCase> {};

TEST_P(HttpBadHeadTest, RefusesWhatIsNotAnHttpHead) {
  THttpHeadReader reader;
  try {
    reader.Read(Bytes(GetParam().Head));
    ADD_FAILURE() << "taken: " << GetParam().Head.substr(0, 80);
  } catch (const EIdWebTimeError& error) {
    EXPECT_NE(error.Message().find(GetParam().Said), std::string::npos) << error.Message();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Heads, HttpBadHeadTest,
    testing::Values(BadHeadCase{"SSH-2.0-OpenSSH_9.2\r\n\r\n", "its status line is"},
                    BadHeadCase{"HTTP/2 200\r\n\r\n", "its status line is"},
                    BadHeadCase{"HTTP/1.1 20 OK\r\n\r\n", "its status line is"},
                    BadHeadCase{"HTTP/1.1 200OK\r\n\r\n", "its status line is"},
                    BadHeadCase{"HTTP/1.1 000 407 x\r\n\r\n", "its status line is"},
                    BadHeadCase{"\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", "it begins with an empty line"},
                    BadHeadCase{"HTTP/1.1 600 x\r\n\r\n", "its status line is"},
                    BadHeadCase{"HTTP/1.1 200 OK\r\nDate : x\r\n\r\n", "a header line reads"},
                    BadHeadCase{"HTTP/1.1 200 OK\r\nServer: a\r\n b\r\n\r\n", "a header line reads"},
                    BadHeadCase{"HTTP/1.1 200 OK\r\n" + std::string(HttpMostHeadBytes, 'x'), "longer than 16 KiB"}));

// ---- Web servers as written

struct WebTextCase {
  const char* Text;
  std::optional<TWebServer> Server;  // nothing: refused
};

class WebServerTextTest : public testing::TestWithParam<WebTextCase> {};

TEST_P(WebServerTextTest, ReadsHttpsUrlsOfAHostAlone) {
  const WebTextCase& c = GetParam();
  EXPECT_EQ(KindOf(c.Text), TServerKind::Web) << "an https:// text is a web server, no NTS server";
  if (c.Server) {
    EXPECT_EQ(ParseWebServer(c.Text), *c.Server);
  } else {
    EXPECT_THROW(ParseWebServer(c.Text), EIdWebTimeError);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, WebServerTextTest,
                         testing::Values(WebTextCase{"https://example.com", TWebServer{"example.com", 443}},
                                         WebTextCase{"HTTPS://Example.com/", TWebServer{"Example.com", 443}},
                                         WebTextCase{"https://example.com:8443", TWebServer{"example.com", 8443}},
                                         WebTextCase{"https://[2001:db8::1]:8443/", TWebServer{"[2001:db8::1]", 8443}},
                                         WebTextCase{"https://192.0.2.1", TWebServer{"192.0.2.1", 443}},
                                         WebTextCase{"https://example.com/time", std::nullopt},
                                         WebTextCase{"https://example.com?x", std::nullopt},
                                         WebTextCase{"https://user@example.com", std::nullopt},
                                         WebTextCase{"https://example.com:0", std::nullopt},
                                         WebTextCase{"https://", std::nullopt},
                                         WebTextCase{"https:example.com", std::nullopt}));

TEST(WebServerTextTest, OtherUrlsStayNtsServersWrittenWrongly) {
  EXPECT_EQ(KindOf("http://example.com"), TServerKind::Nts);
  EXPECT_THROW(ParseNtsServer("http://example.com"), EIdNtsError);
  EXPECT_EQ(KindOf("nts://example.com"), TServerKind::Nts);
  EXPECT_EQ(KindOf("example.com"), TServerKind::Plain);
}

// ---- Proxies

struct ProxyCase {
  const char* Name;
  const char* Proxy;
  const char* Exempt;
  TWebServer Server;
  std::optional<THostAndPort> Used;
};

class EnvironmentProxyTest : public testing::TestWithParam<ProxyCase> {};

TEST_P(EnvironmentProxyTest, TakesTheProxyOfHttpsProxyUnlessNoProxyExemptsTheServer) {
  const ProxyCase& c = GetParam();
  EXPECT_EQ(ProxyOfEnvironment(c.Proxy, c.Exempt, c.Server), c.Used);
}

const TWebServer Example{"www.example.com", 443};

INSTANTIATE_TEST_SUITE_P(
    Settings, EnvironmentProxyTest,
    testing::Values(ProxyCase{"none", "", "", Example, std::nullopt},
                    ProxyCase{"url", "http://proxy.corp:3128", "", Example, THostAndPort{"proxy.corp", 3128}},
                    ProxyCase{"urlWithSlash", "http://proxy.corp:3128/", "", Example, THostAndPort{"proxy.corp", 3128}},
                    ProxyCase{"hostAlone", "proxy.corp", "", Example, THostAndPort{"proxy.corp", 1080}},
                    ProxyCase{"upperCaseScheme", "HTTP://[2001:db8::1]:8080", "", Example,
                              THostAndPort{"[2001:db8::1]", 8080}},
                    ProxyCase{"passwordNotSent", "http://me:secret@proxy.corp:8080", "", Example,
                              THostAndPort{"proxy.corp", 8080}},
                    ProxyCase{"everyServerExempt", "http://proxy.corp:3128", "*", Example, std::nullopt},
                    ProxyCase{"domainExempt", "http://proxy.corp:3128", "localhost, example.com", Example, std::nullopt},
                    ProxyCase{"dotDomainExempt", "http://proxy.corp:3128", ".example.com", Example, std::nullopt},
                    ProxyCase{"starDomainExempt", "http://proxy.corp:3128", "*.example.com", Example, std::nullopt},
                    ProxyCase{"nameItselfExempt", "http://proxy.corp:3128", "WWW.Example.COM", Example, std::nullopt},
                    ProxyCase{"otherNameNotExempt", "http://proxy.corp:3128", "ample.com,www.example", Example,
                              THostAndPort{"proxy.corp", 3128}},
                    ProxyCase{"portExempt", "http://proxy.corp:3128", "www.example.com:443", Example, std::nullopt},
                    ProxyCase{"otherPortNotExempt", "http://proxy.corp:3128", "www.example.com:8443", Example,
                              THostAndPort{"proxy.corp", 3128}},
                    ProxyCase{"addressExempt", "http://proxy.corp:3128", "127.0.0.1", TWebServer{"127.0.0.1", 443},
                              std::nullopt},
                    ProxyCase{"ipv6Exempt", "http://proxy.corp:3128", "::1", TWebServer{"[::1]", 443}, std::nullopt},
                    // Ranges of addresses, as curl reads them; a name is in none.
                    ProxyCase{"rangeExempt", "http://proxy.corp:3128", "10.0.0.0/8, 127.0.0.0/8",
                              TWebServer{"127.0.0.1", 443}, std::nullopt},
                    ProxyCase{"otherRangeNotExempt", "http://proxy.corp:3128", "10.0.0.0/8", TWebServer{"127.0.0.1", 443},
                              THostAndPort{"proxy.corp", 3128}},
                    ProxyCase{"ipv6RangeExempt", "http://proxy.corp:3128", "::1/128,2001:db8::/32",
                              TWebServer{"[2001:db8:1::5]", 443}, std::nullopt},
                    ProxyCase{"ipv6RangeNotExempt", "http://proxy.corp:3128", "2001:db8::/33",
                              TWebServer{"[2001:db8:8000::5]", 443}, THostAndPort{"proxy.corp", 3128}},
                    ProxyCase{"nameInNoRange", "http://proxy.corp:3128", "0.0.0.0/0", Example,
                              THostAndPort{"proxy.corp", 3128}},
                    ProxyCase{"everyIPv4Address", "http://proxy.corp:3128", "0.0.0.0/0", TWebServer{"192.0.2.7", 443},
                              std::nullopt}),
    [](const testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.Name); });

TEST(EnvironmentProxyTest, RefusesAProxyItCannotSpeakTo) {
  for (const char* proxy : {"https://proxy.corp:3128", "socks5://proxy.corp:1080", "http://", "http://proxy corp"})
    EXPECT_THROW(ProxyOfEnvironment(proxy, "", Example), EIdWebTimeError) << proxy;
}

class WindowsProxyTest : public testing::TestWithParam<ProxyCase> {};

TEST_P(WindowsProxyTest, TakesTheHttpsProxyOfTheListUnlessBypassed) {
  const ProxyCase& c = GetParam();
  EXPECT_EQ(ProxyOfWindowsList(c.Proxy, c.Exempt, c.Server), c.Used);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, WindowsProxyTest,
    testing::Values(ProxyCase{"none", "", "", Example, std::nullopt},
                    ProxyCase{"one", "proxy.corp:8080", "", Example, THostAndPort{"proxy.corp", 8080}},
                    ProxyCase{"noPort", "proxy.corp", "", Example, THostAndPort{"proxy.corp", 80}},
                    ProxyCase{"perScheme", "http=a.corp:80;https=b.corp:8443;ftp=c.corp:21", "", Example,
                              THostAndPort{"b.corp", 8443}},
                    ProxyCase{"perSchemeWithoutHttps", "http=a.corp:80", "", Example, std::nullopt},
                    ProxyCase{"pacList", "a.corp:3128; b.corp:3128", "", Example, THostAndPort{"a.corp", 3128}},
                    ProxyCase{"withScheme", "https=http://b.corp:8443", "", Example, THostAndPort{"b.corp", 8443}},
                    ProxyCase{"localBypassed", "proxy.corp:8080", "<local>", TWebServer{"intranet", 443}, std::nullopt},
                    ProxyCase{"dottedNotLocal", "proxy.corp:8080", "<local>", Example, THostAndPort{"proxy.corp", 8080}},
                    ProxyCase{"wildcardBypassed", "proxy.corp:8080", "*.corp;*.EXAMPLE.com", Example, std::nullopt},
                    ProxyCase{"wildcardOtherNotBypassed", "proxy.corp:8080", "*.example.org", Example,
                              THostAndPort{"proxy.corp", 8080}}),
    [](const testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.Name); });

// ---- The search for the instant the server's second changes

constexpr std::chrono::nanoseconds Ms(double milliseconds) {
  return std::chrono::nanoseconds(static_cast<std::int64_t>(milliseconds * 1e6));
}

// A web server on a clock of the test's own: its Date clock's offset from this one, the
// round trip of each request, symmetric, and how its clock reads a second.
struct SimulatedServer {
  std::chrono::nanoseconds Offset;
  std::function<std::chrono::nanoseconds(std::size_t request)> RoundTrip;
  // The second its Date says for the instant its clock reads: floor by default.
  std::function<std::chrono::sys_seconds(std::chrono::sys_time<std::chrono::nanoseconds>, std::size_t request)>
      Second = [](std::chrono::sys_time<std::chrono::nanoseconds> reading, std::size_t) {
        return std::chrono::floor<std::chrono::seconds>(reading);
      };
};

struct SearchEnd {
  TDateSearch Search;
  TDateSearch::TInstant First;
  TDateSearch::TInstant Last;
};

// The search against `server`, begun `startInSecond` into a second.
SearchEnd SearchAgainst(const SimulatedServer& server, std::chrono::nanoseconds startInSecond) {
  using TInstant = TDateSearch::TInstant;
  const auto instant = [](std::chrono::nanoseconds sinceEpoch) {
    return TInstant(std::chrono::duration_cast<TInstant::duration>(sinceEpoch));
  };
  TInstant now = instant(std::chrono::sys_days(std::chrono::year(2027) / 1 / 2).time_since_epoch() + startInSecond);
  SearchEnd end{TDateSearch(), now, now};
  while (const std::optional<TInstant> next = end.Search.Next(now)) {
    EXPECT_GE(*next, now);
    const std::size_t request = end.Search.Requests();
    const std::chrono::nanoseconds roundTrip = server.RoundTrip(request);
    const TInstant handled = *next + std::chrono::duration_cast<TInstant::duration>(roundTrip / 2);
    now = *next + std::chrono::duration_cast<TInstant::duration>(roundTrip);
    end.Search.Take(*next, now,
                    server.Second(std::chrono::sys_time<std::chrono::nanoseconds>(handled.time_since_epoch() + server.Offset),
                                  request));
    if (request == 0) end.First = *next;
    end.Last = *next;
  }
  return end;
}

std::function<std::chrono::nanoseconds(std::size_t)> Always(std::chrono::nanoseconds roundTrip) {
  return [roundTrip](std::size_t) { return roundTrip; };
}

struct SearchCase {
  const char* Name;
  std::chrono::nanoseconds Offset;     // the server's Date clock minus this one's
  std::chrono::nanoseconds RoundTrip;  // symmetric
  std::chrono::nanoseconds StartInSecond;
  std::chrono::nanoseconds Widest;  // the widest the range may end
};

class DateSearchTest : public testing::TestWithParam<SearchCase> {};

// A server of one clock: every range the search ends with holds its offset, confirmed,
// within ten requests, the narrowing within two seconds and its confirmation at the
// next change of the server's second.
TEST_P(DateSearchTest, NarrowsTheRangeAroundTheOffsetWithinItsRequestsAndTime) {
  const SearchCase& c = GetParam();
  const SearchEnd end = SearchAgainst({c.Offset, Always(c.RoundTrip)}, c.StartInSecond);
  const TDateSearch& search = end.Search;
  EXPECT_TRUE(search.Confirmed());
  EXPECT_LE(search.Low(), c.Offset);
  EXPECT_GE(search.High(), c.Offset);
  EXPECT_LE(search.Requests(), 10u);
  EXPECT_LE(end.Last - end.First, 3s + c.RoundTrip);
  EXPECT_LE(search.High() - search.Low(), c.Widest) << "range " << (search.High() - search.Low()).count() << " ns";
}

INSTANTIATE_TEST_SUITE_P(
    Servers, DateSearchTest,
    testing::Values(SearchCase{"fiveSecondsAhead", 5s, Ms(0.3), Ms(0), Ms(36)},
                    SearchCase{"ahead", Ms(5300), Ms(0.3), Ms(420), Ms(36)},
                    SearchCase{"behind", Ms(-1234.567), Ms(0.3), Ms(999), Ms(36)},
                    SearchCase{"aLittleAhead", Ms(0.4), Ms(0.3), Ms(10), Ms(36)},
                    SearchCase{"yearsBehind", -std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                  std::chrono::days(400)) + Ms(123), Ms(0.3), Ms(500), Ms(36)},
                    // Far away: the round trip, not the search, sets how narrow it gets.
                    SearchCase{"farAway", Ms(5300), Ms(80), Ms(420), Ms(160)},
                    SearchCase{"overSatellite", Ms(-700), Ms(600), Ms(0), Ms(1200)}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.Name); });

struct DateRangeCase {
  const char* Date;
  const char* Refused;  // what the refusal says; nothing: taken
  friend void PrintTo(const DateRangeCase& c, std::ostream* os) { *os << c.Date; }
};

class DateRangeTest : public testing::TestWithParam<DateRangeCase> {};

// A Date outside the times any clock here is set to is refused in words before any
// arithmetic: 9999 overflowed nanoseconds and came out as a step to 2108.
TEST_P(DateRangeTest, RefusesADateBefore1970OrFrom2200On) {
  const DateRangeCase& c = GetParam();
  using TInstant = TDateSearch::TInstant;
  const TInstant at = TInstant(std::chrono::sys_days(std::chrono::year(2027) / 1 / 3).time_since_epoch());
  const std::optional<std::chrono::sys_seconds> date = ParseHttpDate(c.Date);
  ASSERT_TRUE(date) << c.Date;
  TDateSearch search;
  if (c.Refused == nullptr) {
    search.Take(at, at + 1ms, *date);
    EXPECT_LE(search.Low(), search.High());
    return;
  }
  try {
    search.Take(at, at + 1ms, *date);
    ADD_FAILURE() << "taken: " << c.Date;
  } catch (const EIdWebTimeError& error) {
    EXPECT_EQ(error.Message(), c.Refused);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DateRangeTest,
    testing::Values(DateRangeCase{"Fri, 31 Dec 9999 23:59:59 GMT", "its Date, 9999-12-31, is not a time this program can set"},
                    DateRangeCase{"Fri, 11 Apr 2262 23:47:17 GMT", "its Date, 2262-04-11, is not a time this program can set"},
                    DateRangeCase{"Sat, 01 Jan 2200 00:00:00 GMT", "its Date, 2200-01-01, is not a time this program can set"},
                    DateRangeCase{"Sat, 01 Jan 0000 00:00:00 GMT", "its Date, 0000-01-01, is not a time this program can set"},
                    DateRangeCase{"Wed, 31 Dec 1969 23:59:59 GMT", "its Date, 1969-12-31, is not a time this program can set"},
                    DateRangeCase{"Thu, 01 Jan 1970 00:00:00 GMT", nullptr},
                    DateRangeCase{"Wed, 31 Dec 2199 23:59:59 GMT", nullptr}));

struct RoundTripsCase {
  const char* Name;
  std::function<std::chrono::nanoseconds(std::size_t request)> RoundTrip;
  std::chrono::nanoseconds Widest;
  friend void PrintTo(const RoundTripsCase& c, std::ostream* os) { *os << c.Name; }
};

class DateSearchRoundTripsTest : public testing::TestWithParam<RoundTripsCase> {};

// Round trips that vary within a search, against many servers: each range holds the
// offset, confirmed, and is as narrow as the shortest round trip allows, which the
// search keeps and places each request half of ahead of its threshold. (Measured: a
// first slow answer left the range twice as wide where the longest was kept; a long
// round trip's range passed two round trips where a whole one was placed ahead.)
TEST_P(DateSearchRoundTripsTest, EndsAsNarrowAsTheShortestRoundTripAllows) {
  std::mt19937 random(3);
  for (int run = 0; run < 100; ++run) {
    const std::chrono::nanoseconds offset = Ms(std::uniform_real_distribution<>(-3000, 3000)(random));
    const TDateSearch search =
        SearchAgainst({offset, GetParam().RoundTrip}, Ms(std::uniform_real_distribution<>(0, 1000)(random))).Search;
    EXPECT_TRUE(search.Confirmed());
    EXPECT_LE(search.Low(), offset);
    EXPECT_GE(search.High(), offset);
    EXPECT_LE(search.High() - search.Low(), GetParam().Widest) << "offset " << offset.count() << " ns";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Networks, DateSearchRoundTripsTest,
    testing::Values(
        // A cold first connection, then a near server.
        RoundTripsCase{"firstAnswerSlow", [](std::size_t request) { return request == 0 ? Ms(60) : Ms(0.3); }, Ms(45)},
        RoundTripsCase{"farAway", Always(Ms(80)), Ms(161)},
        RoundTripsCase{"takingTurns", [](std::size_t request) { return request % 2 == 0 ? Ms(0.3) : Ms(20); }, Ms(62)}),
    [](const testing::TestParamInfo<RoundTripsCase>& info) { return std::string(info.param.Name); });

// A server whose clock jumps contradicts itself: the search ends, with the range its
// answers give one by one.
TEST(DateSearchTest, AServerWhoseClockJumpsContradictsItself) {
  using TInstant = TDateSearch::TInstant;
  TDateSearch search;
  const TInstant at = TInstant(std::chrono::sys_days(std::chrono::year(2027) / 1 / 2).time_since_epoch());
  const auto second = std::chrono::floor<std::chrono::seconds>(at);
  search.Take(at, at + 1ms, second);
  search.Take(at + 10ms, at + 11ms, second + 5s);
  EXPECT_TRUE(search.Contradicted());
  EXPECT_FALSE(search.Confirmed());
  EXPECT_EQ(search.Next(at + 11ms), std::nullopt);
  EXPECT_EQ(search.Low(), -1ms);
  EXPECT_EQ(search.High(), 6s - 10ms);
}

// A server whose Date is read late, or rounded to the nearest second, is one clock, a
// little off the true time: what the search measures and confirms is that clock.
TEST(DateSearchTest, MeasuresTheClockTheDateIsReadFrom) {
  const auto rounded = [](std::chrono::sys_time<std::chrono::nanoseconds> reading, std::size_t) {
    return std::chrono::round<std::chrono::seconds>(reading);
  };
  const auto late = [](std::chrono::sys_time<std::chrono::nanoseconds> reading, std::size_t) {
    return std::chrono::floor<std::chrono::seconds>(reading - 200ms);
  };
  for (const auto& [second, clock] : {std::pair{std::function(rounded), Ms(1300) + 500ms},
                                      std::pair{std::function(late), Ms(1300) - 200ms}}) {
    SimulatedServer server{Ms(1300), Always(Ms(0.3))};
    server.Second = second;
    const TDateSearch search = SearchAgainst(server, Ms(250)).Search;
    EXPECT_TRUE(search.Confirmed());
    EXPECT_LE(search.Low(), clock);
    EXPECT_GE(search.High(), clock);
  }
}

// Servers whose Date is not one clock: jittering up to 0.6 s either way at each answer,
// and two clocks 0.3 s apart taking turns (a balancer before two backends). Answers
// placed inside the range agree with it whatever they say; the answers that confirm it,
// placed outside, catch most such servers, and each one caught gets the range of its
// answers one by one, a second and more, which holds every clock its answers came from.
TEST(DateSearchTest, AServerWhoseDateIsNotOneClockIsMostlyCaughtAndThenGetsItsWholeSecond) {
  for (const bool takingTurns : {false, true}) {
    std::mt19937 random(takingTurns ? 2 : 1);
    int caught = 0;
    constexpr int Servers = 200;
    for (int run = 0; run < Servers; ++run) {
      std::vector<std::chrono::nanoseconds> jumps;
      for (int request = 0; request < 10; ++request)
        jumps.push_back(takingTurns ? Ms(request % 2 == 0 ? 0 : 300)
                                    : Ms(std::uniform_real_distribution<>(-600, 600)(random)));
      SimulatedServer server{Ms(std::uniform_real_distribution<>(-3000, 3000)(random)), Always(Ms(0.3))};
      server.Second = [&](std::chrono::sys_time<std::chrono::nanoseconds> reading, std::size_t request) {
        return std::chrono::floor<std::chrono::seconds>(reading + jumps[request]);
      };
      const TDateSearch search =
          SearchAgainst(server, Ms(std::uniform_real_distribution<>(0, 1000)(random))).Search;
      if (search.Confirmed()) continue;
      ++caught;
      EXPECT_GE(search.High() - search.Low(), 1s);
      for (std::size_t request = 0; request < search.Requests(); ++request) {
        EXPECT_LE(search.Low(), server.Offset + jumps[request]);
        EXPECT_GE(search.High(), server.Offset + jumps[request]);
      }
    }
    // Measured: 83 % of the jittering ones, half of those taking turns.
    EXPECT_GE(caught, takingTurns ? Servers * 35 / 100 : Servers * 70 / 100) << (takingTurns ? "taking turns" : "jittering");
  }
}

// ---- The run's web servers

// A web server alone, and lists, against the run's web servers (Python's http.server
// over TLS with the tests' CA), on this computer's clock or one moved.
class WebServerTest : public testing::Test {
protected:
  void SetUp() override {
    const auto place = RunningNtsServer();
    if (!place) REQUIRE_TEST_SERVERS("the run's web servers");
    FServers = RunningWebServers(*place);
    if (FServers.size() < 21) REQUIRE_TEST_SERVERS("the run's web servers, every one");
    FDir = place->Dir;
    FTrust.emplace(place->Dir + "/ca.pem");
    FLike.SetKeyExchangeTimeout(3000);
    FLike.SetReceiveTimeout(1000);
  }
  std::string Server(const std::string& name) { return WebServerText(FServers, {name}); }
  std::string List(const std::vector<std::string>& names) { return WebServerText(FServers, names); }
  TSyncReport Sync(const std::string& text, TSyncTrigger trigger = TSyncTrigger::User,
                   const TStepAsker& ask = NoQuestion) {
    return FGroup.Sync(text, FLike, trigger, ask);
  }
  // What a sync of one server raised, in words.
  std::string Raised(const std::string& text) {
    try {
      const TSyncReport report = Sync(text);
      return "nothing raised: " + report.Reason;
    } catch (const Exception& error) {
      return error.Message();
    }
  }

  std::map<std::string, TWebServerPorts> FServers;
  std::string FDir;
  std::optional<ScopedTrust> FTrust;
  TIdSNTP FLike;
  TServerGroup FGroup;
};

// How close to its true offset a web server's time must be set: the search's range and
// the allowance for a server's clock.
constexpr std::chrono::milliseconds WebTolerance(35);

TEST_F(WebServerTest, OneServerFiveSecondsAheadSetsTheClockFiveSecondsOn) {
  ShiftedRealClock clock(0ms);
  const TSyncReport report = Sync(Server("web-ahead"));
  ASSERT_EQ(report.Outcome, TSyncOutcome::Set) << report.Reason;
  ASSERT_EQ(clock.Settings.size(), 1u);
  EXPECT_NEAR(clock.Settings[0].Error().count(), 5000, WebTolerance.count());
  const TServerAnswer& answer = report.Answers.front();
  EXPECT_TRUE(answer.Authenticated);
  EXPECT_EQ(answer.Certificate, "CN=localhost");
  ASSERT_TRUE(answer.Interval);
  EXPECT_LE(answer.Interval->Low, 5.0);
  EXPECT_GE(answer.Interval->High, 5.0);
  EXPECT_LE(answer.Requests, MostWebRequests);
  EXPECT_EQ(report.Source, Server("web-ahead") + ", a web server's Date over HTTPS, authenticated");
  const std::string line = SyncRecordEntry(Server("web-ahead"), report, TLogLevel::Info).Line;
  EXPECT_NE(line.find("the server's Date clock over HTTPS, offset +"), std::string::npos) << line;
  EXPECT_NE(line.find("authenticated by TLS (certificate CN=localhost, trust anchor Quorvel Test CA)"),
            std::string::npos)
      << line;
}

// A server that closes each connection after its answer is asked again on a new one.
// Behind one name each connection may reach another server, so the two answers that
// confirm its second's change never come on one connection: its time is what its
// answers say one by one, a second wide, and it is set from that.
TEST_F(WebServerTest, AServerThatClosesEachConnectionIsAskedOnANewOne) {
  ShiftedRealClock clock(0ms);
  const TSyncReport report = Sync(Server("web-close"));
  ASSERT_EQ(report.Outcome, TSyncOutcome::Set) << report.Reason;
  const TServerAnswer& answer = report.Answers.front();
  EXPECT_GE(answer.Requests, 2u);
  EXPECT_EQ(answer.Widened, "the two answers that confirm its second's change came on two connections");
  ASSERT_TRUE(answer.Interval);
  EXPECT_LE(answer.Interval->Low, 5.0);
  EXPECT_GE(answer.Interval->High, 5.0);
  EXPECT_GE(answer.Interval->High - answer.Interval->Low, 1.0);
  ASSERT_EQ(clock.Settings.size(), 1u);
  EXPECT_GE(clock.Settings[0].Error().count(), std::lround(answer.Interval->Low * 1000) - 1);
  EXPECT_LE(clock.Settings[0].Error().count(), std::lround(answer.Interval->High * 1000) + 1);
}

struct NotOneClockCase {
  const char* Name;
  const char* Server;
  std::vector<double> Clocks;  // the offsets its answers come from, of which the interval holds AllHeld or one
  bool AllHeld;
  std::vector<std::string> Widened;  // why, one of these: two backends contradict each other, or are cut off
  friend void PrintTo(const NotOneClockCase& c, std::ostream* os) { *os << c.Name; }
};

class WebServerNotOneClockTest : public WebServerTest, public testing::WithParamInterface<NotOneClockCase> {};

// A server whose Date is no one clock gets an interval of its honest width, a second
// and more, that holds the clocks it answered from, and the record says why; this
// clock, right and within it, is not moved.
TEST_P(WebServerNotOneClockTest, GetsItsHonestWidthAndTheRecordSaysWhy) {
  const NotOneClockCase& c = GetParam();
  ShiftedRealClock clock(0ms);
  const TSyncReport report = Sync(Server(c.Server));
  EXPECT_EQ(report.Outcome, TSyncOutcome::NotNeeded) << report.Reason;
  EXPECT_NE(report.Reason.find(" either way only, and this clock is within it"), std::string::npos) << report.Reason;
  const TServerAnswer& answer = report.Answers.front();
  EXPECT_NE(std::find(c.Widened.begin(), c.Widened.end(), answer.Widened), c.Widened.end()) << answer.Widened;
  ASSERT_TRUE(answer.Interval);
  EXPECT_GE(answer.Interval->High - answer.Interval->Low, 1.0);
  std::size_t held = 0;
  for (const double offset : c.Clocks) held += answer.Interval->Low <= offset && offset <= answer.Interval->High;
  EXPECT_GE(held, c.AllHeld ? c.Clocks.size() : 1u);
  const std::string line = SyncRecordEntry(Server(c.Server), report, TLogLevel::Info).Line;
  EXPECT_NE(line.find(": " + answer.Widened + "), round trip"), std::string::npos) << line;
  EXPECT_TRUE(clock.Settings.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Servers, WebServerNotOneClockTest,
    testing::Values(NotOneClockCase{"jumping", "web-jumping", {0, 5}, true, {"its Date clock contradicted itself"}},
                    NotOneClockCase{"backends",
                                    "web-backends",
                                    {0, 0.3},
                                    true,
                                    {"its Date clock contradicted itself",
                                     "the two answers that confirm its second's change came on two connections"}},
                    NotOneClockCase{"backendsOfTwoCertificates",
                                    "web-backends-certificates",
                                    {0, 0.3},
                                    false,
                                    {"a new connection showed another certificate"}}),
    [](const testing::TestParamInfo<NotOneClockCase>& info) { return std::string(info.param.Name); });

struct RefusedCase {
  const char* Name;
  const char* Server;
  const char* Said;
};

class WebServerRefusedTest : public WebServerTest, public testing::WithParamInterface<RefusedCase> {};

// How long a sync that fails may take: the connection's limit, the answer's, and what a
// loaded machine adds. A peer that keeps talking is held to them as a silent one is.
constexpr auto FailureWithinItsLimits = 3000ms + 1000ms + 3000ms;

// A server that can't give its time gives none, within its time limits, and the box
// says why in words.
TEST_P(WebServerRefusedTest, GivesNoTimeAndSaysWhy) {
  ShiftedRealClock clock(0ms);
  const auto start = std::chrono::steady_clock::now();
  const std::string said = Raised(Server(GetParam().Server));
  EXPECT_LT(std::chrono::steady_clock::now() - start, FailureWithinItsLimits);
  EXPECT_NE(said.find("The time of localhost:" + std::to_string(FServers.at(GetParam().Server).Https) + " failed: "),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(GetParam().Said), std::string::npos) << said;
  EXPECT_TRUE(clock.Settings.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Servers, WebServerRefusedTest,
    testing::Values(RefusedCase{"otherCa", "web-stranger", "the server's certificate is not trusted"},
                    RefusedCase{"noDate", "web-no-date", "its answer (200 OK) has no Date header, so it tells no time"},
                    // A byte every 50 ms: the answer isn't whole within its time limit.
                    RefusedCase{"trickles", "web-trickle", "no whole answer within 1000 ms of the request"},
                    // "100 Continue" as fast as it can, and never an answer.
                    RefusedCase{"floodsInterimAnswers", "web-interim", "no whole answer within 1000 ms of the request"},
                    // Which of them would be the server's second?
                    RefusedCase{"twoDates", "web-two-dates", "its answer has 2 Date headers"},
                    // TLS 1.0 and 1.1 are refused whatever OpenSSL's own defaults allow.
                    RefusedCase{"oldTls", "web-old-tls", "the server speaks neither TLS 1.2 nor 1.3"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.Name); });

// A web server alone with this clock far off: its certificate's dates are checked, as
// an NTS server's alone are, and the box says which clock may be wrong.
TEST_F(WebServerTest, AServerAloneWithTheClockFarOffIsRefusedForItsDates) {
  ShiftedRealClock clock(std::chrono::days(400));
  const std::string said = Raised(Server("web-1"));
  EXPECT_NE(said.find("failed: its certificate is good, but not at this computer's time. This computer's clock reads "),
            std::string::npos)
      << said;
  EXPECT_TRUE(clock.Settings.empty());
}

// A HEAD answer that carries a body leaves its connection unfit for the next request:
// the server is asked again on a new one, and its time comes as a server's that closes
// its connections. (The tests' web servers take ALPN http/1.1 alone: every sync here
// offers it.)
TEST_F(WebServerTest, AServerThatSendsABodyAfterHeadIsAskedOnNewConnections) {
  ShiftedRealClock clock(0ms);
  const TSyncReport report = Sync(Server("web-body"));
  EXPECT_NE(report.Outcome, TSyncOutcome::Failed) << report.Reason;
  EXPECT_GE(report.Answers.front().Requests, 2u);
  EXPECT_EQ(report.Answers.front().Widened,
            "the two answers that confirm its second's change came on two connections");
}

// The certificate names localhost, not the address it is reached at.
TEST_F(WebServerTest, AServerWhoseCertificateNamesAnotherHostIsRefused) {
  const std::string said = Raised("https://127.0.0.1:" + std::to_string(FServers.at("web-1").Https));
  EXPECT_NE(said.find("the server's certificate is not trusted"), std::string::npos) << said;
}

TEST_F(WebServerTest, ThreeServersOutvoteOneFiveSecondsAhead) {
  ShiftedRealClock clock(0ms);
  const TSyncReport report = Sync(List({"web-1", "web-ahead", "web-2", "web-3"}));
  ASSERT_TRUE(report.Outcome == TSyncOutcome::Set || report.Outcome == TSyncOutcome::NotNeeded) << report.Reason;
  EXPECT_EQ(report.Agreement, "3 of 4 servers agree");
  EXPECT_TRUE(report.Answers[1].Outvoted);
  EXPECT_FALSE(report.Answers[0].Outvoted || report.Answers[2].Outvoted || report.Answers[3].Outvoted);
  EXPECT_EQ(report.Source, "3 of 4 web servers agree");
  for (const auto& setting : clock.Settings) EXPECT_LE(std::abs(setting.Error().count()), WebTolerance.count());
}

// Web servers vote beside NTS servers: both are authenticated.
TEST_F(WebServerTest, WebServersVoteBesideNtsServers) {
  const std::map<std::string, std::uint16_t> nts = RunningNtsServers(*RunningNtsServer());
  if (nts.size() < 3) REQUIRE_TEST_SERVERS("the run's NTS servers for lists");
  ShiftedRealClock clock(0ms);
  const std::string text = "nts://localhost:" + std::to_string(nts.at("honest-1")) + " nts://localhost:" +
                           std::to_string(nts.at("honest-2")) + " " + List({"web-1", "web-ahead"});
  const TSyncReport report = Sync(text);
  ASSERT_TRUE(report.Outcome == TSyncOutcome::Set || report.Outcome == TSyncOutcome::NotNeeded) << report.Reason;
  EXPECT_EQ(report.Source, "3 of 4 NTS and web servers agree");
  EXPECT_TRUE(report.Answers[3].Outvoted);
  EXPECT_TRUE(report.Answers[2].Used);
}

// The clock 400 days ahead: no certificate is valid by it, so three servers must agree,
// and the person is asked before so big a step.
TEST_F(WebServerTest, AClockFarOffIsSetFromThreeServersAtThePersonsWord) {
  ShiftedRealClock clock(std::chrono::days(400));
  std::optional<TStepQuestion> asked;
  const TSyncReport report = Sync(List({"web-1", "web-2", "web-3"}), TSyncTrigger::User, [&](const TStepQuestion& question) {
    asked = question;
    return true;
  });
  ASSERT_EQ(report.Outcome, TSyncOutcome::Set) << report.Reason << report.Box;
  ASSERT_TRUE(asked);
  EXPECT_NE(asked->Source.find("3 of 3 web servers agree"), std::string::npos) << asked->Source;
  EXPECT_NE(report.Reason.find("set from 3 web servers whose certificates are valid"), std::string::npos) << report.Reason;
  ASSERT_EQ(clock.Settings.size(), 1u);
  EXPECT_LE(std::abs(clock.Settings[0].Error().count()), WebTolerance.count());
}

struct BigStepCase {
  const char* Name;
  std::vector<std::string> Servers;
  std::string Asked;  // what the question's source holds; empty: made unasked
  friend void PrintTo(const BigStepCase& c, std::ostream* os) { *os << c.Name; }
};

class WebServerBigStepTest : public WebServerTest, public testing::WithParamInterface<BigStepCase> {};

// Three authenticated servers valid at this computer's time, whose chains end in two
// trust anchors or more, make a big change unasked, as three NTS servers do; three that
// one anchor vouches for, or one alone, ask first.
TEST_P(WebServerBigStepTest, MakesABigChangeUnaskedOnlyBehindTwoAnchors) {
  const BigStepCase& c = GetParam();
  ShiftedRealClock clock(-2000s);
  std::optional<std::string> asked;
  const TSyncReport report = Sync(List(c.Servers), TSyncTrigger::User, [&](const TStepQuestion& question) {
    asked = question.Source;
    return true;
  });
  EXPECT_EQ(report.Outcome, TSyncOutcome::Set) << report.Reason;
  EXPECT_EQ(asked.has_value(), !c.Asked.empty());
  if (asked) {
    EXPECT_NE(asked->find(c.Asked), std::string::npos) << *asked;
  }
  ASSERT_EQ(clock.Settings.size(), 1u);
  EXPECT_LE(std::abs(clock.Settings[0].Error().count()), WebTolerance.count());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, WebServerBigStepTest,
    testing::Values(BigStepCase{"twoAnchors", {"web-1", "web-second-root", "web-2"}, ""},
                    BigStepCase{"oneAnchor",
                                {"web-1", "web-2", "web-3"},
                                "3 of 3 web servers agree, authenticated, but all three chains end in Quorvel Test CA"},
                    BigStepCase{"alone", {"web-1"}, "one web server's Date over HTTPS"}),
    [](const testing::TestParamInfo<BigStepCase>& info) { return std::string(info.param.Name); });

TEST_F(WebServerTest, TwoServersDoNotSetAClockFarOff) {
  ShiftedRealClock clock(std::chrono::days(400));
  const TSyncReport report = Sync(List({"web-1", "web-2"}), TSyncTrigger::User, [](const TStepQuestion&) { return true; });
  EXPECT_EQ(report.Outcome, TSyncOutcome::Failed);
  EXPECT_NE(report.Box.find("This computer's clock reads"), std::string::npos) << report.Box;
  EXPECT_TRUE(clock.Settings.empty());
}

// A web server keeps no time service for anyone: the automatic sync asks it once a
// minute at most, and says so; a click asks at once.
TEST_F(WebServerTest, TheAutomaticSyncAsksAWebServerOnceAMinute) {
  ShiftedRealClock clock(0ms);
  const std::string server = Server("web-1");
  ASSERT_NE(Sync(server, TSyncTrigger::Automatic).Outcome, TSyncOutcome::Withheld);
  const TSyncReport held = Sync(server, TSyncTrigger::Automatic);
  EXPECT_EQ(held.Outcome, TSyncOutcome::Withheld);
  EXPECT_NE(held.Reason.find("a web server is asked at most once every 60 s, next in "), std::string::npos)
      << held.Reason;
  EXPECT_NE(SyncRecordEntry(server, held, TLogLevel::Info).Line.find("at most once every 60 s"),
            std::string::npos);
  EXPECT_NE(Sync(server, TSyncTrigger::User).Outcome, TSyncOutcome::Withheld);
}

// Beside web servers, a plain server has no vote, and is asked nothing.
TEST_F(WebServerTest, APlainServerBesideWebServersIsNotAsked) {
  ShiftedRealClock clock(0ms);
  const TSyncReport report = Sync(List({"web-1", "web-2"}) + " 127.0.0.1");
  EXPECT_EQ(report.Answers[2].State, TServerState::NotAsked);
  EXPECT_EQ(report.Answers[2].Detail, "not asked: beside authenticated servers a plain server has no vote");
}

std::size_t LinesOf(const std::string& path) {
  std::ifstream file(path);
  std::size_t lines = 0;
  for (std::string line; std::getline(file, line);) ++lines;
  return lines;
}

// The server's own count: no more than ten requests a sync, alone or in a list, where
// a list's second round would otherwise ask again.
TEST_F(WebServerTest, ASyncSendsAServerTenRequestsAtMost) {
  const std::string count = FDir + "/web-counted.count";
  for (const std::string& text : {Server("web-counted"), List({"web-counted", "web-2", "web-3"})}) {
    // Each sync starts 1.5 s off: a clock the first one set may be right to the millisecond.
    ShiftedRealClock clock(1500ms);
    const std::size_t before = LinesOf(count);
    const TSyncReport report = Sync(text);
    EXPECT_EQ(report.Outcome, TSyncOutcome::Set) << report.Reason;
    const std::size_t sent = LinesOf(count) - before;
    EXPECT_GE(sent, 2u) << text;
    EXPECT_LE(sent, MostWebRequests) << text;
    EXPECT_EQ(report.Answers.front().Requests, sent) << text;
  }
}

#if defined(_WIN32)
// The user's proxy settings, as Windows keeps them (the binary value that Internet
// Options writes and WinHTTP reads), for one test; the value before comes back after.
class ScopedProxySettings {
public:
  // flags: 2 a proxy set by hand, 4 a PAC file's address.
  ScopedProxySettings(std::uint32_t flags, const std::string& proxy, const std::string& pacUrl) {
    RegCreateKeyExW(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &FKey, nullptr);
    DWORD size = 0;
    if (RegQueryValueExW(FKey, Value, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
      FBefore.emplace(size);
      RegQueryValueExW(FKey, Value, nullptr, nullptr, FBefore->data(), &size);
    }
    std::vector<BYTE> settings;
    const auto word = [&](std::uint32_t value) {
      for (int i = 0; i < 4; ++i) settings.push_back(static_cast<BYTE>(value >> (8 * i)));
    };
    const auto text = [&](const std::string& value) {
      word(static_cast<std::uint32_t>(value.size()));
      settings.insert(settings.end(), value.begin(), value.end());
    };
    word(0x46);  // the format's version
    word(1);     // how often the settings were changed
    word(flags);
    text(proxy);
    text("");  // no bypass list
    text(pacUrl);
    settings.resize(settings.size() + 32, 0);
    RegSetValueExW(FKey, Value, 0, REG_BINARY, settings.data(), static_cast<DWORD>(settings.size()));
  }
  ~ScopedProxySettings() {
    if (FBefore)
      RegSetValueExW(FKey, Value, 0, REG_BINARY, FBefore->data(), static_cast<DWORD>(FBefore->size()));
    else
      RegDeleteValueW(FKey, Value);
    RegCloseKey(FKey);
  }

private:
  static constexpr const wchar_t* Key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
  static constexpr const wchar_t* Value = L"DefaultConnectionSettings";
  HKEY FKey = nullptr;
  std::optional<std::vector<BYTE>> FBefore;
};
#endif

std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

#if defined(_WIN32)
TEST_F(WebServerTest, GoesThroughTheProxyOfTheUsersSettings) {
  ShiftedRealClock clock(0ms);
  const std::string proxy = "127.0.0.1:" + std::to_string(FServers.at("proxy").Https);
  const ScopedProxySettings settings(2, proxy, "");
  const TSyncReport report = Sync(Server("web-ahead"));
  ASSERT_EQ(report.Outcome, TSyncOutcome::Set) << report.Reason;
  EXPECT_EQ(report.Answers.front().Address, "through the proxy " + proxy);
  EXPECT_NE(FileText(FDir + "/proxy.log").find("localhost:" + std::to_string(FServers.at("web-ahead").Https)),
            std::string::npos);
}

// The settings name a PAC file, which names the proxy.
TEST_F(WebServerTest, GoesThroughTheProxyThatThePacFileOfTheUsersSettingsNames) {
  ShiftedRealClock clock(0ms);
  const std::string proxy = "127.0.0.1:" + std::to_string(FServers.at("proxy").Https);
  const ScopedProxySettings settings(4, "", "http://" + proxy + "/proxy.pac");
  const TSyncReport report = Sync(Server("web-ahead"));
  ASSERT_EQ(report.Outcome, TSyncOutcome::Set) << report.Reason;
  EXPECT_EQ(report.Answers.front().Address, "through the proxy " + proxy);
}

TEST_F(WebServerTest, AProxyOfTheUsersSettingsThatNeverStopsTalkingIsHeldToItsTimeLimit) {
  const ScopedProxySettings settings(2, "127.0.0.1:" + std::to_string(FServers.at("proxy-interim").Https), "");
  const auto start = std::chrono::steady_clock::now();
  const std::string said = Raised(Server("web-1"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, FailureWithinItsLimits);
  EXPECT_NE(said.find("failed: no answer within 3000 ms"), std::string::npos) << said;
}

TEST_F(WebServerTest, AProxyOfTheUsersSettingsThatAsksForAPasswordGetsAClearBox) {
  const ScopedProxySettings settings(2, "127.0.0.1:" + std::to_string(FServers.at("proxy-password").Https), "");
  const std::string said = Raised(Server("web-1"));
  EXPECT_NE(said.find("asks for a password (407 Proxy Authentication Required)"), std::string::npos) << said;
}
#else
// The environment's proxy, as on Linux, for one test: in the variables' lower-case
// names, as curl reads first, or in upper case alone.
class ScopedProxy {
public:
  ScopedProxy(const std::string& proxy, const std::string& exempt, bool upperCase = false)
      : FProxy(upperCase ? "HTTPS_PROXY" : "https_proxy"), FExempt(upperCase ? "NO_PROXY" : "no_proxy") {
    setenv(FProxy, proxy.c_str(), 1);
    setenv(FExempt, exempt.c_str(), 1);
  }
  ~ScopedProxy() {
    unsetenv(FProxy);
    unsetenv(FExempt);
  }

private:
  const char* FProxy;
  const char* FExempt;
};

TEST_F(WebServerTest, GoesThroughAProxyThatDoesConnectAlone) {
  ShiftedRealClock clock(0ms);
  const ScopedProxy proxy("http://127.0.0.1:" + std::to_string(FServers.at("proxy").Https), "");
  const TSyncReport report = Sync(Server("web-ahead"));
  ASSERT_EQ(report.Outcome, TSyncOutcome::Set) << report.Reason;
  EXPECT_EQ(report.Answers.front().Address, "through the proxy 127.0.0.1:" + std::to_string(FServers.at("proxy").Https));
  EXPECT_NE(FileText(FDir + "/proxy.log").find("localhost:" + std::to_string(FServers.at("web-ahead").Https)),
            std::string::npos);
}

TEST_F(WebServerTest, AProxyThatAsksForAPasswordGetsAClearBox) {
  const ScopedProxy proxy("http://127.0.0.1:" + std::to_string(FServers.at("proxy-password").Https), "");
  const std::string said = Raised(Server("web-1"));
  EXPECT_NE(said.find("asks for a password (407 Proxy Authentication Required), which this program doesn't send"),
            std::string::npos)
      << said;
}

// A proxy that answers CONNECT with interim answers as fast as it can is held to the
// connection's time limit.
TEST_F(WebServerTest, AProxyThatNeverStopsTalkingIsHeldToItsTimeLimit) {
  const ScopedProxy proxy("http://127.0.0.1:" + std::to_string(FServers.at("proxy-interim").Https), "");
  const auto start = std::chrono::steady_clock::now();
  const std::string said = Raised(Server("web-1"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, FailureWithinItsLimits);
  EXPECT_NE(said.find("failed: no answer within 3000 ms"), std::string::npos) << said;
}

// A company's TLS-inspecting proxy, whose root the store trusts, ends TLS itself for
// three names with a key each, and tells a time two years on: one anchor vouches for
// all three, so neither the command line nor a tick makes the step; the words say
// which anchor.
TEST_F(WebServerTest, ThreeNamesBehindOneInspectingProxyMakeNoBigStepUnasked) {
  const ScopedTrust inspection(FDir + "/inspection-ca.pem");
  const ScopedProxy proxy("http://127.0.0.1:" + std::to_string(FServers.at("proxy-inspecting").Https), "");
  const std::string text = "https://web-a.example https://web-b.example https://web-c.example";
  for (const TSyncTrigger trigger : {TSyncTrigger::Automatic, TSyncTrigger::CommandLine}) {
    ShiftedRealClock clock(0ms);
    const TSyncReport report = FGroup.Sync(text, FLike, trigger, [](const TStepQuestion&) { return false; });
    EXPECT_EQ(report.Outcome, TSyncOutcome::NotSet) << report.Reason << report.Box;
    EXPECT_EQ(report.Agreement, "3 of 3 servers agree");
    EXPECT_NE(report.Reason.find("authenticated, but all three chains end in Corp TLS Inspection CA"), std::string::npos)
        << report.Reason;
    EXPECT_NE(report.Reason.find("needs a person's word"), std::string::npos) << report.Reason;
    EXPECT_TRUE(clock.Settings.empty());
    for (const TServerAnswer& answer : report.Answers) EXPECT_EQ(answer.Anchor.Name, "Corp TLS Inspection CA");
  }
}

TEST_F(WebServerTest, NoProxyExemptsTheServer) {
  for (const bool upperCase : {false, true}) {
    ShiftedRealClock clock(0ms);
    TServerGroup group;
    // A proxy nobody listens at: only an exempt server is reached.
    const ScopedProxy proxy("http://127.0.0.1:9", "example.com,localhost", upperCase);
    const TSyncReport report = group.Sync(Server("web-1"), FLike, TSyncTrigger::User, NoQuestion);
    EXPECT_NE(report.Outcome, TSyncOutcome::Failed) << report.Reason;
    EXPECT_EQ(report.Answers.front().Address, "127.0.0.1") << (upperCase ? "NO_PROXY" : "no_proxy");
  }
}
#endif

}  // namespace
