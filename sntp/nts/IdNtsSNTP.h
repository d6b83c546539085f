#pragma once
// The SNTP client for an NTS server (RFC 8915), its Host written "nts://HOST" or
// "nts://HOST:PORT": every exchange is NTPv4 sealed with the keys of a key exchange,
// which is made when there are no keys or cookies for it, and nothing goes to the
// server unauthenticated. Made of the plain client's parts (IdSNTP.h), the clock set
// the same way.

#include <string>

#include "sntp/IdSNTP.h"
#include "sntp/nts/IdNtsClient.h"
#include "sntp/tls/IdCertificateDates.h"

class TIdNtsSNTP : public TIdSNTP {
public:
  TDateTime GetDateTime() override;

  // Whether the last exchange raised because its key exchange failed (the lookup of its
  // host included): there were no keys to seal the request with.
  bool LastKeyExchangeFailed() const { return FKeyExchangeFailed; }
  // Whether the last exchange's answer was an NTS NAK: the server takes the cookies no
  // more, and the next exchange starts with a new key exchange.
  bool LastWasNak() const { return FNts.LastWasNak(); }
  // Who the key exchange's certificate named, for the last reply.
  const std::string& CertificateSubject() const { return FNts.CertificateSubject(); }
  // The keys and cookies kept; nothing before a key exchange.
  TNtsSession* NtsSession() { return FNts.Session(); }
  const TNtsSession* NtsSession() const { return FNts.Session(); }
  // How a key exchange treats a certificate that is good but for its dates.
  void SetCertificateDates(TCertificateDates dates) { FCertificateDates = dates; }
  // Drops keys and cookies whose key exchange left the certificate's dates for later,
  // so that the next exchange starts with a key exchange that checks them.
  void ForgetKeysWithDatesLeftForLater();

private:
  // The keys and cookies of the server, for this run only.
  TNtsClient FNts;
  bool FKeyExchangeFailed = false;
  TCertificateDates FCertificateDates = TCertificateDates::Check;
};
