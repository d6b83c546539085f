/*
 * Checks both sides of the NTS key exchange without a network: the bytes of the request, and what
 * TNtsAnswerReader makes of a server's answer. Answers are put together from single records, then
 * fed to a reader whole or in pieces. A reader keeps what earlier pieces gave it, so each answer
 * gets a new one. Good answers end in Complete, cut ones in Incomplete, and bad ones raise
 * EIdNtsError, whose message is compared word for word.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "NtsTestSupport.h"
#include "sntp/IdException.h"
#include "sntp/nts/IdNtsRecords.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// The critical bit, the top one of a record's 16-bit head; the other 15 bits are the type. C | 4
// gives 0x8004, a critical record of type 4.
constexpr std::uint16_t C = 0x8000;

TBytes Record(std::uint16_t head, const TBytes& body) { return NtsRecord(head, body); }

TBytes Join(std::initializer_list<TBytes> parts) {
  TBytes out;
  for (const TBytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

const TBytes NextProtocol = Record(C | 1, {0, 0});
// Algorithm 15 is AEAD_AES_SIV_CMAC_256. The head has no critical bit: the reader takes this
// record without it, but refuses a protocol or end record that lacks it.
const TBytes Aead = Record(4, {0, 15});
const TBytes End = Record(C | 0, {});

TBytes Cookies(int count) {
  TBytes out;
  for (int i = 0; i < count; ++i) {
    // Each cookie is filled with its own index, so a test can tell which were kept. With its
    // 4-byte head a record takes 104 bytes.
    const TBytes cookie = Record(5, TBytes(100, static_cast<std::uint8_t>(i)));
    out.insert(out.end(), cookie.begin(), cookie.end());
  }
  return out;
}

TEST(NtsRecordsTest, RequestAsksForNtpv4WithAesSivAndEnds) {
  EXPECT_EQ(NtsKeyExchangeRequest(), Join({NextProtocol, Record(C | 4, {0, 15}), End}));
}

// Reads an answer in pieces of `piece` bytes (0: whole).
TNtsAnswerState Read(TNtsAnswerReader& reader, std::span<const std::uint8_t> data, std::size_t piece = 0) {
  if (piece == 0) piece = std::max<std::size_t>(data.size(), 1);
  // An empty piece first gives a state to return when data is empty, as the loop then never runs.
  TNtsAnswerState state = reader.Read({});
  for (std::size_t at = 0; at < data.size(); at += piece) state = reader.Read(data.subspan(at, std::min(piece, data.size() - at)));
  return state;
}

// The answer is the same however the connection cuts it up, down to a byte a piece; a
// server may send more than 8 cookies, of which the first 8 are kept.
TEST(NtsRecordsTest, AnswerGivesCookiesServerPortAndWarningsInPiecesOfAnySize) {
  const TBytes data = Join({NextProtocol, Aead, Record(3 | C, {0, 7}), Record(6, {'n', 't', 'p', '.', 'x'}),
                            Record(7, {0x1F, 0x90}), Record(0x1234, {1, 2, 3}), Cookies(9), End});
  // Pieces of 1 and 3 cut through the 4-byte heads, and 101 through the 104-byte cookie records,
  // so the reader has to carry an unfinished record from one piece to the next.
  for (const std::size_t piece : {0u, 1u, 3u, 4u, 101u}) {
    SCOPED_TRACE(piece);
    TNtsAnswerReader reader;
    ASSERT_EQ(Read(reader, data, piece), TNtsAnswerState::Complete);
    const TNtsKeyExchangeAnswer& answer = reader.Answer();
    EXPECT_EQ(answer.Cookies.size(), 8u);
    // The eighth cookie is the one filled with 7: the ninth, filled with 8, neither replaced it
    // nor pushed out an earlier one.
    EXPECT_EQ(answer.Cookies[7], TBytes(100, 7));
    EXPECT_EQ(answer.Server, "ntp.x");
    EXPECT_EQ(answer.Port, 8080);
    EXPECT_EQ(answer.Warnings, std::vector<std::uint16_t>{7});
  }
}

// An answer cut anywhere before its end is incomplete, never an error.
TEST(NtsRecordsTest, AnswerCutShortIsIncomplete) {
  const TBytes data = Join({NextProtocol, Aead, Cookies(2), End});
  // The whole is 6 + 6 + 208 + 4 = 224 bytes, so lengths 0 to 223 are tried. At 220 only End is
  // missing, and that is still incomplete.
  for (std::size_t length = 0; length < data.size(); ++length) {
    TNtsAnswerReader reader;
    EXPECT_EQ(Read(reader, std::span(data).first(length)), TNtsAnswerState::Incomplete) << length;
  }
}

// An answer of exactly the most a key exchange may send, 16 KiB as chrony has it, is
// read; a byte more is not, as soon as it comes.
TEST(NtsRecordsTest, AnswerLongerThanAKeyExchangesIsRefused) {
  constexpr std::size_t longest = 16384;
  // A good answer made `total` bytes long with records this program doesn't know.
  const auto answerOf = [](std::size_t total) {
    TBytes data = Join({NextProtocol, Aead, Cookies(8)});
    while (data.size() + 4 + 256 + 8 <= total) data = Join({data, Record(0x1234, TBytes(256, 0))});
    // The 8 bytes set aside are this record's head and End's; the loop stops in time to keep the
    // body length from going below zero. For 16384: 844 bytes to start with and 59 fillers of 260
    // make 16184, and a body of 192 fills the rest.
    return Join({data, Record(0x1234, TBytes(total - data.size() - 8, 0)), End});
  };
  TNtsAnswerReader whole;
  EXPECT_EQ(Read(whole, answerOf(longest)), TNtsAnswerState::Complete);

  TNtsAnswerReader longer;
  try {
    // The byte too many is the last of End, in a final piece of 385, so the length must be refused
    // even though that piece would complete the message.
    Read(longer, answerOf(longest + 1), 1000);
    ADD_FAILURE() << "no error";
  } catch (const EIdNtsError& error) {
    EXPECT_EQ(error.Message(), "the server's answer is too long");
  }
}

struct RefusalCase {
  const char* Name;
  TBytes Data;
  const char* Message;
};

class NtsRecordsRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(NtsRecordsRefusalTest, RaisesWithTheReasonInWords) {
  TNtsAnswerReader reader;
  try {
    Read(reader, GetParam().Data);
    ADD_FAILURE() << "no error";
  } catch (const EIdNtsError& error) {
    EXPECT_EQ(error.Message(), GetParam().Message);
  }
}

// An error record is reported even when no protocol record came with it. An unknown critical
// record is refused, where the uncritical 0x1234 above is passed over, and its type is told
// without the critical bit: C | 0x4000 gives 16384. A missing algorithm record, an empty one and
// one naming another algorithm raise the same words.
INSTANTIATE_TEST_SUITE_P(
    Answers, NtsRecordsRefusalTest,
    testing::Values(
        RefusalCase{"errorBadRequest", Join({Record(C | 2, {0, 1}), End}),
                    "the server refused it (error 1: bad request)"},
        RefusalCase{"errorUnrecognisedCritical", Join({NextProtocol, Record(C | 2, {0, 0}), End}),
                    "the server refused it (error 0: a record it must understand was not recognised)"},
        RefusalCase{"noNtpv4", Join({Record(C | 1, {}), Aead, Cookies(1), End}),
                    "the server doesn't offer NTPv4 with NTS"},
        RefusalCase{"noProtocolRecord", Join({Aead, Cookies(1), End}), "the server named no protocol"},
        RefusalCase{"otherAead", Join({NextProtocol, Record(4, {0, 16}), Cookies(1), End}),
                    "no common AEAD algorithm (AEAD_AES_SIV_CMAC_256)"},
        RefusalCase{"emptyAead", Join({NextProtocol, Record(4, {}), Cookies(1), End}),
                    "no common AEAD algorithm (AEAD_AES_SIV_CMAC_256)"},
        RefusalCase{"noAeadRecord", Join({NextProtocol, Cookies(1), End}),
                    "no common AEAD algorithm (AEAD_AES_SIV_CMAC_256)"},
        RefusalCase{"noCookie", Join({NextProtocol, Aead, End}), "the server gave no cookie"},
        RefusalCase{"emptyCookie", Join({NextProtocol, Aead, Record(5, {}), End}), "malformed cookie record"},
        RefusalCase{"unknownCritical", Join({NextProtocol, Aead, Record(C | 0x4000, {}), Cookies(1), End}),
                    "the server sent a record this program doesn't know (type 16384)"},
        RefusalCase{"protocolNotCritical", Join({Record(1, {0, 0}), Aead, Cookies(1), End}),
                    "malformed protocol record"},
        RefusalCase{"twoProtocolRecords", Join({NextProtocol, NextProtocol, Aead, Cookies(1), End}),
                    "malformed protocol record"},
        RefusalCase{"oddProtocolBody", Join({Record(C | 1, {0}), Aead, Cookies(1), End}),
                    "malformed protocol record"},
        RefusalCase{"endNotCritical", Join({NextProtocol, Aead, Cookies(1), Record(0, {})}),
                    "malformed end-of-message record"},
        RefusalCase{"endWithBody", Join({NextProtocol, Aead, Cookies(1), Record(C, {0})}),
                    "malformed end-of-message record"},
        RefusalCase{"bytesAfterEnd", Join({NextProtocol, Aead, Cookies(1), End, TBytes{0}}),
                    "the server sent more after the end of its message"},
        RefusalCase{"shortPort", Join({NextProtocol, Aead, Record(7, {1}), Cookies(1), End}), "malformed port record"},
        RefusalCase{"portZero", Join({NextProtocol, Aead, Record(7, {0, 0}), Cookies(1), End}),
                    "malformed port record"},
        RefusalCase{"serverWithSpace", Join({NextProtocol, Aead, Record(6, {'a', ' ', 'b'}), Cookies(1), End}),
                    "malformed server record"},
        RefusalCase{"serverEmpty", Join({NextProtocol, Aead, Record(6, {}), Cookies(1), End}),
                    "malformed server record"},
        RefusalCase{"warningNotCritical", Join({NextProtocol, Aead, Record(3, {0, 1}), Cookies(1), End}),
                    "malformed warning record"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
