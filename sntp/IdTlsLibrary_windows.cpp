#include "sntp/IdTlsLibrary.h"

// Statically linked: OpenSSL initialises itself at its first call.
const TTlsLibrary& TlsLibrary() { return OpenSslLibrary(); }
