#pragma once
// The proxy this system's settings give for a connection to a web server over HTTPS,
// one file per platform: on Linux the environment's https_proxy and no_proxy; on
// Windows the user's proxy settings, a PAC file's answer among them (WinHTTP).

#include <optional>

#include "sntp/IdHostText.h"

// The proxy to ask for a tunnel to `server`; nothing to connect directly. Raises
// EIdWebTimeError for settings that name a proxy this program can't speak to.
std::optional<THostAndPort> SystemProxyFor(const THostAndPort& server);
