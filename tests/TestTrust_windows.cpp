#include "NtsTestSupport.h"

#include <windows.h>
#include <wincrypt.h>

#include "sntp/tls/IdTlsLibrary.h"

namespace {

// Every CA of the tests' is named so.
constexpr wchar_t TestCaName[] = L"Quorvel ";

// The CA the tests trust now, if any.
std::optional<std::string> trusted;

// The tests' CAs alone in the machine's root store, as an administrator trusts a CA; none
// when the file can't be read. The store's registry part is changed directly: Wine
// deletes nothing through the system store, which gathers several parts.
void TrustOnly(const std::optional<std::string>& caFile) {
  const HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
  if (root != nullptr) {
    for (PCCERT_CONTEXT found; (found = CertFindCertificateInStore(root, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_STR_W,
                                                                    TestCaName, nullptr)) != nullptr;)
      CertDeleteCertificateFromStore(found);
    if (caFile)
      for (const TNtsBytes& der : CertificatesDer(*caFile))
        CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                         CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    CertCloseStore(root, 0);
  }
  trusted = caFile;
  TlsLibrary().ReloadTrustStore();
}

}  // namespace

ScopedTrust::ScopedTrust(const std::string& caFile) : FPrevious(trusted) { TrustOnly(caFile); }

ScopedTrust::~ScopedTrust() { TrustOnly(FPrevious); }
