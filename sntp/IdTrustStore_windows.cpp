#include "sntp/IdTrustStore.h"

#include <windows.h>
#include <wincrypt.h>

#include <openssl/x509.h>

// A static OpenSSL finds no anchors in its default paths on Windows: the Windows root
// store is copied in, beside whatever the environment names.
bool LoadSystemTrustStore(SSL_CTX* context) {
  bool loaded = SSL_CTX_set_default_verify_paths(context) == 1;
  X509_STORE* const store = SSL_CTX_get_cert_store(context);
  const HCERTSTORE root = CertOpenSystemStoreW(0, L"ROOT");
  if (root == nullptr) return loaded;
  for (PCCERT_CONTEXT certificate = CertEnumCertificatesInStore(root, nullptr); certificate != nullptr;
       certificate = CertEnumCertificatesInStore(root, certificate)) {
    const unsigned char* encoded = certificate->pbCertEncoded;
    X509* const anchor = d2i_X509(nullptr, &encoded, static_cast<long>(certificate->cbCertEncoded));
    if (anchor == nullptr) continue;
    if (X509_STORE_add_cert(store, anchor) == 1) loaded = true;
    X509_free(anchor);
  }
  CertCloseStore(root, 0);
  return loaded;
}
