/*
 * Checks the byte form of the setter's request and answer by encoding real values, damaging the
 * bytes and reading them back. The request tests pass a fixed present and build day to the reader,
 * so its two limits in time don't depend on when the tests run. Each refusal is compared word for
 * word, since a caller is shown that text. The answer tests damage one byte at a time and check
 * that long words are shortened without breaking a character.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "setter/SetTimeRequest.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

const system_clock::time_point Now = sys_days(year(2027) / 3 / 1) + 12h;
const sys_seconds Built = sys_days(year(2027) / 1 / 4);

// Copies the encoded request into a vector, because the cases below need lengths other than a
// request's 24 bytes.
std::vector<std::uint8_t> Bytes(const TSetTimeRequest& request) {
  const auto encoded = EncodeSetTimeRequest(request);
  return {encoded.begin(), encoded.end()};
}

// The request's field at `at` given `size` bytes of `value`, little-endian.
std::vector<std::uint8_t> WithField(std::vector<std::uint8_t> bytes, std::size_t at, std::size_t size,
                                    std::uint64_t value) {
  // The cast keeps the lowest byte of each shift: 1000000000 (0x3B9ACA00) is stored as 00 CA 9A
  // 3B.
  for (std::size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return bytes;
}

struct RequestCase {
  const char* Name;
  std::vector<std::uint8_t> Bytes;
  const char* Refusal;  // empty: read as asked
};

// Sound in every field, so a case that changes one field has only that field to be refused for.
const std::vector<std::uint8_t> FiveSeconds = Bytes({5s, 1500us});

// Its instances run as Requests/SetTimeRequestTest, so the plain tests of the same suite name
// below don't clash with them.
class SetTimeRequestTest : public testing::TestWithParam<RequestCase> {};

TEST_P(SetTimeRequestTest, IsReadOnlyWhenEveryFieldIsSound) {
  const RequestCase& c = GetParam();
  const auto read = ReadSetTimeRequest(c.Bytes, Now, Built);
  if (*c.Refusal == '\0') {
    ASSERT_TRUE(std::holds_alternative<TSetTimeRequest>(read)) << std::get<std::string>(read);
    return;
  }
  // Stops here on the wrong alternative, as std::get would throw.
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read), c.Refusal);
}

std::vector<std::uint8_t> Twice(std::vector<std::uint8_t> bytes) {
  bytes.insert(bytes.end(), bytes.begin(), bytes.end());
  return bytes;
}

// The limits are tested from both sides. From noon on 1 March, the build day's midnight is 56 and
// a half days back and is accepted; one second earlier falls on 3 January and is refused. The
// largest and smallest 64-bit seconds would overflow if turned into nanoseconds, yet must get a
// proper refusal.
INSTANTIATE_TEST_SUITE_P(
    Requests, SetTimeRequestTest,
    testing::Values(
        RequestCase{"sound", FiveSeconds, ""},
        RequestCase{"empty", {}, "a request of 0 bytes, not 24"},
        RequestCase{"short", std::vector<std::uint8_t>(FiveSeconds.begin(), FiveSeconds.end() - 1),
                    "a request of 23 bytes, not 24"},
        RequestCase{"twice", Twice(FiveSeconds), "a request longer than 24 bytes"},
        RequestCase{"notOurs", WithField(FiveSeconds, 0, 4, 0x52545448), "not a request of Quorvel's"},
        RequestCase{"laterVersion", WithField(FiveSeconds, 4, 4, 2), "a request of version 2, not 1"},
        RequestCase{"nanosecondsOfAWholeSecond", WithField(FiveSeconds, 16, 4, 1000000000),
                    "nanoseconds of 1000000000, not below 1 s"},
        RequestCase{"errorBoundBelowUnknown", WithField(FiveSeconds, 20, 4, 0xFFFFFFFE),
                    "an error bound of -2 microseconds"},
        RequestCase{"unknownErrorBound", Bytes({5s, std::nullopt}), ""},
        RequestCase{"toTheLastSecondBefore2200",
                    Bytes({sys_days(year(2200) / 1 / 1) - 1s - Now, std::nullopt}), ""},
        RequestCase{"to2200", Bytes({sys_days(year(2200) / 1 / 1) - Now, std::nullopt}), "a step to 2200 or later"},
        RequestCase{"theLargestStep", WithField(FiveSeconds, 8, 8, 0x7FFFFFFFFFFFFFFF), "a step to 2200 or later"},
        RequestCase{"toTheBuildDay", Bytes({Built - Now, std::nullopt}), ""},
        RequestCase{"beforeTheBuildDay", Bytes({Built - 1s - Now, std::nullopt}),
                    "a step to 2027-01-03, before this setter was built (2027-01-04)"},
        RequestCase{"theSmallestStep", WithField(FiveSeconds, 8, 8, 0x8000000000000000),
                    "a step to long before this setter was built (2027-01-04)"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A step below a second and back in time must keep its sign, and an error bound of zero must stay
// distinct from an unknown one.
TEST(SetTimeRequestTest, CarriesTheStepAndTheErrorBound) {
  for (const TSetTimeRequest& sent : {TSetTimeRequest{5s, 1500us}, TSetTimeRequest{-300us, std::nullopt},
                                      TSetTimeRequest{-1ns, 0us}, TSetTimeRequest{24h * 3650 + 1ns, 999999us}}) {
    SCOPED_TRACE(StepText(sent.Step));
    const auto read = ReadSetTimeRequest(Bytes(sent), Now, Built);
    ASSERT_TRUE(std::holds_alternative<TSetTimeRequest>(read));
    EXPECT_EQ(std::get<TSetTimeRequest>(read).Step, sent.Step);
    EXPECT_EQ(std::get<TSetTimeRequest>(read).ErrorBound, sent.ErrorBound);
  }
}

// The sign stands before the magnitude: 536 days are 46310400 s, and the extra nanosecond back
// shows as .000000001, not as a borrow from the next second.
TEST(SetTimeRequestTest, StepReadsAsTheLogWritesIt) {
  EXPECT_EQ(StepText(5s), "+5.000000000 s");
  EXPECT_EQ(StepText(-300us), "-0.000300000 s");
  EXPECT_EQ(StepText(-(24h * 536 + 1ns)), "-46310400.000000001 s");
}

// The 22 characters of the words fill bytes 8 to 29, so byte 200 lies in the zeros behind them and
// byte 255 is the last.
TEST(SetTimeAnswerTest, IsReadOnlyWhenWholeAndPrintable) {
  const auto done = EncodeSetTimeAnswer({true, "hardware clock follows"});
  const auto read = ReadSetTimeAnswer(done);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->Done);
  EXPECT_EQ(read->Words, "hardware clock follows");

  struct Case {
    const char* Name;
    std::size_t At;
    std::uint8_t Byte;
  };
  for (const Case& c : {Case{"notOurs", 0, 'X'}, Case{"neitherDoneNorRefused", 4, 2},
                        Case{"aControlCharacter", 8, '\n'}, Case{"somethingAfterTheWords", 200, 'x'},
                        Case{"noEnd", 255, 'x'}}) {
    SCOPED_TRACE(c.Name);
    auto spoiled = done;
    spoiled[c.At] = c.Byte;
    EXPECT_FALSE(ReadSetTimeAnswer(spoiled));
  }
  EXPECT_FALSE(ReadSetTimeAnswer(std::span(done.data(), done.size() - 1)));
}

TEST(SetTimeAnswerTest, LongWordsAreCutBetweenCharacters) {
  // 123 two-byte characters: the last that fits whole ends at byte 246 of the 247 room.
  std::string words;
  for (int i = 0; i < 123; ++i) words += "\xC3\xA9";
  // The 124th character would need bytes 247 and 248, so it is dropped whole rather than leaving a
  // lone 0xC3.
  const auto read = ReadSetTimeAnswer(EncodeSetTimeAnswer({false, words + "\xC3\xA9"}));
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->Done);
  EXPECT_EQ(read->Words, words);
}

}  // namespace
