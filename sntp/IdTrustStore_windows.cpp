#include "sntp/IdTrustStore.h"

#include <windows.h>
#include <wincrypt.h>

#include <openssl/x509.h>

namespace {

// The certificate store calls, from crypt32.dll loaded at the first NTS use rather than
// at every start (it costs the start-up ~20 ms), and from the system folder only.
struct TCertificateStoreCalls {
  decltype(&CertOpenSystemStoreW) Open = nullptr;
  decltype(&CertEnumCertificatesInStore) Next = nullptr;
  decltype(&CertCloseStore) Close = nullptr;
};

template <class Function>
void Find(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const TCertificateStoreCalls* CertificateStoreCalls() {
  static const TCertificateStoreCalls calls = [] {
    TCertificateStoreCalls found;
    if (const HMODULE crypt32 = LoadLibraryExW(L"crypt32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
      Find(crypt32, "CertOpenSystemStoreW", found.Open);
      Find(crypt32, "CertEnumCertificatesInStore", found.Next);
      Find(crypt32, "CertCloseStore", found.Close);
    }
    return found;
  }();
  return calls.Open != nullptr && calls.Next != nullptr && calls.Close != nullptr ? &calls : nullptr;
}

}  // namespace

// A static OpenSSL finds no anchors in its default paths on Windows: the Windows root
// store is copied in, beside whatever the environment names.
bool LoadSystemTrustStore(SSL_CTX* context) {
  bool loaded = SSL_CTX_set_default_verify_paths(context) == 1;
  const TCertificateStoreCalls* const calls = CertificateStoreCalls();
  if (calls == nullptr) return loaded;
  X509_STORE* const store = SSL_CTX_get_cert_store(context);
  const HCERTSTORE root = calls->Open(0, L"ROOT");
  if (root == nullptr) return loaded;
  for (PCCERT_CONTEXT certificate = calls->Next(root, nullptr); certificate != nullptr;
       certificate = calls->Next(root, certificate)) {
    const unsigned char* encoded = certificate->pbCertEncoded;
    X509* const anchor = d2i_X509(nullptr, &encoded, static_cast<long>(certificate->cbCertEncoded));
    if (anchor == nullptr) continue;
    if (X509_STORE_add_cert(store, anchor) == 1) loaded = true;
    X509_free(anchor);
  }
  calls->Close(root, 0);
  return loaded;
}
