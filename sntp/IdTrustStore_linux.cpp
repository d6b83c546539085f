#include "sntp/IdTrustStore.h"

// The system CA bundle, where Debian's OpenSSL looks by default.
bool LoadSystemTrustStore(SSL_CTX* context) { return SSL_CTX_set_default_verify_paths(context) == 1; }
