#pragma once
// How the automatic sync heeds a server's Kiss-o'-Death (RFC 4330 section 8). After
// DENY or RSTR it asks that server no more; after RATE its requests are at least 64 s
// apart, the wait doubling at each further RATE up to 1024 s. A reply with a time
// ends both; a different server name starts afresh; the user's own asking is never
// held back, and it lifts a DENY or RSTR.

#include <chrono>
#include <optional>
#include <string>

#include "sntp/IdNTPGram.h"

// The reply's Kiss-o'-Death code when it is one the client heeds (RATE, DENY, RSTR).
std::optional<std::string> HeededKissCode(const TNTPGram& reply);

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

private:
  void StartAfresh(const std::string& host);

  std::string FHost;
  std::string FDeniedWith;       // DENY or RSTR; empty when not denied
  TClock::duration FRateWait{};  // zero when no RATE holds
  TClock::time_point FRateUntil;
};
