#pragma once
// How the automatic sync heeds a server's Kiss-o'-Death (RFC 4330 section 8). After
// DENY or RSTR it asks that server no more; after RATE its requests are at least 64 s
// apart, the wait doubling at each further RATE up to 1024 s. An NTS server whose key
// exchange failed, or that sent a NAK, waits the same way, so that no tick retries it
// at once (RFC 8915, section 5.7). A reply with a time ends them all; a different
// server name starts afresh; the user's own asking is never held back, and it lifts a
// DENY or RSTR. A web server, which keeps no time service for anyone, is asked by the
// automatic sync at most once a minute, whatever the interval.

#include <chrono>
#include <optional>
#include <string>

#include "sntp/IdNTPGram.h"

// The reply's Kiss-o'-Death code when it is one the client heeds (RATE, DENY, RSTR).
std::optional<std::string> HeededKissCode(const TNTPGram& reply);

// The least time between two automatic searches of one web server's time.
inline constexpr std::chrono::seconds WebServerPollGap{60};

class TKissOfDeathGate {
public:
  using TClock = std::chrono::steady_clock;

  // Why an automatic request to `host` must not go out at `now`; nothing when it may.
  std::optional<std::string> HoldsBack(const std::string& host, TClock::time_point now) const;

  // The user asks `host` now: a DENY or RSTR it sent no longer holds.
  void UserAsks(const std::string& host);

  // What an exchange with `host` brought at `now`: its reply if one came, and
  // whether that reply gave a time.
  void Heard(const std::string& host, const std::optional<TNTPGram>& reply, bool gaveTime, TClock::time_point now);

  // The key exchange with the NTS server `host` failed at `now`.
  void KeyExchangeFailed(const std::string& host, TClock::time_point now);
  // The NTS server `host` answered with a NAK and nothing authentic at `now`: the next
  // request needs a new key exchange, and a NAK, which carries no authenticator, can
  // be sent by anyone who sees the request, so it is heeded as a failed key exchange.
  void NakReceived(const std::string& host, TClock::time_point now);

  // The web server `host` was asked at `now` (a search of its time, whatever it found).
  void AskedWebServer(const std::string& host, TClock::time_point now);

private:
  // A wait of 64 s that doubles at each further start, up to 1024 s.
  struct TDoublingWait {
    TClock::duration Wait{};  // zero when none holds
    TClock::time_point Until;
    void Start(TClock::time_point now);
    bool Holds(TClock::time_point now) const { return Wait != TClock::duration::zero() && now < Until; }
  };

  void StartAfresh(const std::string& host);

  std::string FHost;
  std::string FDeniedWith;  // DENY or RSTR; empty when not denied
  TDoublingWait FRate;
  TDoublingWait FKeyExchange;
  const char* FKeyExchangeCause = "";  // what started FKeyExchange, in words
  std::optional<TClock::time_point> FWebServerAsked;
};
