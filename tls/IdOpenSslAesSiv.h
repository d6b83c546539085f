#pragma once
// AES-SIV (IdAesSiv.h) made of OpenSSL's CMAC and AES-CTR. For the TLS library over
// OpenSSL alone; the program reaches the cipher through IdTlsLibrary.h.

#include <optional>

#include "sntp/tls/IdAesSiv.h"

std::vector<std::uint8_t> OpenSslAesSivSeal(const TAesSivKey& key, const TAesSivHeaders& headers,
                                            std::span<const std::uint8_t> plaintext);
std::optional<std::vector<std::uint8_t>> OpenSslAesSivOpen(const TAesSivKey& key, const TAesSivHeaders& headers,
                                                           std::span<const std::uint8_t> sealed);
