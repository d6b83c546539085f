/*
 * Turns the text a user wrote into a host and port, and these back into the form requests use;
 * port 443 is assumed when absent and left out when written.
 */
#include "sntp/web/IdWebServer.h"

#include <string>

#include "sntp/IdException.h"

TWebServer ParseWebServer(std::string_view text) {
  constexpr std::string_view scheme = "https://";
  // Without std::min, substr would throw for a text shorter than the scheme.
  std::string_view authority = text.substr(std::min(text.size(), scheme.size()));
  if (!authority.empty() && authority.back() == '/') authority.remove_suffix(1);
  const std::optional<THostAndPort> server =
      StartsWithInAnyCase(text, scheme) ? ParseAuthority(authority, HttpsPort) : std::nullopt;
  if (!server)
    throw EIdWebTimeError("'" + std::string(text) + "' is not a web server: write https://HOST or https://HOST:PORT");
  return *server;
}

std::string WebAuthority(const TWebServer& server) {
  return server.Port == HttpsPort ? server.Host : server.Host + ":" + std::to_string(server.Port);
}
