#include "sntp/web/IdWebTime.h"

#include <thread>

#include "sntp/IdAntiFreeze.h"
#include "sntp/IdException.h"
#include "sntp/IdHost.h"
#include "sntp/os/IdSystemProxy.h"
#include "sntp/web/IdHttp.h"

namespace {

using TSteady = std::chrono::steady_clock;
using TSystem = std::chrono::system_clock;

// The Date of one answer's head.
std::chrono::sys_seconds DateOf(const THttpHead& head) {
  const std::vector<std::string> dates = head.Values("date");
  if (dates.empty())
    throw EIdWebTimeError("its answer (" + head.StatusText + ") has no Date header, so it tells no time");
  if (dates.size() > 1) throw EIdWebTimeError("its answer has " + std::to_string(dates.size()) + " Date headers");
  const std::optional<std::chrono::sys_seconds> date = ParseHttpDate(dates.front());
  if (!date) throw EIdWebTimeError("its Date header, \"" + dates.front().substr(0, 64) + "\", is not a date");
  return *date;
}

// Where a connection to the server goes: through the system's proxy for it, or to the
// server's own address.
TWebTarget TargetOf(const TWebServer& server) {
  const std::optional<THostAndPort> proxy = SystemProxyFor(server);
  if (!proxy) return {server.Host, server.Port, {ResolveHost(server.Host), server.Port}, std::nullopt};
  return {server.Host, server.Port, {ResolveHost(proxy->Host), proxy->Port}, WebAuthority(*proxy)};
}

class TWebConnection {
public:
  // The proxy is looked up and the address resolved once: a server that closes its
  // connections is asked again on new ones, without a second lookup.
  TWebConnection(const TWebServer& server, const TWebLimits& limits)
      : FServer(server), FLimits(limits), FTarget(TargetOf(server)) {}

  const TWebTarget& Target() const { return FTarget; }

  // Connects, again where the server closed the last connection; true when it did now.
  bool Connect() {
    if (FStream) return false;
    FStream = TlsLibrary().ConnectWeb(FTarget, FLimits.Connect);
    return true;
  }

  const TCertificateFacts& Certificate() const { return FStream->Certificate(); }

  // One HEAD request on the connection made, and the head of its answer, each within
  // the answer's time limit.
  THttpHead Ask() {
    TTlsStream& stream = *FStream;
    const TSteady::time_point deadline = TSteady::now() + FLimits.Answer;
    const std::string request = HttpHeadRequest(WebAuthority(FServer));
    stream.Send({reinterpret_cast<const std::uint8_t*>(request.data()), request.size()}, deadline);
    THttpHeadReader reader;
    std::uint8_t piece[2048];
    try {
      for (;;) {
        const std::size_t length = stream.Receive(piece, deadline);
        if (length == 0) throw EIdWebTimeError("it closed the connection before its answer was whole");
        if (reader.Read({piece, length}) == THttpHeadState::Complete) break;
      }
    } catch (const EIdWebTimedOut&) {
      throw EIdWebTimedOut("no whole answer within " + std::to_string(FLimits.Answer.count()) + " ms of the request");
    }
    // An answer to HEAD has no body; one that comes anyway, or a server that closes,
    // leaves the connection unfit for the next request.
    if (!reader.Head().KeepsConnection || !reader.Rest().empty()) FStream.reset();
    return reader.Head();
  }

private:
  TWebServer FServer;
  TWebLimits FLimits;
  TWebTarget FTarget;
  std::unique_ptr<TTlsStream> FStream;
};

}  // namespace

TWebTime AskWebServer(const TWebServer& server, TCertificateDates dates, const TWebLimits& limits) {
  const std::string where = WebAuthority(server);
  TWebTime time;
  TIdAntiFreeze::RunAside([&] {
    try {
      TWebConnection connection(server, limits);
      if (connection.Target().Proxy)
        time.Proxy = connection.Target().Proxy;
      else
        time.Peer = connection.Target().Peer;
      TDateSearch search(MostWebRequests);
      // Each connection's certificate is weighed; the first one's is what the time
      // stands on, and one that shows another is another server behind the name: the
      // answers of both are no one clock to narrow. A connection is made before the
      // request's time is taken, so that its handshake is no part of the round trip.
      const auto connect = [&] {
        if (!connection.Connect()) return;
        if (search.Requests() > 0) search.Reconnected();
        const TCertificateFacts& certificate = connection.Certificate();
        const bool leftForLater = LeaveDatesForLater(
            certificate.Validity, Unbracketed(server.Host), dates,
            "The time of " + where + " failed: its certificate is good, but not at this computer's time");
        if (time.Certificate.Subject.empty()) {
          time.Certificate = certificate;
          time.DatesLeftForLater = leftForLater;
        } else if (certificate.PublicKey != time.Certificate.PublicKey ||
                   certificate.Subject != time.Certificate.Subject) {
          time.Widened = "a new connection showed another certificate";
          search.Abandon();
        }
      };
      connect();
      while (const std::optional<TSystem::time_point> next = search.Next(TSystem::now())) {
        connect();
        if (search.Abandoned() || search.ConfirmationBroken()) break;
        std::this_thread::sleep_until(*next);
        const TSystem::time_point sent = TSystem::now();
        const THttpHead head = connection.Ask();
        const TSystem::time_point answered = TSystem::now();
        search.Take(sent, answered, DateOf(head));
      }
      if (search.Contradicted()) time.Widened = "its Date clock contradicted itself";
      if (search.ConfirmationBroken())
        time.Widened = "the two answers that confirm its second's change came on two connections";
      time.Low = search.Low();
      time.High = search.High();
      time.RoundTrip = search.RoundTrip();
      time.Requests = search.Requests();
    } catch (const EIdNtsCertificateDates&) {
      throw;
    } catch (const EIdWebTimedOut& error) {
      throw EIdWebTimedOut("The time of " + where + " failed: " + error.Message());
    } catch (const EIdWebTimeError& error) {
      throw EIdWebTimeError("The time of " + where + " failed: " + error.Message());
    }
  });
  return time;
}
