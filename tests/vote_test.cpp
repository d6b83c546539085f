#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "sntp/IdVote.h"

namespace {

// One server's answer as the vote weighs it: its address (the peer), its certificate's
// key, and the offset it gave, within 20 ms.
struct Said {
  const char* Server;
  std::uint16_t Peer;  // the port of 192.0.2.1 it was asked at
  std::uint8_t Key;    // its certificate's key; 0: none (a plain server)
  double Offset;
};

struct VoiceCase {
  const char* Name;
  std::vector<Said> Answers;
  std::optional<double> Agreed;  // the middle of the agreement; nothing: none
  std::string Summary;
  std::string FirstNoVote;  // why the first server has no vote; empty: it votes
  friend void PrintTo(const VoiceCase& c, std::ostream* os) { *os << c.Name; }
};

class VoiceTest : public testing::TestWithParam<VoiceCase> {};

// Servers that share a key, or one server typed twice, are one voice, which allows
// only what all of them allow: where they disagree it has no time, and the first can't
// speak for the rest.
TEST_P(VoiceTest, ServersOfOneKeyOrOnePeerAreOneVoiceOfWhatTheyAllAllow) {
  const VoiceCase& c = GetParam();
  std::vector<TServerAnswer> answers;
  std::vector<TVoter> voters;
  for (const Said& said : c.Answers) {
    TServerAnswer& answer = answers.emplace_back();
    answer.Server = said.Server;
    answer.State = TServerState::Answered;
    answer.Address = "192.0.2.1";
    answer.Offset = said.Offset;
    answer.Interval = TOffsetInterval{said.Offset - 0.02, said.Offset + 0.02};
    answer.Authenticated = said.Key != 0;
    if (said.Key != 0) answer.PublicKey = {said.Key};
    answer.Peer = TIdPeer{{}, said.Peer};
    voters.push_back({true});
  }

  const TVote vote = CountVotes(answers, voters, TUtcTime(std::chrono::sys_days(std::chrono::year(2027) / 1 / 3)));

  EXPECT_EQ(vote.Summary, c.Summary);
  EXPECT_EQ(vote.Agreement.has_value(), c.Agreed.has_value()) << vote.Refusal;
  if (vote.Agreement && c.Agreed) {
    EXPECT_NEAR(vote.Agreement->Middle(), *c.Agreed, 1e-9);
  }
  EXPECT_EQ(answers.front().NoVote, c.FirstNoVote);
  if (!c.FirstNoVote.empty()) {
    const std::string box = RefusalBox(vote, answers);
    EXPECT_NE(box.find("(" + c.FirstNoVote + ")"), std::string::npos) << box;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Voices, VoiceTest,
    testing::Values(
        // The first listed 5 s ahead spoke for the key, and the two right ones were set aside.
        VoiceCase{"oneKeyDisagrees",
                  {{"a", 1, 7, 5.0}, {"b", 2, 7, 0.0}, {"c", 3, 7, 0.0}},
                  std::nullopt,
                  "0 of 1 servers agree",
                  "3 servers share one certificate key and disagree"},
        // Agreeing, they are one voice of what both allow: 4.99 to 5.02.
        VoiceCase{"oneKeyAgrees", {{"a", 1, 7, 5.0}, {"b", 2, 7, 5.01}}, 5.005, "1 of 1 servers agree", ""},
        VoiceCase{"onePeerDisagrees",
                  {{"a", 1, 0, 5.0}, {"a again", 1, 0, 0.0}},
                  std::nullopt,
                  "0 of 1 servers agree",
                  "2 entries name one server, and its answers disagree"},
        // A key whose servers disagree has no time; the others still vote.
        VoiceCase{"othersOutvoteWithout",
                  {{"a", 1, 7, 5.0}, {"b", 2, 7, 0.0}, {"c", 3, 8, 0.0}, {"d", 4, 9, 0.0}},
                  0.0,
                  "2 of 3 servers agree",
                  "2 servers share one certificate key and disagree"}),
    [](const testing::TestParamInfo<VoiceCase>& info) { return std::string(info.param.Name); });

// Offline, the four default servers failed alike: the box names them together and says
// why once, and no entry's full stop runs into the next one's comma.
TEST(RefusalBoxTest, ServersThatFailedAlikeShareOneEntry) {
  const std::string why = "Socket Error # 11002: Non-authoritative response (try again or check DNS setup).";
  std::vector<TServerAnswer> answers;
  std::vector<TVoter> voters;
  for (const char* server : {"nts://a.example", "nts://b.example", "nts://c.example", "nts://d.example", "e.example"}) {
    TServerAnswer& answer = answers.emplace_back();
    answer.Server = server;
    answer.State = TServerState::Failed;
    answer.Detail = answer.Server == "e.example" ? "no reply within the time-out" : why;
    voters.push_back({true});
  }
  const TVote vote = CountVotes(answers, voters, TUtcTime(std::chrono::sys_days(std::chrono::year(2027) / 1 / 3)));
  const std::string box = RefusalBox(vote, answers);
  EXPECT_NE(box.find(": nts://a.example, nts://b.example, nts://c.example, nts://d.example: Socket Error # 11002: "
                     "Non-authoritative response (try again or check DNS setup); e.example: no reply within the "
                     "time-out"),
            std::string::npos)
      << box;
  EXPECT_EQ(box.find(".,"), std::string::npos) << box;
}

}  // namespace
