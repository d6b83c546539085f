#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "FakeControls.h"
#include "FakeNtpServer.h"
#include "LookupInterceptor.h"
#include "TestSupport.h"

namespace {

using namespace std::chrono_literals;

// The sync command with a resolver that takes its time: the window keeps its turns
// all the while, a slice apart at most, however many waits follow each other.
class Form1LookupTest : public testing::Test {
protected:
  ~Form1LookupTest() override { LookupInterceptor::SetDelay(0ms); }

  // Clicks Sync and gives the longest stretch in which the window had no turn.
  std::chrono::steady_clock::duration SyncAndTimeTheLongestStretchWithoutATurn() {
    const auto start = std::chrono::steady_clock::now();
    FWindows.Button1.Click();
    const auto end = std::chrono::steady_clock::now();
    FTook = end - start;
    return LongestGap(start, FWindows.Application.Turns, end);
  }

  FakeClock FClock{{UtcAt(2020, 7, 19, 12, 0, 0, 0)}};
  // On 127.0.0.1, where the slow name leads.
  FakeNtpServer FServer{AnswerWith(NtpAt(2020, 7, 19, 12, 0, 5, 0), NtpAt(2020, 7, 19, 12, 0, 5, 0))};
  FakeWindows FWindows{FServer.Port()};
  std::chrono::steady_clock::duration FTook{};
};

// The box says the computer seems offline, then gives the resolver's error.
TEST_F(Form1LookupTest, SilentResolverLeavesTheWindowAnswering) {
  FWindows.Edit1.SetText(SilentResolverHost);
  FWindows.Application.AllowErrorBoxes = true;
  LookupInterceptor::SetDelay(1500ms);

  EXPECT_LT(SyncAndTimeTheLongestStretchWithoutATurn(), LongestWaitForATurn);

  EXPECT_GE(FTook, 1500ms);
  ASSERT_EQ(FWindows.Application.Boxes.size(), 1u);
  EXPECT_EQ(FWindows.Application.Boxes[0].Text,
            "This computer seems to be offline: no server's name could be looked up (the resolver gave no answer). "
            "Socket Error # 11002: Non-authoritative response (try again or check DNS setup).");
  EXPECT_EQ(FWindows.Panel1.Caption(), "Start to sync time");
}

// A sync that sets the clock looks the name up twice, once for each exchange; the
// second lookup's first slice ends a slice after the window's last turn.
TEST_F(Form1LookupTest, TwoSlowLookupsInARowLeaveNoLongerStretchThanASlice) {
  FWindows.Edit1.SetText(SlowLookupHost);
  LookupInterceptor::SetDelay(1500ms);

  EXPECT_LT(SyncAndTimeTheLongestStretchWithoutATurn(), LongestWaitForATurn);

  EXPECT_GE(FTook, 3000ms);
  EXPECT_EQ(FServer.Requests(), 2);
  EXPECT_EQ(FWindows.Panel1.Caption(), "Sync time successfully!");
}

// Where the resolver answers every name, a plain name that merely looks like NTS gets
// its time from the plain server there...
TEST_F(Form1LookupTest, ResolverThatAnswersEveryNameServesAPlainName) {
  const LookupInterceptor::ScopedAnswerEveryName everyName;
  FWindows.Edit1.SetText("nts.evil.test");

  FWindows.Button1.Click();

  EXPECT_EQ(FWindows.Panel1.Caption(), "Sync time successfully!");
  EXPECT_EQ(FServer.Requests(), 2);
}

struct ServerTextCase {
  const char* Label;
  const char* Text;
};

class Form1ServerTextTest : public Form1LookupTest, public testing::WithParamInterface<ServerTextCase> {};

// ...while a text meant as an NTS server but written wrongly never reaches it: the box
// says what is wrong, the sync fails, and nothing is sent.
TEST_P(Form1ServerTextTest, TextMeantAsNtsThatNamesNoServerIsRefusedWithoutARequest) {
  const LookupInterceptor::ScopedAnswerEveryName everyName;
  const std::string text = GetParam().Text;
  FWindows.Edit1.SetText(text);
  FWindows.Application.AllowErrorBoxes = true;

  FWindows.Button1.Click();

  ASSERT_EQ(FWindows.Application.Boxes.size(), 1u);
  EXPECT_EQ(FWindows.Application.Boxes[0].Text, "'" + text + "' is not a server: write nts://HOST or nts://HOST:PORT.");
  EXPECT_EQ(FWindows.Panel1.Caption(), "Sync time fail!");
  EXPECT_EQ(FServer.Requests(), 0);
  EXPECT_TRUE(FClock.Written.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Form1ServerTextTest,
    testing::Values(ServerTextCase{"userInfo", "nts://user@evil.test"}, ServerTextCase{"oneSlash", "NTS:/evil.test"},
                    ServerTextCase{"noSlashes", "nts:evil.test"}, ServerTextCase{"path", "nts://evil.test:4460/"},
                    ServerTextCase{"blankBefore", " nts://evil.test"}, ServerTextCase{"otherScheme", "ntp://evil.test"}),
    [](const auto& info) { return std::string(info.param.Label); });

}  // namespace
