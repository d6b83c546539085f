#include "sntp/nts/IdNtsKeyExchange.h"

#include "sntp/IdAntiFreeze.h"
#include "sntp/IdException.h"
#include "sntp/IdHost.h"
#include "sntp/IdHostText.h"
#include "sntp/nts/IdNtsRecords.h"
#include "sntp/tls/IdTlsLibrary.h"

namespace {

// The server of a text meant as one, or nothing when it names none.
std::optional<TNtsServer> WellFormedNtsServer(std::string_view text) {
  constexpr std::string_view scheme = "nts://";
  if (!StartsWithInAnyCase(text, scheme)) return std::nullopt;
  const std::optional<THostAndPort> place = ParseAuthority(text.substr(scheme.size()), NtsDefaultKeyExchangePort);
  if (!place) return std::nullopt;
  return TNtsServer{place->Host, place->Port};
}

}  // namespace

TNtsServer ParseNtsServer(std::string_view text) {
  if (const std::optional<TNtsServer> server = WellFormedNtsServer(text)) return *server;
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
  session.DatesLeftForLater = LeaveDatesForLater(session.Validity, Unbracketed(server.Host), dates,
                                                 "NTS key exchange with " + where +
                                                     " failed: the server's certificate is good, but not at this "
                                                     "computer's time");
  return session;
}
