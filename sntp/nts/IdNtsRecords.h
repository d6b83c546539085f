#pragma once
// The records of Network Time Security's key exchange (RFC 8915, section 4): what the
// client asks for, and the server's answer read strictly. Each record is
//
//   0                   1                   2                   3
//  +-+-----------------------------+-------------------------------+
//  |C|         Record Type         |          Body Length          |
//  +-+-----------------------------+-------------------------------+
//  |                     Record Body (Body Length bytes)           |
//
// with C set on a record the receiver must understand. No library is called here.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr std::uint16_t NtsProtocolNTPv4 = 0;
inline constexpr std::uint16_t NtsAeadAesSivCmac256 = 15;
inline constexpr std::size_t NtsMaxCookies = 8;
// A cookie longer than this couldn't go out with its placeholders in one datagram.
inline constexpr std::size_t NtsMaxCookieSize = 1024;
inline constexpr std::uint16_t NtsDefaultKeyExchangePort = 4460;
// An answer longer than this is no key exchange's (chrony's limit too).
inline constexpr std::size_t NtsMaxAnswer = 16384;

// The client's request: NTPv4, AEAD_AES_SIV_CMAC_256, end of message.
std::vector<std::uint8_t> NtsKeyExchangeRequest();

// What a server's answer gave.
struct TNtsKeyExchangeAnswer {
  std::vector<std::vector<std::uint8_t>> Cookies;  // the first 8; a server may send more
  std::optional<std::string> Server;               // where the NTP requests go, when not to the key exchange's host
  std::optional<std::uint16_t> Port;               // their port, when not 123
  std::vector<std::uint16_t> Warnings;
};

// How far an answer read so far is.
enum class TNtsAnswerState { Incomplete, Complete };

// Reads a server's answer as it arrives, in pieces of any size, each record once.
// Raises EIdNtsError, its message in words, for an answer that is malformed, refuses
// (an Error record, no NTPv4, no common AEAD), gives no cookie, grows past
// NtsMaxAnswer, or goes on after its end-of-message record.
class TNtsAnswerReader {
public:
  // Takes the answer's next bytes: Complete once the end-of-message record has come.
  TNtsAnswerState Read(std::span<const std::uint8_t> data);
  const TNtsKeyExchangeAnswer& Answer() const { return FAnswer; }

private:
  void TakeRecord(std::uint16_t head, std::span<const std::uint8_t> body);
  void CheckComplete() const;

  std::vector<std::uint8_t> FRecord;  // the part of a record that has come so far
  std::size_t FLength = 0;            // of the answer so far
  bool FComplete = false;
  // Of the answer's parts that may come once, those seen.
  std::optional<std::vector<std::uint16_t>> FProtocols;
  std::optional<std::vector<std::uint16_t>> FAeads;
  TNtsKeyExchangeAnswer FAnswer;
};
