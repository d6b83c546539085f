/*
 * Weighs a certificate's validity against this computer's clock and words the outcome.
 * LeaveDatesForLater reads the clock once and, when it lies outside the dates, either lets the
 * caller go on or throws. The exception's constructor builds its message with
 * CertificateDatesAdvice, which takes the clock's text from UtcMinuteText.
 */
#include "sntp/tls/IdCertificateDates.h"

#include <algorithm>
#include <cstdio>

#include "sntp/IdLocalClock.h"

std::string UtcMinuteText(std::chrono::sys_seconds instant) {
  // Flooring to the day rounds down before 1970 too, so the remainder is never negative: 36000 s
  // past midnight is 600 minutes, written 10:00.
  const auto sinceMidnight = instant - std::chrono::floor<std::chrono::days>(instant);
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(sinceMidnight).count();
  char text[16];
  std::snprintf(text, sizeof text, " %02d:%02d UTC", static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
  return UtcDateText(instant) + text;
}

std::string CertificateDatesAdvice(std::chrono::sys_seconds clock,
                                   const std::vector<TCertificateDatesOf>& certificates) {
  std::string text = "This computer's clock reads " + UtcMinuteText(clock);
  for (std::size_t i = 0; i < certificates.size(); ++i) {
    const TCertificateDatesOf& certificate = certificates[i];
    // Looks only at the entries before this one, so the first of equal ones is named; one host
    // with different dates is named again.
    if (std::find(certificates.begin(), certificates.begin() + static_cast<std::ptrdiff_t>(i), certificate) !=
        certificates.begin() + static_cast<std::ptrdiff_t>(i))
      continue;
    text += "; the certificate of " + certificate.Host + " is valid from " + UtcDateText(certificate.Validity.From) +
            " to " + UtcDateText(certificate.Validity.Until);
  }
  return text +
         ". If this clock is wrong, sync from three or more NTS servers (they can set a clock that is far off) or "
         "once from a plain server.";
}

bool LeaveDatesForLater(const TCertificateValidity& validity, const std::string& host, TCertificateDates dates,
                        const std::string& failure) {
  // Floored to whole seconds, a clock 0.9 s past Until still holds, as both ends count.
  const auto clock = std::chrono::floor<std::chrono::seconds>(LocalClock().Read());
  if (validity.Holds(clock)) return false;
  if (dates == TCertificateDates::Check) throw EIdNtsCertificateDates(failure, {host, validity}, clock);
  return true;
}
