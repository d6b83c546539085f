#pragma once
// A web server's time over HTTPS: a TLS connection (through the system's proxy where one
// is set), then HEAD requests on it placed as TDateSearch plans, each answer's Date
// header read. What it gives is a range that holds the offset of the server's Date
// clock from this computer's clock, as close as the search could bring it; the whole
// second where the server was seen to change during the search. Runs off the window's
// thread, as a name lookup does.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "sntp/tls/IdCertificateDates.h"
#include "sntp/tls/IdTlsLibrary.h"
#include "sntp/web/IdDateSearch.h"
#include "sntp/web/IdWebServer.h"

// How far a web server's own clock may be from the true time beside what the search
// finds: such servers are kept by NTP, but their Date may be read a little late.
inline constexpr std::chrono::milliseconds WebServerClockAllowance{10};

// The most requests a sync sends one web server.
inline constexpr std::size_t MostWebRequests = 10;

struct TWebTime {
  // Where the server's time minus the system clock's lies, by the search.
  TDateSearch::TOffset Low{};
  TDateSearch::TOffset High{};
  std::chrono::nanoseconds RoundTrip{};
  std::size_t Requests = 0;
  TCertificateFacts Certificate;
  bool DatesLeftForLater = false;  // this computer's clock was outside the certificate's dates
  // Why the range is what the answers say one by one, a second and more, and not the
  // search's: "its Date clock contradicted itself". Empty where the search confirmed
  // its range.
  std::string Widened;
  std::optional<TIdPeer> Peer;       // the server's address, where the connection went to it directly
  std::optional<std::string> Proxy;  // the proxy the connection went through
};

struct TWebLimits {
  std::chrono::milliseconds Connect{5000};  // the connection, the tunnel and TLS
  std::chrono::milliseconds Answer{2000};   // each answer, from its request
};

// Searches the server's time. Raises EIdWebTimeError with the reason in words (a
// missing or unreadable Date among them), EIdNtsCertificateDates as the key exchange
// does, or the socket error of a failed lookup or connection.
TWebTime AskWebServer(const TWebServer& server, TCertificateDates dates, const TWebLimits& limits);
