#pragma once
// A web server asked for its time, as the user writes it: "https://HOST" or
// "https://HOST:PORT" (443 when not given; HOST a name, an IPv4 address or an IPv6
// address in brackets; a final "/" may follow, as browsers show it).

#include <optional>
#include <string_view>

#include "sntp/IdHostText.h"

using TWebServer = THostAndPort;

inline constexpr std::uint16_t HttpsPort = 443;

// The web server a text meant as one (IdTimeSources.h) names. Raises EIdWebTimeError
// ("'TEXT' is not a web server: write https://HOST or https://HOST:PORT") for one that
// names none (a path, say).
TWebServer ParseWebServer(std::string_view text);

// "example.com", "example.com:8443", "[2001:db8::1]": the server as a request's Host
// header and a proxy's tunnel name it.
std::string WebAuthority(const TWebServer& server);
