#pragma once
// The receive path of an SNTP exchange as plain functions: what a datagram from the
// server is to the exchange (the one place that decides whether it is the reply), the
// reply read into the record, the checks a reply must pass, and the times of the
// exchange computed from the record and the reply's arrival.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "sntp/IdDateTime.h"

inline constexpr std::size_t NTPGramSize = 48;
inline constexpr std::size_t NTPOriginateOffset = 24;
inline constexpr std::size_t NTPTransmitOffset = 40;
inline constexpr std::size_t NTPTimestampSize = 8;

// The NTP datagram. On the wire every multi-byte field is big-endian:
//
//   0        1        2        3
//  +--------+--------+--------+--------+
//  | Head1  | Head2  | Head3  | Head4  |   LI(2) VN(3) Mode(3) | stratum | poll | precision
//  +--------+--------+--------+--------+
//  |            RootDelay              |  4
//  |            RootDispersion         |  8
//  |            RefID                  | 12
//  |            Ref1 / Ref2            | 16  reference timestamp
//  |            Org1 / Org2            | 24  originate timestamp (T1)
//  |            Rcv1 / Rcv2            | 32  receive timestamp (T2)
//  |            Xmit1 / Xmit2          | 40  transmit timestamp (T3)
//  +-----------------------------------+ 48
struct TNTPGram {
  std::uint8_t Head1 = 0;
  std::uint8_t Head2 = 0;
  std::uint8_t Head3 = 0;
  std::uint8_t Head4 = 0;
  std::uint32_t RootDelay = 0;
  std::uint32_t RootDispersion = 0;
  std::uint32_t RefID = 0;
  std::uint32_t Ref1 = 0;
  std::uint32_t Ref2 = 0;
  std::uint32_t Org1 = 0;
  std::uint32_t Org2 = 0;
  std::uint32_t Rcv1 = 0;
  std::uint32_t Rcv2 = 0;
  std::uint32_t Xmit1 = 0;
  std::uint32_t Xmit2 = 0;
};

// What a datagram from the server is to the exchange that sent `request`.
enum class TDatagramVerdict {
  Reply,              // 48 bytes that answer the request
  Short,              // under 48 bytes: taken as the reply, which gives no time and leaves no record
  Oversized,          // over 48 bytes: the receive fails with the socket error for an oversized message
  ForAnotherRequest,  // 48 bytes whose originate timestamp isn't the request's transmit time: dropped
};

// Judges a datagram from the server of which `length` bytes were read, `truncated`
// when it was longer than that, against the 48-byte request it would answer.
TDatagramVerdict JudgeDatagram(const std::uint8_t* data, std::size_t length, bool truncated,
                               std::span<const std::uint8_t, NTPGramSize> request);

// The record of a reply, its words in host order.
TNTPGram ParseNTPGram(std::span<const std::uint8_t, NTPGramSize> data);

// A root delay or dispersion's unit: 2^-16 s.
inline constexpr double NTPShortUnitsPerSecond = 65536.0;

// The largest root distance (root delay / 2 + root dispersion, seconds) of a usable
// reply: a server further from its reference says itself it doesn't know the time
// (ntpd's limit).
inline constexpr double LargestRootDistance = 1.5;

// A reply's root distance, in seconds.
double RootDistance(const TNTPGram& message);

// Why a reply must not be used, in the order the checks are made.
enum class TDisregardCause { None, NotSynchronised, NoTransmitTime, Stratum, RootDistance };

// The first check the reply fails: server not synchronised, no transmit time, (with
// checkStratum) a stratum outside 1-15, or a root distance over LargestRootDistance.
TDisregardCause DisregardCause(const TNTPGram& message, bool checkStratum);

// True when a reply must not be used (DisregardCause finds a cause).
bool Disregard(const TNTPGram& message, bool checkStratum);

// Why Disregard rejects a reply, in words ("server's clock not synchronised",
// "Kiss-o'-Death RATE", ...); empty when it doesn't.
std::string DisregardReason(const TNTPGram& message, bool checkStratum);

// The code of a Kiss-o'-Death ("RATE", "DENY", "RSTR", ...): a reply of stratum 0
// with four capital ASCII letters in the reference identifier. Nothing for any other.
std::optional<std::string> KissCode(const TNTPGram& message);

// The times of one exchange: local date-time values, and durations in days.
struct TNTPExchange {
  TDateTime Destination = 0;  // T4: local time the reply arrived
  TDateTime LocalClockOffset = 0;
  TDateTime Originate = 0;  // T1: when the request left (the time it carried, echoed, where the system doesn't say)
  TDateTime Receive = 0;    // T2: server received the request
  TDateTime RoundTripDelay = 0;
  TDateTime Transmit = 0;  // T3: server sent the reply
  bool operator==(const TNTPExchange&) const = default;
};

// The exchange of a reply that arrived at local time `arrival`, its timestamps made
// local with `bias` (UTC = local + bias), the bias the arrival time was read with. The
// request left `departureLag` days after the time it carried and the reply echoes was
// read (where the system stamps departures, else 0): T1 is that time moved on by it.
TNTPExchange ComputeExchange(const TNTPGram& reply, TDateTime arrival, TDateTime bias, TDateTime departureLag = 0);
