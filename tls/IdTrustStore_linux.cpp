#include "tls/IdTrustStore.h"

void InitialiseOpenSsl() { OPENSSL_init_ssl(OPENSSL_INIT_LOAD_CONFIG, nullptr); }

// The system CA bundle, where Debian's OpenSSL looks by default.
bool LoadSystemTrustStore(SSL_CTX* context) { return SSL_CTX_set_default_verify_paths(context) == 1; }
