/*
 * Hands the environment's proxy settings to ProxyOfEnvironment, which decides for the server; an
 * unset variable goes in as empty text.
 */
#include "sntp/os/IdSystemProxy.h"

#include <cstdlib>

#include "sntp/IdProxyText.h"

namespace {

// The variable in lower case first, as curl reads it.
const char* Variable(const char* lower, const char* upper) {
  const char* value = std::getenv(lower);
  // A lower-case variable set to empty text still counts and hides the upper-case one.
  return value != nullptr ? value : std::getenv(upper);
}

}  // namespace

std::optional<THostAndPort> SystemProxyFor(const THostAndPort& server) {
  const char* proxy = Variable("https_proxy", "HTTPS_PROXY");
  const char* exempt = Variable("no_proxy", "NO_PROXY");
  return ProxyOfEnvironment(proxy != nullptr ? proxy : "", exempt != nullptr ? exempt : "", server);
}
