// The entry of the TLS module that the program loads at the first NTS use: the
// function TlsModuleEntry names.

#include "tls/IdOpenSslLibrary.h"

#if defined(_WIN32)
#define QUORVEL_EXPORT __declspec(dllexport)
#else
#define QUORVEL_EXPORT __attribute__((visibility("default")))
#endif

extern "C" QUORVEL_EXPORT const TTlsLibrary* QuorvelTlsLibrary() { return &OpenSslLibrary(); }
