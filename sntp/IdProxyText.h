#pragma once
// The proxy settings of each system, as text, and the proxy they name for a web
// server: on Linux the variables https_proxy (or HTTPS_PROXY) and no_proxy, as curl
// and wget read them; on Windows the lists of WinHTTP (the user's settings, or what a
// PAC file gave).

#include <optional>
#include <string_view>

#include "sntp/IdHostText.h"

// The proxy of `httpsProxy` ("http://proxy.example:3128", "proxy.example:3128"; port
// 1080 where none is written, as curl takes it) for `server`, or nothing when there is
// none or `noProxy` ("localhost,.example.com", "127.0.0.0/8,::1/128", "*") exempts the
// server. Raises
// EIdWebTimeError for a proxy not written as an http:// one.
std::optional<THostAndPort> ProxyOfEnvironment(std::string_view httpsProxy, std::string_view noProxy,
                                               const THostAndPort& server);

// The proxy of a WinHTTP proxy list ("proxy:8080", "http=a:80;https=b:8080", "a:80;
// b:80": the one for https, else the first; port 80 where none is written) for
// `server`, or nothing when the list names none or the bypass list ("<local>;
// *.example.com") exempts it.
std::optional<THostAndPort> ProxyOfWindowsList(std::string_view proxies, std::string_view bypass,
                                               const THostAndPort& server);
