#pragma once
// The certificates a TLS client trusts: the system's, one implementation file per
// platform. For the TLS library over OpenSSL alone.
//
// Linux: the system's CA bundle and folder, where Debian's OpenSSL looks by default.
// OpenSSL reads SSL_CERT_FILE and SSL_CERT_DIR instead only in a process that is not
// in secure mode; the installed program holds a file capability, which puts it in
// secure mode (AT_SECURE), so it trusts the system's certificates alone whatever its
// user sets. A build run from its folder, as the tests run, heeds the variables.
//
// Windows: the root store alone, less what the system distrusts (the Disallowed
// store, and roots whose use it has limited to purposes other than server
// authentication or stopped from a date on). OpenSSL's default paths, and the
// variables that change them, are never read there: they name folders a user without
// administrator rights may create.

#include <openssl/ssl.h>

// Readies OpenSSL before its first use, with the configuration each system trusts: on
// Linux the system's (/etc/ssl/openssl.cnf, which only root may write; OPENSSL_CONF
// may name another, outside secure mode only); on Windows none at all, since every
// place OpenSSL would look for one there, its folder and its variable, is one a user
// without administrator rights may write.
void InitialiseOpenSsl();

// Loads the trust anchors into the context; false when none could be loaded.
bool LoadSystemTrustStore(SSL_CTX* context);
