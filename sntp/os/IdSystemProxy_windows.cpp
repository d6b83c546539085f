#include "sntp/os/IdSystemProxy.h"

#include <windows.h>
#include <winhttp.h>

#include <memory>
#include <string>

#include "sntp/IdProxyText.h"
#include "sntp/os/IdUtf16.h"

namespace {

// A text WinHTTP handed over, taken and freed.
std::string Taken(LPWSTR text) {
  if (text == nullptr) return {};
  std::string narrow = Utf8(text);
  GlobalFree(text);
  return narrow;
}

struct TSessionClose {
  void operator()(HINTERNET session) const { WinHttpCloseHandle(session); }
};

// What the PAC file (named, or found by WPAD) says for `server`: a proxy, or direct
// (an empty optional inside); nothing when it can't be had.
std::optional<std::optional<THostAndPort>> ProxyOfPacFile(const std::string& pacUrl, bool autoDetect,
                                                          const THostAndPort& server) {
  const std::unique_ptr<void, TSessionClose> session(
      WinHttpOpen(L"Quorvel", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return std::nullopt;
  const std::wstring url = Utf16(pacUrl);
  WINHTTP_AUTOPROXY_OPTIONS options{};
  if (!pacUrl.empty()) {
    options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = url.c_str();
  } else if (autoDetect) {
    options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  const std::wstring target = Utf16("https://" + server.Host + ":" + std::to_string(server.Port) + "/");
  WINHTTP_PROXY_INFO info{};
  if (!WinHttpGetProxyForUrl(session.get(), target.c_str(), &options, &info)) return std::nullopt;
  const std::string proxies = Taken(info.lpszProxy);
  const std::string bypass = Taken(info.lpszProxyBypass);
  if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY) return std::optional<THostAndPort>();
  return ProxyOfWindowsList(proxies, bypass, server);
}

}  // namespace

std::optional<THostAndPort> SystemProxyFor(const THostAndPort& server) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG settings{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&settings)) return std::nullopt;
  const std::string pacUrl = Taken(settings.lpszAutoConfigUrl);
  const std::string proxies = Taken(settings.lpszProxy);
  const std::string bypass = Taken(settings.lpszProxyBypass);
  // A PAC file decides where there is one; where it can't be had, the proxy set by
  // hand, as browsers do.
  if (!pacUrl.empty() || settings.fAutoDetect)
    if (const std::optional<std::optional<THostAndPort>> pac = ProxyOfPacFile(pacUrl, settings.fAutoDetect, server))
      return *pac;
  return ProxyOfWindowsList(proxies, bypass, server);
}
