#pragma once
// A certificate that is good but for its dates says more about this computer's clock
// than about the server: what the user is told then, and how a key exchange treats it.

#include <chrono>
#include <string>
#include <vector>

#include "sntp/IdException.h"
#include "sntp/tls/IdNtsSession.h"

enum class TCertificateDates {
  Check,         // a certificate not valid by this computer's clock fails the key exchange
  LeaveForLater  // it passes, marked, for a time that several servers agree on to be checked against
};

// Who a certificate was given for, and when its chain is valid.
struct TCertificateDatesOf {
  std::string Host;
  TCertificateValidity Validity;
  bool operator==(const TCertificateDatesOf&) const = default;
};

// "This computer's clock reads 2028-01-19 10:00 UTC; the certificate of localhost is
// valid from 2026-12-14 to 2026-12-16. If this clock is wrong, sync from three or more
// NTS servers (they can set a clock that is far off) or once from a plain server."
// A certificate given twice is named once.
std::string CertificateDatesAdvice(std::chrono::sys_seconds clock,
                                   const std::vector<TCertificateDatesOf>& certificates);

// "2028-01-19 10:00 UTC"
std::string UtcMinuteText(std::chrono::sys_seconds instant);

// A key exchange whose certificate is good but for its dates: this computer's clock
// lies outside them. The message is the failure, then the advice with the dates.
class EIdNtsCertificateDates : public EIdNtsError {
public:
  EIdNtsCertificateDates(const std::string& failure, TCertificateDatesOf certificate, std::chrono::sys_seconds clock)
      : EIdNtsError(failure + ". " + CertificateDatesAdvice(clock, {certificate})),
        FFailure(failure),
        FCertificate(std::move(certificate)) {}
  // What failed, without the advice.
  const std::string& Failure() const { return FFailure; }
  const TCertificateDatesOf& Certificate() const { return FCertificate; }

private:
  std::string FFailure;
  TCertificateDatesOf FCertificate;
};

// Whether a certificate chain valid over `validity`, given for `host`, goes on with its
// dates left for later: false when this computer's clock lies within them; true when
// it doesn't and `dates` leaves them for later. Raises EIdNtsCertificateDates with
// `failure` when it doesn't and `dates` checks them.
bool LeaveDatesForLater(const TCertificateValidity& validity, const std::string& host, TCertificateDates dates,
                        const std::string& failure);
