#pragma once
// The certificates a TLS client trusts: the system's, one implementation file per
// platform. The TLS library's standard environment variables (SSL_CERT_FILE,
// SSL_CERT_DIR) are heeded on both.

#include <openssl/ssl.h>

// Loads the trust anchors into the context; false when none could be loaded.
bool LoadSystemTrustStore(SSL_CTX* context);
