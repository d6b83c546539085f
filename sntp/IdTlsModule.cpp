// The entry of the TLS module that Linux loads at the first NTS use.

#include "sntp/IdTlsLibrary.h"

extern "C" __attribute__((visibility("default"))) const TTlsLibrary* QuorvelTlsLibrary() {
  return &OpenSslLibrary();
}
