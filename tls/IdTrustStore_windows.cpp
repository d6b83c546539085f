/*
 * Builds the trust anchors of a TLS context from the Windows root store and refuses what Windows
 * distrusts. LoadSystemTrustStore first gathers SHA-256 digests of the Disallowed certificates,
 * then adds each root that is not among them and passes TrustedForServers. The digests then go to
 * the context's X509 store, where RefuseDisallowed looks them up during each chain verification.
 * Disallowed certificates are thus caught twice: as roots while loading, and as other members of a
 * chain while verifying.
 */
#include "tls/IdTrustStore.h"

#include <windows.h>
#include <wincrypt.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "tls/IdRootUse_windows.h"

namespace {

template <class Function>
void Find(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The lookup runs once, so a failure lasts for the life of the process. The DLL is not unloaded,
// which keeps the pointers valid. One missing function makes the whole table unusable, so callers
// need test only for null.
const TCertificateStoreCalls* CertificateStoreCalls() {
  static const TCertificateStoreCalls calls = [] {
    TCertificateStoreCalls found;
    if (const HMODULE crypt32 = LoadLibraryExW(L"crypt32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
      Find(crypt32, "CertOpenStore", found.Open);
      Find(crypt32, "CertEnumCertificatesInStore", found.Next);
      Find(crypt32, "CertCloseStore", found.Close);
      Find(crypt32, "CertGetEnhancedKeyUsage", found.Usage);
      Find(crypt32, "CertGetCertificateContextProperty", found.Property);
    }
    return found;
  }();
  const bool complete = calls.Open != nullptr && calls.Next != nullptr && calls.Close != nullptr &&
                        calls.Usage != nullptr && calls.Property != nullptr;
  return complete ? &calls : nullptr;
}

using TDigest = std::array<unsigned char, 32>;
using TDigests = std::set<TDigest>;

struct TX509Free {
  void operator()(X509* certificate) const { X509_free(certificate); }
};

// Null when OpenSSL cannot parse the certificate. d2i_X509 moves the pointer it is given, hence
// the local copy.
std::unique_ptr<X509, TX509Free> Decoded(PCCERT_CONTEXT certificate) {
  const unsigned char* encoded = certificate->pbCertEncoded;
  return std::unique_ptr<X509, TX509Free>(d2i_X509(nullptr, &encoded, static_cast<long>(certificate->cbCertEncoded)));
}

TDigest Digest(X509* certificate) {
  TDigest digest{};
  unsigned int length = 0;
  X509_digest(certificate, EVP_sha256(), digest.data(), &length);
  return digest;
}

// Calls `take` with each certificate of a system store (both the account's and the
// machine's, as Windows itself reads them), decoded.
template <class Take>
void EachCertificate(const TCertificateStoreCalls& calls, const wchar_t* name, DWORD location, const Take& take) {
  const HCERTSTORE store = calls.Open(CERT_STORE_PROV_SYSTEM_W, 0, 0, location | CERT_STORE_READONLY_FLAG, name);
  if (store == nullptr) return;
  // Each Next call frees the context passed to it, so `take` must neither free the certificate nor
  // keep it after returning.
  for (PCCERT_CONTEXT certificate = calls.Next(store, nullptr); certificate != nullptr;
       certificate = calls.Next(store, certificate))
    take(certificate);
  calls.Close(store, 0);
}

// The Disallowed store's certificates, kept with the X509 store they apply to.
int DisallowedIndex() {
  // Registered once per process, for all X509 stores. The callback deletes the digests when their
  // store is freed.
  static const int index = X509_STORE_get_ex_new_index(
      0, nullptr, nullptr, nullptr,
      [](void*, void* digests, CRYPTO_EX_DATA*, int, long, void*) { delete static_cast<TDigests*>(digests); });
  return index;
}

// A chain with any certificate of the Disallowed store in it fails.
int RefuseDisallowed(int ok, X509_STORE_CTX* chain) {
  const auto disallowed =
      static_cast<const TDigests*>(X509_STORE_get_ex_data(X509_STORE_CTX_get0_store(chain), DisallowedIndex()));
  X509* const certificate = X509_STORE_CTX_get_current_cert(chain);
  // Only a certificate that passed so far is checked; an earlier failure is returned as it is, so
  // this callback never turns a refusal into an acceptance.
  if (ok && disallowed != nullptr && certificate != nullptr && disallowed->count(Digest(certificate)) != 0) {
    X509_STORE_CTX_set_error(chain, X509_V_ERR_CERT_REJECTED);
    return 0;
  }
  return ok;
}

}  // namespace

bool TrustedForServers(const TCertificateStoreCalls& calls, PCCERT_CONTEXT root) {
  DWORD size = 0;
  // The property's mere presence refuses the root, even if its date is still to come.
  if (calls.Property(root, CERT_DISALLOWED_FILETIME_PROP_ID, nullptr, &size)) return false;
  SetLastError(0);
  // This call asks only for the size. Failure with CRYPT_E_NOT_FOUND means no usage was set, so
  // the root serves every purpose; another error refuses it. Clearing the last error beforehand
  // keeps an old code from deciding.
  if (!calls.Usage(root, CERT_FIND_PROP_ONLY_ENHKEY_USAGE_FLAG, nullptr, &size))
    return GetLastError() == static_cast<DWORD>(CRYPT_E_NOT_FOUND);
  std::vector<BYTE> buffer(size);
  const auto usage = reinterpret_cast<CERT_ENHKEY_USAGE*>(buffer.data());
  SetLastError(0);
  if (!calls.Usage(root, CERT_FIND_PROP_ONLY_ENHKEY_USAGE_FLAG, usage, &size)) return false;
  // An empty list has two meanings, told apart by the last error: CRYPT_E_NOT_FOUND for every use,
  // otherwise none.
  if (usage->cUsageIdentifier == 0) return GetLastError() == static_cast<DWORD>(CRYPT_E_NOT_FOUND);
  for (DWORD i = 0; i < usage->cUsageIdentifier; ++i)
    if (std::strcmp(usage->rgpszUsageIdentifier[i], szOID_PKIX_KP_SERVER_AUTH) == 0) return true;
  return false;
}

// Without it, OpenSSL 3 reads its configuration at its first use whatever it was built
// with (no-autoload-config spares only the TLS library's own start).
void InitialiseOpenSsl() { OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr); }

bool LoadSystemTrustStore(SSL_CTX* context) {
  const TCertificateStoreCalls* const calls = CertificateStoreCalls();
  if (calls == nullptr) return false;
  auto disallowed = std::make_unique<TDigests>();
  for (const DWORD location : {CERT_SYSTEM_STORE_CURRENT_USER, CERT_SYSTEM_STORE_LOCAL_MACHINE})
    EachCertificate(*calls, L"Disallowed", location, [&](PCCERT_CONTEXT certificate) {
      if (const auto decoded = Decoded(certificate)) disallowed->insert(Digest(decoded.get()));
    });
  X509_STORE* const store = SSL_CTX_get_cert_store(context);
  bool loaded = false;
  for (const DWORD location : {CERT_SYSTEM_STORE_CURRENT_USER, CERT_SYSTEM_STORE_LOCAL_MACHINE})
    EachCertificate(*calls, L"ROOT", location, [&](PCCERT_CONTEXT certificate) {
      // The X509 store takes its own reference when adding, so this one is freed on return.
      const auto anchor = Decoded(certificate);
      if (!anchor || disallowed->count(Digest(anchor.get())) != 0 || !TrustedForServers(*calls, certificate)) return;
      // The same root in both places is one anchor.
      if (X509_STORE_add_cert(store, anchor.get()) == 1) loaded = true;
      ERR_clear_error();
    });
  // The store owns the digests only once this succeeds; until then the unique_ptr frees them, so
  // release must come after.
  if (X509_STORE_set_ex_data(store, DisallowedIndex(), disallowed.get()) != 1) return false;
  disallowed.release();
  X509_STORE_set_verify_cb(store, RefuseDisallowed);
  return loaded;
}
