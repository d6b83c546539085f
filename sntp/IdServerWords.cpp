/*
 * Puts a reply's numbers and a certificate's names into short English phrases.
 */
#include "sntp/IdServerWords.h"

#include <cstdio>

// Text beyond 63 characters is cut. `format` must hold exactly one conversion, for a double.
std::string SecondsText(const char* format, double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, format, seconds);
  return text;
}

std::string ReplyFigures(int stratum, double offset, double delay) {
  return "stratum " + std::to_string(stratum) + ", offset " + SecondsText("%+.3f s", offset) + ", delay " +
         SecondsText("%.3f s", delay);
}

std::string CertificateText(const std::string& subject, const TTrustAnchor& anchor) {
  return "certificate " + subject + (anchor.Name.empty() ? "" : ", trust anchor " + anchor.Name);
}
