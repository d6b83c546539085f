#pragma once
// Network Time Security's servers as the user writes them, and their key exchange (RFC
// 8915, section 4): the names looked up here, the TLS 1.3 part (the certificate, ALPN
// "ntske/1", the exported keys, the answer read strictly) made by the TLS module
// (IdTlsLibrary.h). Runs off the window's thread, as a name lookup does.

#include <chrono>
#include <optional>
#include <string_view>

#include "sntp/tls/IdCertificateDates.h"
#include "sntp/tls/IdNtsSession.h"

// The NTS server a text meant as one (IdTimeSources.h) names. Raises EIdNtsError
// ("'TEXT' is not a server: write nts://HOST or nts://HOST:PORT") for one that names
// none.
TNtsServer ParseNtsServer(std::string_view text);

// Runs the key exchange within `timeLimit`, the names looked up on a worker thread.
// Raises EIdNtsError, its message saying in words what failed, or the socket error of
// a failed lookup or connection. A certificate that is good but not valid by the local
// clock raises EIdNtsCertificateDates, or with `dates` LeaveForLater gives a session
// marked DatesLeftForLater.
TNtsSession NtsKeyExchange(const TNtsServer& server, std::chrono::milliseconds timeLimit,
                           TCertificateDates dates = TCertificateDates::Check);
