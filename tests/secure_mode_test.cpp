#include <gtest/gtest.h>

#include <sys/auxv.h>

#include <cstdlib>
#include <string>

#include "NtsTestSupport.h"
#include "sntp/IdException.h"
#include "sntp/IdSNTP.h"

namespace {

// The installed program holds a file capability, which puts it in secure mode: OpenSSL
// then reads none of its variables, so the program trusts the system's certificates
// alone, whatever SSL_CERT_FILE names. A build run from its folder heeds the variable.
// tests/secure_mode_test.sh runs this in secure mode as well.
TEST(SecureModeTrustTest, CaNamedByTheEnvironmentIsTrustedOnlyOutsideSecureMode) {
  const auto place = RunningNtsServer();
  if (!place) REQUIRE_TEST_SERVERS("the run's NTS server");
  const bool secure = getauxval(AT_SECURE) != 0;
  if (std::getenv("QUORVEL_EXPECT_SECURE_MODE") != nullptr) {
    ASSERT_TRUE(secure) << "not in secure mode";
  }
  const ScopedTrust trust(place->Dir + "/ca.pem");
  TIdSNTP client;
  client.SetHost("nts://localhost:" + std::to_string(place->KeyExchangePort));

  std::string raised;
  try {
    client.GetDateTime();
  } catch (const Exception& error) {
    raised = error.Message();
  }

  EXPECT_EQ(raised, secure ? "NTS key exchange with localhost port " + std::to_string(place->KeyExchangePort) +
                                 " failed: the server's certificate is not trusted (unable to get local issuer "
                                 "certificate)"
                           : "");
}

}  // namespace
