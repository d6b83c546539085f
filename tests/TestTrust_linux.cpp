/*
 * Points SSL_CERT_FILE at a test's CA file while a ScopedTrust lives, then restores the earlier
 * value or unsets it, reloading the trust store each time.
 */
#include "NtsTestSupport.h"

#include <cstdlib>

#include "sntp/tls/IdTlsLibrary.h"

namespace {

void SetCertFile(const std::optional<std::string>& file) {
  if (file)
    setenv("SSL_CERT_FILE", file->c_str(), 1);
  else
    unsetenv("SSL_CERT_FILE");
  TlsLibrary().ReloadTrustStore();
}

}  // namespace

ScopedTrust::ScopedTrust(const std::string& caFile) {
  if (const char* previous = std::getenv("SSL_CERT_FILE")) FPrevious = previous;
  SetCertFile(caFile);
}

ScopedTrust::~ScopedTrust() { SetCertFile(FPrevious); }
