#include "sntp/nts/IdNtsKeyExchange.h"

#include <algorithm>
#include <cctype>

#include "sntp/IdAntiFreeze.h"
#include "sntp/IdException.h"
#include "sntp/IdHost.h"
#include "sntp/IdLocalClock.h"
#include "sntp/nts/IdNtsRecords.h"
#include "sntp/nts/IdTlsLibrary.h"

namespace {

bool Digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool StartsWithInAnyCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

// The server of a text meant as one, or nothing when it names none.
std::optional<TNtsServer> WellFormedNtsServer(std::string_view text) {
  constexpr std::string_view scheme = "nts://";
  if (text.size() <= scheme.size() || !StartsWithInAnyCase(text, scheme)) return std::nullopt;
  std::string_view authority = text.substr(scheme.size());
  TNtsServer server{"", NtsDefaultKeyExchangePort};
  std::string_view host = authority;
  std::string_view port;
  if (authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || close < 3) return std::nullopt;
    host = authority.substr(0, close + 1);
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || rest.size() == 1)) return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
    const std::string_view inside = host.substr(1, host.size() - 2);
    if (!std::all_of(inside.begin(), inside.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; }))
      return std::nullopt;
  } else {
    const std::size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      if (port.empty()) return std::nullopt;
    }
    const auto nameCharacter = [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    };
    if (host.empty() || !std::all_of(host.begin(), host.end(), nameCharacter)) return std::nullopt;
  }
  if (!port.empty()) {
    if (!Digits(port) || port.size() > 5) return std::nullopt;
    const int number = std::stoi(std::string(port));
    if (number < 1 || number > 65535) return std::nullopt;
    server.Port = static_cast<std::uint16_t>(number);
  }
  server.Host = std::string(host);
  return server;
}

}  // namespace

bool MeantAsNtsServer(std::string_view text) {
  return StartsWithInAnyCase(text, "nts:") || text.find("://") != std::string_view::npos;
}

std::optional<TNtsServer> ParseNtsServer(std::string_view text) {
  if (!MeantAsNtsServer(text)) return std::nullopt;
  if (const std::optional<TNtsServer> server = WellFormedNtsServer(text)) return server;
  throw EIdNtsError("'" + std::string(text) + "' is not a server: write nts://HOST or nts://HOST:PORT");
}

TNtsSession NtsKeyExchange(const TNtsServer& server, std::chrono::milliseconds timeLimit, TCertificateDates dates) {
  const std::string where = server.Host + " port " + std::to_string(server.Port);
  TNtsSession session;
  // A lookup, or a handshake with a slow or silent server, can take long.
  TIdAntiFreeze::RunAside([&] {
    const TIdPeer keyExchange{ResolveHost(server.Host), server.Port};
    try {
      session = TlsLibrary().KeyExchange(server, keyExchange, timeLimit);
    } catch (const EIdNtsTimedOut& error) {
      throw EIdNtsTimedOut("NTS key exchange with " + where + " failed: " + error.Message());
    } catch (const EIdNtsError& error) {
      throw EIdNtsError("NTS key exchange with " + where + " failed: " + error.Message());
    }
    if (session.NtpServer) session.NtpPeer.Address = ResolveHost(AbsoluteName(*session.NtpServer));
  });
  const auto clock = std::chrono::floor<std::chrono::seconds>(LocalClock().Read());
  if (!session.Validity.Holds(clock)) {
    if (dates == TCertificateDates::Check)
      throw EIdNtsCertificateDates("NTS key exchange with " + where +
                                       " failed: the server's certificate is good, but not at this computer's time",
                                   {Unbracketed(server.Host), session.Validity}, clock);
    session.DatesLeftForLater = true;
  }
  return session;
}
