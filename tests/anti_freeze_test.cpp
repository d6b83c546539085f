/*
 * Tests how a blocking SNTP wait is cut into slices so that the window's messages get their turns.
 * The fixture's TIdAntiFreeze counts those turns while a probe client waits on a local fake server
 * that either stays silent or answers. Silence makes the client use its whole timeout, which makes
 * the number of turns predictable.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "FakeNtpServer.h"
#include "SntpProbe.h"
#include "TestSupport.h"
#include "sntp/IdAntiFreeze.h"
#include "sntp/IdException.h"

namespace {

using namespace std::chrono_literals;

// Receives the request but sends no datagram back, so the client waits until its timeout.
FakeResponder Silent() {
  return [](const TIdBytes&) { return std::vector<FakeDatagram>{}; };
}

class AntiFreezeTest : public testing::Test {
protected:
  AntiFreezeTest() {
    FAntiFreeze.SetProcessMessages([this] { ++FProcessed; });
  }
  TIdAntiFreeze FAntiFreeze;
  int FProcessed = 0;
};

TEST_F(AntiFreezeTest, WaitOnTheMainThreadProcessesMessagesAfterEverySliceWithoutData) {
  const FakeNtpServer server(Silent());
  SntpProbe client(server, 600);  // slices of 250, 250 and 100 ms

  // A wait that times out gives 0 as the date.
  EXPECT_EQ(client.GetDateTime(), 0);

  EXPECT_EQ(FProcessed, 3);
}

TEST_F(AntiFreezeTest, SliceThatFindsTheReplyProcessesNothing) {
  const FakeNtpServer server(AnswerWith(NtpAt(2020, 7, 19, 10, 0, 5, 0), NtpAt(2020, 7, 19, 10, 0, 5, 0)));
  SntpProbe client(server, 600);

  EXPECT_NE(client.GetDateTime(), 0);

  EXPECT_EQ(FProcessed, 0);
}

TEST_F(AntiFreezeTest, InactiveOrOffTheMainThreadTheWaitIsOneWhole) {
  const FakeNtpServer server(Silent());
  FAntiFreeze.SetActive(false);
  SntpProbe(server, 300).GetDateTime();
  FAntiFreeze.SetActive(true);
  // The client is made and used wholly on the second thread, and the join comes before FProcessed
  // is read, so the count needs no lock.
  std::thread([&server] { SntpProbe(server, 300).GetDateTime(); }).join();

  EXPECT_EQ(FProcessed, 0);
}

// The window's turn comes a slice after its last one, also when the wait begins long
// after that turn: the first slice is not a whole slice then.
TEST_F(AntiFreezeTest, WaitThatBeginsLateInASliceEndsItWhenTheTurnIsDue) {
  std::vector<std::chrono::steady_clock::time_point> turns;
  FAntiFreeze.SetProcessMessages([&turns] { turns.push_back(std::chrono::steady_clock::now()); });
  const FakeNtpServer server(Silent());
  SntpProbe client(server, 600);
  FAntiFreeze.DoProcess();
  const auto lastTurn = turns.back();
  std::this_thread::sleep_for(200ms);  // busy elsewhere, no turn

  client.GetDateTime();

  ASSERT_GE(turns.size(), 2u);
  // turns[0] is the DoProcess call above and turns[1] the first turn within the wait. With slices
  // of 250 ms and 200 ms already gone, that turn is due about 50 ms into the wait; a whole first
  // slice would put it some 450 ms after the last turn.
  EXPECT_LT(turns[1] - lastTurn, LongestWaitForATurn);
}

TEST_F(AntiFreezeTest, OnlyOneMayExist) {
  try {
    // The fixture already holds one, so this constructor has to throw.
    TIdAntiFreeze second;
    FAIL() << "a second one was made";
  } catch (const EIdException& error) {
    EXPECT_EQ(error.Message(), "Only one TIdAntiFreeze can exist per application.");
  }
}

}  // namespace
