/*
 * Feeds hand-built NTP replies to the client's usability check and compares both the verdict and
 * the wording of the refusal. Each table row becomes one reply, which goes through
 * TIdSNTP::Disregard and the free function DisregardReason, so the two can't drift apart. No
 * socket is opened and no request is sent. A last test pins the settings a new client starts with.
 */
#include <gtest/gtest.h>

#include <string>

#include "sntp/IdSNTP.h"

namespace {

// The top two bits are the leap indicator, the next three the version, the low three the mode:
// 0xDC is 11 011 100, so leap 3, version 3, mode 4.
constexpr std::uint8_t Server = 0x1C;           // leap 0, version 3, mode 4
constexpr std::uint8_t NotSynchronised = 0xDC;  // leap 3
constexpr std::uint8_t LeapSecondAdded = 0x5C;  // leap 1: still usable
// One ASCII character per byte, the first in the highest byte.
constexpr std::uint32_t Deny = 0x44454E59;      // "DENY"

// Rows are filled by position, so a new field belongs at the end with a default, or every row
// shifts.
struct DisregardCase {
  const char* Name;
  std::uint8_t Head1;
  std::uint8_t Stratum;
  std::uint32_t RefID;
  std::uint32_t Xmit1;
  std::uint32_t Xmit2;
  bool CheckStratum;
  const char* Reason;  // why the reply isn't used; empty when it is
  // 2 * 65536 is 2 s, of which half, 1 s, counts towards the root distance.
  std::uint32_t RootDelay = 0;  // in 2^-16 s
  std::uint32_t RootDispersion = 0;
};

class DisregardTest : public testing::TestWithParam<DisregardCase> {};

// Unsynchronised replies, replies without a transmit time and (when checked) a stratum
// outside 1-15 are not used, each for the reason given in words.
TEST_P(DisregardTest, RejectsUnsynchronisedTimelessAndBadStratumRepliesSayingWhy) {
  const DisregardCase& c = GetParam();
  TNTPGram reply;
  reply.Head1 = c.Head1;
  reply.Head2 = c.Stratum;
  reply.RefID = c.RefID;
  reply.Xmit1 = c.Xmit1;
  reply.Xmit2 = c.Xmit2;
  reply.RootDelay = c.RootDelay;
  reply.RootDispersion = c.RootDispersion;
  TIdSNTP client;
  client.SetCheckStratum(c.CheckStratum);
  // An empty reason stands for a usable reply. Disregard takes the stratum setting from the
  // client, DisregardReason as an argument, so both must get the row's flag.
  EXPECT_EQ(client.Disregard(reply), *c.Reason != '\0');
  EXPECT_EQ(DisregardReason(reply, c.CheckStratum), c.Reason);
}

// One unit over the limit is 1 + 32769/65536 = 1.500015 s, which is refused yet prints as 1.500.
// The row names become test names, so they must be unique, without blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Replies, DisregardTest,
    testing::Values(
        DisregardCase{"stratum1", Server, 1, 0, 1, 0, true, ""},
        DisregardCase{"stratum15FractionOnly", Server, 15, 0, 0, 1, true, ""},
        DisregardCase{"leapSecondAdded", LeapSecondAdded, 2, 0, 1, 1, true, ""},
        DisregardCase{"notSynchronised", NotSynchronised, 1, 0, 1, 1, true,
                      "server's clock not synchronised (leap indicator 3)"},
        DisregardCase{"notSynchronisedStratumUnchecked", NotSynchronised, 1, 0, 1, 1, false,
                      "server's clock not synchronised (leap indicator 3)"},
        DisregardCase{"noTransmitTime", Server, 1, 0, 0, 0, true, "no transmit time"},
        DisregardCase{"noTransmitTimeStratumUnchecked", Server, 1, 0, 0, 0, false, "no transmit time"},
        DisregardCase{"stratum0", Server, 0, 0x7F000001, 1, 1, true, "stratum 0"},
        DisregardCase{"kissOfDeath", Server, 0, Deny, 1, 0, true, "Kiss-o'-Death DENY"},
        DisregardCase{"stratum16", Server, 16, 0, 1, 1, true, "stratum 16"},
        DisregardCase{"stratum255", Server, 255, 0, 1, 1, true, "stratum 255"},
        DisregardCase{"stratum0Unchecked", Server, 0, 0, 1, 1, false, ""},
        DisregardCase{"stratum16Unchecked", Server, 16, 0, 1, 1, false, ""},
        // Root delay / 2 + root dispersion: 1.5 s is usable, a unit more is not, whatever the stratum check.
        DisregardCase{"rootDistanceAtTheLimit", Server, 1, 0, 1, 1, true, "", 2 * 65536, 32768},
        DisregardCase{"rootDistanceOverTheLimit", Server, 1, 0, 1, 1, false,
                      "root distance 1.500 s, over 1.5 s: the server doesn't know the time that well", 2 * 65536,
                      32769},
        DisregardCase{"rootDispersionOf65535Seconds", Server, 1, 0, 1, 1, true,
                      "root distance 65536.000 s, over 1.5 s: the server doesn't know the time that well", 0,
                      0xFFFFFFFF},
        // Mode and version are not looked at.
        DisregardCase{"modeAndVersion0", 0x00, 1, 0, 1, 1, true, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// The cases above set the stratum check themselves and would pass with either default.
TEST(TIdSNTPTest, StartsOnPort123CheckingTheStratum) {
  TIdSNTP client;
  EXPECT_EQ(client.Port(), 123);
  EXPECT_TRUE(client.CheckStratum());
  EXPECT_EQ(client.ReceiveTimeout(), 2000);
}

}  // namespace
