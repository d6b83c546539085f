#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "NtsTestSupport.h"
#include "sntp/nts/IdNtsSNTP.h"
#include "sntp/IdException.h"
#include "sntp/IdSNTP.h"
#include "sntp/tls/IdTlsLibrary.h"
#include "tls/IdRootUse_windows.h"
#include "tls/IdTrustStore.h"

namespace {

// Every certificate of the Windows root store is trusted (Wine marks none of them
// distrusted).
TEST(WindowsTrustStoreTest, TrustsEveryCertificateOfTheWindowsRootStore) {
  const ScopedTrust nothingElse("Z:/nonexistent/ca.pem");
  SSL_CTX* const context = SSL_CTX_new(TLS_client_method());
  ASSERT_TRUE(LoadSystemTrustStore(context));
  std::set<TNtsBytes> trusted;
  const STACK_OF(X509_OBJECT)* const objects = X509_STORE_get0_objects(SSL_CTX_get_cert_store(context));
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i)
    if (X509* const anchor = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i)))
      trusted.insert(CertificateDer(anchor));

  const HCERTSTORE root = CertOpenSystemStoreW(0, L"ROOT");
  ASSERT_NE(root, nullptr);
  int roots = 0;
  for (PCCERT_CONTEXT certificate = CertEnumCertificatesInStore(root, nullptr); certificate != nullptr;
       certificate = CertEnumCertificatesInStore(root, certificate), ++roots)
    EXPECT_EQ(trusted.count(TNtsBytes(certificate->pbCertEncoded, certificate->pbCertEncoded + certificate->cbCertEncoded)),
              1u);
  CertCloseStore(root, 0);
  EXPECT_GT(roots, 0);
  SSL_CTX_free(context);
}

// A key exchange with the run's chronyd, whose certificate the run's CA made, with the
// trust each case sets up.
class WindowsTrustTest : public testing::Test {
protected:
  void SetUp() override {
    const auto place = RunningNtsServer();
    if (!place) REQUIRE_TEST_SERVERS("the run's NTS server");
    FPlace = *place;
  }
  void TearDown() override {
    for (auto undo = FUndo.rbegin(); undo != FUndo.rend(); ++undo) (*undo)();
    TlsLibrary().ReloadTrustStore();
  }

  // What the key exchange raised, in words; empty when it succeeded.
  std::string KeyExchangeFailure() {
    TlsLibrary().ReloadTrustStore();
    TIdNtsSNTP client;
    client.SetHost("nts://localhost:" + std::to_string(FPlace.KeyExchangePort));
    try {
      client.GetDateTime();
    } catch (const Exception& error) {
      return error.Message();
    }
    return {};
  }
  std::string Untrusted(const char* why) const {
    return "NTS key exchange with localhost port " + std::to_string(FPlace.KeyExchangePort) +
           " failed: the server's certificate is not trusted (" + why + ")";
  }

  // The machine's system store `name` (its registry part, from which Wine also deletes)
  // holds the certificate of a PEM file until the test ends; `mark` may set properties
  // on it there.
  void Add(const wchar_t* name, const std::string& pemFile,
           const std::function<void(PCCERT_CONTEXT)>& mark = nullptr) {
    const HCERTSTORE store =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, name);
    ASSERT_NE(store, nullptr);
    const TNtsBytes der = CertificateDer(pemFile);
    PCCERT_CONTEXT added = nullptr;
    if (!CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                          CERT_STORE_ADD_REPLACE_EXISTING, &added)) {
      ADD_FAILURE() << "not added: error " << GetLastError();
      CertCloseStore(store, 0);
      return;
    }
    // Deleted while the store is open, so that the deletion is written when it closes.
    FUndo.push_back([store, added] {
      CertDeleteCertificateFromStore(added);
      CertCloseStore(store, 0);
    });
    if (mark) mark(added);
    // Written now, for the program's own reading of the store.
    EXPECT_TRUE(CertControlStore(store, 0, CERT_STORE_CTRL_COMMIT, nullptr)) << GetLastError();
  }

  // Sets an environment variable until the test ends.
  void Set(const char* variable, const std::string& value) {
    _putenv_s(variable, value.c_str());
    FUndo.push_back([variable] { _putenv_s(variable, ""); });
  }

  TNtsServerPlace FPlace;
  std::vector<std::function<void()>> FUndo;
};

// The CA alone in the root store makes the server trusted: what every case below
// changes is what makes it untrusted.
TEST_F(WindowsTrustTest, CaInTheRootStoreIsTrusted) {
  const ScopedTrust trust(FPlace.Dir + "/ca.pem");
  EXPECT_EQ(KeyExchangeFailure(), "");
}

// The variables OpenSSL reads elsewhere name folders that any user may create or
// change: they make no CA trusted.
TEST_F(WindowsTrustTest, CaNamedByTheEnvironmentIsNotTrusted) {
  const ScopedTrust nothingElse("Z:/nonexistent/ca.pem");
  Set("SSL_CERT_FILE", FPlace.Dir + "/ca.pem");
  Set("SSL_CERT_DIR", FPlace.Dir);
  EXPECT_EQ(KeyExchangeFailure(), Untrusted("unable to get local issuer certificate"));
}

// A certificate the system distrusts (in the Disallowed store) fails the chain it is in,
// the server's own or its CA's, also while the CA is in the root store.
TEST_F(WindowsTrustTest, CertificateInTheDisallowedStoreFailsTheChain) {
  const ScopedTrust trust(FPlace.Dir + "/ca.pem");
  Add(L"Disallowed", FPlace.Dir + "/server.pem");
  EXPECT_EQ(KeyExchangeFailure(), Untrusted("certificate rejected"));
}

TEST_F(WindowsTrustTest, RootInTheDisallowedStoreIsNotTrusted) {
  const ScopedTrust trust(FPlace.Dir + "/ca.pem");
  Add(L"Disallowed", FPlace.Dir + "/ca.pem");
  EXPECT_EQ(KeyExchangeFailure(), Untrusted("unable to get local issuer certificate"));
}

struct UsageCase {
  const char* Name;
  std::vector<const char*> Usages;  // the purposes the system allows the root
  bool Trusted;
};

class WindowsRootUsageTest : public WindowsTrustTest, public testing::WithParamInterface<UsageCase> {};

// A root whose purposes the system has limited vouches for servers only when server
// authentication is among them; with none, it vouches for nothing.
TEST_P(WindowsRootUsageTest, RootLimitedToOtherPurposesIsNotTrusted) {
  std::vector<LPSTR> identifiers;
  for (const char* usage : GetParam().Usages) identifiers.push_back(const_cast<LPSTR>(usage));
  CERT_ENHKEY_USAGE usage{static_cast<DWORD>(identifiers.size()), identifiers.data()};
  Add(L"ROOT", FPlace.Dir + "/ca.pem", [&](PCCERT_CONTEXT root) { ASSERT_TRUE(CertSetEnhancedKeyUsage(root, &usage)); });
  EXPECT_EQ(KeyExchangeFailure(), GetParam().Trusted ? "" : Untrusted("unable to get local issuer certificate"));
}

INSTANTIATE_TEST_SUITE_P(
    Usages, WindowsRootUsageTest,
    testing::Values(UsageCase{"serverAuthentication", {szOID_PKIX_KP_CLIENT_AUTH, szOID_PKIX_KP_SERVER_AUTH}, true},
                    UsageCase{"codeSigningOnly", {szOID_PKIX_KP_CODE_SIGNING}, false},
                    UsageCase{"noPurpose", {}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A root the system distrusts from a date on is not trusted here at all.
TEST_F(WindowsTrustTest, RootDistrustedFromADateIsNotTrusted) {
  FILETIME from{};
  GetSystemTimeAsFileTime(&from);
  CRYPT_DATA_BLOB date{sizeof from, reinterpret_cast<BYTE*>(&from)};
  bool marked = false;
  Add(L"ROOT", FPlace.Dir + "/ca.pem", [&](PCCERT_CONTEXT root) {
    marked = CertSetCertificateContextProperty(root, CERT_DISALLOWED_FILETIME_PROP_ID, 0, &date);
  });
  if (!marked) GTEST_SKIP() << "this system keeps no distrust date on a root (error " << GetLastError() << ")";
  EXPECT_EQ(KeyExchangeFailure(), Untrusted("unable to get local issuer certificate"));
}

// The same, with a stand-in for the property call that says whether the system keeps
// a distrust date on the root, as Windows does for a root it retires: a root with one
// vouches for nothing, whatever its usage.
BOOL WINAPI DistrustDateKept(PCCERT_CONTEXT, DWORD property, void* data, DWORD* size) {
  if (property != CERT_DISALLOWED_FILETIME_PROP_ID) {
    SetLastError(static_cast<DWORD>(CRYPT_E_NOT_FOUND));
    return FALSE;
  }
  if (data != nullptr && *size >= sizeof(FILETIME)) GetSystemTimeAsFileTime(static_cast<FILETIME*>(data));
  *size = sizeof(FILETIME);
  return TRUE;
}

BOOL WINAPI NoDistrustDate(PCCERT_CONTEXT, DWORD, void*, DWORD*) {
  SetLastError(static_cast<DWORD>(CRYPT_E_NOT_FOUND));
  return FALSE;
}

TEST_F(WindowsTrustTest, RootWithADistrustDateVouchesForNothing) {
  const TNtsBytes der = CertificateDer(FPlace.Dir + "/ca.pem");
  const PCCERT_CONTEXT root =
      CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
  ASSERT_NE(root, nullptr);
  TCertificateStoreCalls calls;
  calls.Usage = CertGetEnhancedKeyUsage;
  for (const auto& [property, trusted] : {std::pair{&NoDistrustDate, true}, std::pair{&DistrustDateKept, false}}) {
    calls.Property = property;
    EXPECT_EQ(TrustedForServers(calls, root), trusted) << (trusted ? "no distrust date" : "a distrust date");
  }
  CertFreeCertificateContext(root);
}

// The folder OpenSSL was built with, and the one a build with the build machine's
// prefix held (on Windows a path on the current drive, which any user may create):
// CAs and a configuration planted there, and named by the variables that point
// OpenSSL at them, are never read. The configuration would end TLS at 1.2.
TEST_F(WindowsTrustTest, OpenSslsFoldersAreNeverRead) {
  const std::string compiled = OpenSSL_version(OPENSSL_DIR);  // OPENSSLDIR: "..."
  const std::size_t open = compiled.find('"');
  ASSERT_NE(open, std::string::npos) << compiled;
  std::vector<std::filesystem::path> folders{compiled.substr(open + 1, compiled.rfind('"') - open - 1)};
  for (const std::string& drive : {std::string("C:"), std::filesystem::current_path().root_name().string()})
    folders.emplace_back(drive + QUORVEL_UNIX_OPENSSL_DIR);
  const TNtsBytes ca = CertificateDer(FPlace.Dir + "/ca.pem");
  const unsigned char* encoded = ca.data();
  const std::unique_ptr<X509, decltype(&X509_free)> caCertificate(
      d2i_X509(nullptr, &encoded, static_cast<long>(ca.size())), X509_free);
  ASSERT_TRUE(caCertificate);
  char hashed[16];
  std::snprintf(hashed, sizeof hashed, "%08lx.0", X509_subject_name_hash(caCertificate.get()));
  for (const std::filesystem::path& folder : folders) {
    std::filesystem::path created = folder;
    while (!std::filesystem::exists(created.parent_path())) created = created.parent_path();
    if (std::filesystem::exists(created)) continue;
    std::filesystem::create_directories(folder / "certs");
    FUndo.push_back([created] { std::filesystem::remove_all(created); });
    std::filesystem::copy_file(FPlace.Dir + "/ca.pem", folder / "cert.pem");
    std::filesystem::copy_file(FPlace.Dir + "/ca.pem", folder / "certs" / hashed);
    std::ofstream(folder / "openssl.cnf") << "openssl_conf = planted\n[planted]\nssl_conf = ssl\n"
                                             "[ssl]\nsystem_default = tls12\n[tls12]\nMaxProtocol = TLSv1.2\n";
  }
  Set("SSL_CERT_FILE", (folders[0] / "cert.pem").string());
  Set("SSL_CERT_DIR", (folders[0] / "certs").string());
  Set("OPENSSL_CONF", (folders[0] / "openssl.cnf").string());
  {
    const ScopedTrust nothingElse("Z:/nonexistent/ca.pem");
    EXPECT_EQ(KeyExchangeFailure(), Untrusted("unable to get local issuer certificate"));
  }
  const ScopedTrust trust(FPlace.Dir + "/ca.pem");
  EXPECT_EQ(KeyExchangeFailure(), "");
}

}  // namespace
