#include "sntp/IdNTPGram.h"

#include <algorithm>
#include <cstdio>

#include "sntp/IdBigEndian.h"
#include "sntp/IdNTPTimestamp.h"

TDatagramVerdict JudgeDatagram(const std::uint8_t* data, std::size_t length, bool truncated,
                               std::span<const std::uint8_t, NTPGramSize> request) {
  if (truncated || length > NTPGramSize) return TDatagramVerdict::Oversized;
  if (length < NTPGramSize) return TDatagramVerdict::Short;
  // A reply echoes the request's transmit timestamp as its originate timestamp; a late
  // reply to an earlier request, or a forged one, doesn't.
  const auto transmitted = request.subspan<NTPTransmitOffset, NTPTimestampSize>();
  if (!std::equal(transmitted.begin(), transmitted.end(), data + NTPOriginateOffset))
    return TDatagramVerdict::ForAnotherRequest;
  return TDatagramVerdict::Reply;
}

TNTPGram ParseNTPGram(std::span<const std::uint8_t, NTPGramSize> data) {
  TNTPGram gram;
  gram.Head1 = data[0];
  gram.Head2 = data[1];
  gram.Head3 = data[2];
  gram.Head4 = data[3];
  std::uint32_t* const words[] = {&gram.RootDelay, &gram.RootDispersion, &gram.RefID, &gram.Ref1,
                                  &gram.Ref2,      &gram.Org1,           &gram.Org2,  &gram.Rcv1,
                                  &gram.Rcv2,      &gram.Xmit1,          &gram.Xmit2};
  for (std::size_t i = 0; i < std::size(words); ++i) *words[i] = GetBE32(&data[4 + 4 * i]);
  return gram;
}

TDisregardCause DisregardCause(const TNTPGram& message, bool checkStratum) {
  if ((message.Head1 >> 6) == 3) return TDisregardCause::NotSynchronised;
  if (message.Xmit1 == 0 && message.Xmit2 == 0) return TDisregardCause::NoTransmitTime;
  if (checkStratum && (message.Head2 == 0 || message.Head2 > 15)) return TDisregardCause::Stratum;
  if (RootDistance(message) > LargestRootDistance) return TDisregardCause::RootDistance;
  return TDisregardCause::None;
}

double RootDistance(const TNTPGram& message) {
  return message.RootDelay / NTPShortUnitsPerSecond / 2 + message.RootDispersion / NTPShortUnitsPerSecond;
}

bool Disregard(const TNTPGram& message, bool checkStratum) {
  return DisregardCause(message, checkStratum) != TDisregardCause::None;
}

std::optional<std::string> KissCode(const TNTPGram& message) {
  if (message.Head2 != 0) return std::nullopt;
  std::string code;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char letter = static_cast<char>(message.RefID >> shift & 0xFF);
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    code += letter;
  }
  return code;
}

std::string DisregardReason(const TNTPGram& message, bool checkStratum) {
  switch (DisregardCause(message, checkStratum)) {
    case TDisregardCause::None: return {};
    case TDisregardCause::NotSynchronised: return "server's clock not synchronised (leap indicator 3)";
    case TDisregardCause::NoTransmitTime: return "no transmit time";
    case TDisregardCause::Stratum: break;
    case TDisregardCause::RootDistance: {
      char text[96];
      std::snprintf(text, sizeof text, "root distance %.3f s, over %.1f s: the server doesn't know the time that well",
                    RootDistance(message), LargestRootDistance);
      return text;
    }
  }
  if (const std::optional<std::string> code = KissCode(message)) return "Kiss-o'-Death " + *code;
  return "stratum " + std::to_string(message.Head2);
}

TNTPExchange ComputeExchange(const TNTPGram& reply, TDateTime arrival, TDateTime bias, TDateTime departureLag) {
  TNTPExchange times;
  times.Destination = arrival;
  times.Originate = NTPToDateTime(reply.Org1, reply.Org2, bias) + departureLag;
  times.Receive = NTPToDateTime(reply.Rcv1, reply.Rcv2, bias);
  times.Transmit = NTPToDateTime(reply.Xmit1, reply.Xmit2, bias);
  times.RoundTripDelay = (times.Destination - times.Originate) - (times.Transmit - times.Receive);
  times.LocalClockOffset = ((times.Receive - times.Originate) + (times.Transmit - times.Destination)) / 2;
  return times;
}
