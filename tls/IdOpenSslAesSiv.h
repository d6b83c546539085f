#pragma once
// AES-SIV (IdAesSiv.h) made of OpenSSL's CMAC and AES-CTR.

#include "sntp/nts/IdAesSiv.h"

std::vector<std::uint8_t> OpenSslAesSivSeal(const TAesSivKey& key, const TAesSivHeaders& headers,
                                            std::span<const std::uint8_t> plaintext);
std::optional<std::vector<std::uint8_t>> OpenSslAesSivOpen(const TAesSivKey& key, const TAesSivHeaders& headers,
                                                           std::span<const std::uint8_t> sealed);
