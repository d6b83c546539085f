#include "tls/IdOpenSslAesSiv.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "sntp/IdException.h"

// S2V and the counter mode are written out over OpenSSL's CMAC and AES-CTR: OpenSSL
// 3.0's own AES-SIV can't seal an empty plaintext, which is what every NTS request
// seals.

namespace {

constexpr std::size_t Block = 16;
using TBlock = std::array<std::uint8_t, Block>;

struct TMacFree {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
  void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

[[noreturn]] void CipherFailed() { throw EIdNtsError("NTS: the cipher library failed (AES-SIV)"); }

// AES-CMAC with the first half of the key.
class TCmac {
public:
  explicit TCmac(const std::uint8_t* key) {
    static const std::unique_ptr<EVP_MAC, TMacFree> mac(EVP_MAC_fetch(nullptr, "CMAC", nullptr));
    if (!mac) CipherFailed();
    FContext.reset(EVP_MAC_CTX_new(mac.get()));
    char cipher[] = "AES-128-CBC";
    const OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, cipher, 0),
                                     OSSL_PARAM_construct_end()};
    if (!FContext || EVP_MAC_init(FContext.get(), key, Block, parameters) != 1) CipherFailed();
  }
  // CMAC of the concatenation of the parts.
  TBlock Of(std::initializer_list<std::span<const std::uint8_t>> parts) const {
    const std::unique_ptr<EVP_MAC_CTX, TMacFree> context(EVP_MAC_CTX_dup(FContext.get()));
    if (!context) CipherFailed();
    for (const auto part : parts)
      if (!part.empty() && EVP_MAC_update(context.get(), part.data(), part.size()) != 1) CipherFailed();
    TBlock tag{};
    std::size_t length = 0;
    if (EVP_MAC_final(context.get(), tag.data(), &length, tag.size()) != 1 || length != Block) CipherFailed();
    return tag;
  }

private:
  std::unique_ptr<EVP_MAC_CTX, TMacFree> FContext;
};

// Doubling in GF(2^128), as CMAC's subkeys are made.
TBlock Doubled(const TBlock& value) {
  TBlock result{};
  for (std::size_t i = 0; i < Block; ++i)
    result[i] = static_cast<std::uint8_t>(value[i] << 1 | (i + 1 < Block ? value[i + 1] >> 7 : 0));
  if (value[0] & 0x80) result[Block - 1] ^= 0x87;
  return result;
}

void XorInto(TBlock& into, const TBlock& value) {
  for (std::size_t i = 0; i < Block; ++i) into[i] ^= value[i];
}

// The synthetic IV of the headers and the plaintext.
TBlock S2V(const TAesSivKey& key, const TAesSivHeaders& headers, std::span<const std::uint8_t> plaintext) {
  const TCmac cmac(key.data());
  const TBlock zero{};
  TBlock d = cmac.Of({zero});
  for (const auto header : headers) {
    d = Doubled(d);
    XorInto(d, cmac.Of({header}));
  }
  if (plaintext.size() >= Block) {
    // The plaintext with d xored into its last block.
    TBlock last;
    std::copy(plaintext.end() - Block, plaintext.end(), last.begin());
    XorInto(last, d);
    return cmac.Of({plaintext.first(plaintext.size() - Block), last});
  }
  TBlock padded{};
  std::copy(plaintext.begin(), plaintext.end(), padded.begin());
  padded[plaintext.size()] = 0x80;
  XorInto(padded, Doubled(d));
  return cmac.Of({padded});
}

// AES-CTR with the second half of the key from the synthetic IV, two of its bits
// cleared; the same call encrypts and decrypts.
std::vector<std::uint8_t> Counter(const TAesSivKey& key, TBlock iv, std::span<const std::uint8_t> input) {
  iv[8] &= 0x7F;
  iv[12] &= 0x7F;
  std::vector<std::uint8_t> output(input.size());
  if (input.empty()) return output;
  const std::unique_ptr<EVP_CIPHER_CTX, TMacFree> context(EVP_CIPHER_CTX_new());
  int length = 0;
  int finalLength = 0;
  if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_128_ctr(), nullptr, key.data() + Block, iv.data()) != 1 ||
      EVP_EncryptUpdate(context.get(), output.data(), &length, input.data(), static_cast<int>(input.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), output.data() + length, &finalLength) != 1)
    CipherFailed();
  return output;
}

}  // namespace

std::vector<std::uint8_t> OpenSslAesSivSeal(const TAesSivKey& key, const TAesSivHeaders& headers,
                                            std::span<const std::uint8_t> plaintext) {
  const TBlock iv = S2V(key, headers, plaintext);
  std::vector<std::uint8_t> sealed(iv.begin(), iv.end());
  const std::vector<std::uint8_t> ciphertext = Counter(key, iv, plaintext);
  sealed.insert(sealed.end(), ciphertext.begin(), ciphertext.end());
  return sealed;
}

std::optional<std::vector<std::uint8_t>> OpenSslAesSivOpen(const TAesSivKey& key, const TAesSivHeaders& headers,
                                                           std::span<const std::uint8_t> sealed) {
  if (sealed.size() < AesSivTagSize) return std::nullopt;
  TBlock iv;
  std::copy(sealed.begin(), sealed.begin() + Block, iv.begin());
  std::vector<std::uint8_t> plaintext = Counter(key, iv, sealed.subspan(Block));
  const TBlock expected = S2V(key, headers, plaintext);
  if (CRYPTO_memcmp(expected.data(), iv.data(), Block) != 0) return std::nullopt;
  return plaintext;
}
