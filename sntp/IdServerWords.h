#pragma once
// The words the record and the boxes give a server's answer, whatever its kind.

#include <string>

#include "sntp/tls/IdNtsSession.h"

// "+5.002 s", as printf writes `seconds` with `format`.
std::string SecondsText(const char* format, double seconds);

// "stratum 2, offset +5.002 s, delay 0.013 s"
std::string ReplyFigures(int stratum, double offset, double delay);

// "certificate CN=example.com, trust anchor ISRG Root X1"
std::string CertificateText(const std::string& subject, const TTrustAnchor& anchor);
