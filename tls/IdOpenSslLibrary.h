#pragma once
// The TLS library over OpenSSL, which the module's entry gives to the program. For the
// module alone.

#include "sntp/tls/IdTlsLibrary.h"

const TTlsLibrary& OpenSslLibrary();
