#pragma once
// Network Time Security's client for the exchange (RFC 8915, section 5): the keys and
// cookies of a server's key exchange, kept for the run with the server text they
// belong to; the sealing of each request; and the check of what answers it. The
// exchange itself (stamping, sending, waiting, the times) is TIdSNTP's.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sntp/nts/IdNtsPacket.h"
#include "sntp/tls/IdCertificateDates.h"
#include "sntp/tls/IdNtsSession.h"

class TNtsClient {
public:
  // Readies a request to `server`, written `text`: keys and cookies belong to one text,
  // so another drops them, and a key exchange is made when none are kept, or when those
  // kept left the certificate's dates for later and `dates` checks them. Raises as
  // NtsKeyExchange does.
  void Prepare(const TNtsServer& server, const std::string& text, TCertificateDates dates = TCertificateDates::Check);
  // Drops the keys and cookies kept: the next request starts with a key exchange.
  void Forget() { FSession.reset(); }
  // Where the request goes: where the key exchange said.
  const TIdPeer& Peer() const { return FSession->NtpPeer; }
  // The request under `header` (48 bytes, NTPv4 client mode, its transmit time set):
  // a new unique identifier, the first cookie (spent by this), placeholders that bring
  // the supply back to 8, and the authenticator.
  std::vector<std::uint8_t> Seal(std::span<const std::uint8_t> header);
  // Whether a datagram is the authentic reply to the request sealed last. A NAK for it
  // is noted, not taken: anyone who saw the request could send one.
  bool Authentic(std::span<const std::uint8_t> datagram);
  // Ends the wait for the reply: the authentic one (`replied`) refills the cookies;
  // without one, a NAK that came counts, and the keys and cookies go, so that the next
  // request starts with a new key exchange.
  void Finish(bool replied);

  // Whether the last request was answered by a NAK and nothing authentic.
  bool LastWasNak() const { return FLastWasNak; }
  // Who the key exchange's certificate named, for the last authentic reply.
  const std::string& CertificateSubject() const { return FCertificateSubject; }
  // The keys and cookies kept; nothing before a key exchange.
  TNtsSession* Session() { return FSession ? &*FSession : nullptr; }
  const TNtsSession* Session() const { return FSession ? &*FSession : nullptr; }
  // The time limit of a key exchange, in milliseconds.
  int KeyExchangeTimeout() const { return FKeyExchangeTimeout; }
  void SetKeyExchangeTimeout(int milliseconds) { FKeyExchangeTimeout = milliseconds; }

private:
  std::optional<TNtsSession> FSession;
  std::string FText;  // the server text the session belongs to
  std::string FCertificateSubject;
  bool FLastWasNak = false;
  int FKeyExchangeTimeout = 5000;
  // The request in flight: its identifier, and what came for it.
  std::array<std::uint8_t, NtsUniqueIdentifierSize> FUniqueId{};
  TNtsReply FReply;
  bool FNak = false;
};
