#pragma once
// Whether Windows lets a root of its store vouch for servers, read through the
// certificate store's calls.

#include <windows.h>
#include <wincrypt.h>

// The certificate store calls, from crypt32.dll loaded at the first NTS use rather than
// at every start (it costs the start-up ~20 ms), and from the system folder only.
struct TCertificateStoreCalls {
  decltype(&CertOpenStore) Open = nullptr;
  decltype(&CertEnumCertificatesInStore) Next = nullptr;
  decltype(&CertCloseStore) Close = nullptr;
  decltype(&CertGetEnhancedKeyUsage) Usage = nullptr;
  decltype(&CertGetCertificateContextProperty) Property = nullptr;
};

// The usage Windows has set on the root, where it has set one, names server
// authentication (none named: no use at all), and it is not distrusted from a date on.
// A root distrusted from a date is not trusted at all.
bool TrustedForServers(const TCertificateStoreCalls& calls, PCCERT_CONTEXT root);
