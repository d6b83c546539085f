#include <gtest/gtest.h>

#include "sntp/IdSNTP.h"

namespace {

struct DisregardCase {
  std::uint8_t Head1;
  std::uint8_t Stratum;
  std::uint32_t Xmit1;
  std::uint32_t Xmit2;
  bool CheckStratum;
  bool Disregarded;
};

class DisregardTest : public testing::TestWithParam<DisregardCase> {};

TEST_P(DisregardTest, RejectsUnsynchronisedTimelessAndBadStratumReplies) {
  const DisregardCase& c = GetParam();
  TNTPGram reply;
  reply.Head1 = c.Head1;
  reply.Head2 = c.Stratum;
  reply.Xmit1 = c.Xmit1;
  reply.Xmit2 = c.Xmit2;
  TIdSNTP client;
  client.SetCheckStratum(c.CheckStratum);
  EXPECT_EQ(client.Disregard(reply), c.Disregarded);
}

constexpr std::uint8_t Server = 0x1C;           // leap 0, version 3, mode 4
constexpr std::uint8_t NotSynchronised = 0xDC;  // leap 3
constexpr std::uint8_t LeapSecondAdded = 0x5C;  // leap 1: still usable

INSTANTIATE_TEST_SUITE_P(
    Replies, DisregardTest,
    testing::Values(DisregardCase{Server, 1, 1, 0, true, false}, DisregardCase{Server, 15, 0, 1, true, false},
                    DisregardCase{LeapSecondAdded, 2, 1, 1, true, false},
                    DisregardCase{NotSynchronised, 1, 1, 1, true, true},
                    DisregardCase{NotSynchronised, 1, 1, 1, false, true},
                    DisregardCase{Server, 1, 0, 0, true, true}, DisregardCase{Server, 1, 0, 0, false, true},
                    DisregardCase{Server, 0, 1, 1, true, true}, DisregardCase{Server, 16, 1, 1, true, true},
                    DisregardCase{Server, 255, 1, 1, true, true}, DisregardCase{Server, 0, 1, 1, false, false},
                    DisregardCase{Server, 16, 1, 1, false, false},
                    // Mode and version are not looked at.
                    DisregardCase{0x00, 1, 1, 1, true, false}));

TEST(TIdSNTPTest, StartsOnPort123CheckingTheStratum) {
  TIdSNTP client;
  EXPECT_EQ(client.Port(), 123);
  EXPECT_TRUE(client.CheckStratum());
  EXPECT_EQ(client.ReceiveTimeout(), 2000);
}

}  // namespace
