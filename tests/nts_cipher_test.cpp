#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <string>
#include <vector>

#include "sntp/tls/IdTlsLibrary.h"

namespace {

std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

TAesSivKey Key(const std::string& text) {
  TAesSivKey key{};
  const auto bytes = Hex(text);
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

struct VectorCase {
  const char* Name;
  const char* Key;
  std::vector<const char*> Headers;
  const char* Plaintext;
  const char* Sealed;
};

class AesSivVectorTest : public testing::TestWithParam<VectorCase> {};

// RFC 5297's vectors: the deterministic one (one associated-data item) and the
// nonce-based one (two items, the nonce last).
TEST_P(AesSivVectorTest, SealsAndOpensAsTheRfcSays) {
  const VectorCase& c = GetParam();
  std::vector<std::vector<std::uint8_t>> items;
  for (const char* header : c.Headers) items.push_back(Hex(header));
  const TAesSivHeaders headers(items.begin(), items.end());
  const TAesSivKey key = Key(c.Key);

  EXPECT_EQ(AesSivSeal(key, headers, Hex(c.Plaintext)), Hex(c.Sealed));
  EXPECT_EQ(AesSivOpen(key, headers, Hex(c.Sealed)), Hex(c.Plaintext));
}

INSTANTIATE_TEST_SUITE_P(
    Rfc5297, AesSivVectorTest,
    testing::Values(
        VectorCase{"deterministic",
                   "fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
                   {"101112131415161718191a1b1c1d1e1f2021222324252627"},
                   "112233445566778899aabbccddee",
                   "85632d07c6e8f37f950acd320a2ecc9340c02b9690c4dc04daef7f6afe5c"},
        VectorCase{"nonceBased",
                   "7f7e7d7c7b7a79787776757473727170404142434445464748494a4b4c4d4e4f",
                   {"00112233445566778899aabbccddeeffdeaddadadeaddadaffeeddccbbaa99887766554433221100",
                    "102030405060708090a0", "09f911029d74e35bd84156c5635688c0"},
                   "7468697320697320736f6d6520706c61696e7465787420746f20656e6372797074207573696e67205349562d414553",
                   "7bdb6e3b432667eb06f4d14bff2fbd0fcb900f2fddbe404326601965c889bf17dba77ceb094fa663b7a3f748ba8af829"
                   "ea64ad544a272e9c485b62a3fd5c0d"}),
    [](const auto& info) { return std::string(info.param.Name); });

// OpenSSL's own AES-SIV as a second opinion, at the lengths around a block: it agrees
// wherever it can seal at all (not an empty plaintext).
TEST(AesSivTest, AgreesWithTheLibrarysOwnAesSiv) {
  const TAesSivKey key = Key("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  const std::vector<std::uint8_t> associated = Hex("48656c6c6f2c204e545321");
  const std::vector<std::uint8_t> nonce = Hex("0f0e0d0c0b0a09080706050403020100");
  EVP_CIPHER* const siv = EVP_CIPHER_fetch(nullptr, "AES-128-SIV", nullptr);
  ASSERT_NE(siv, nullptr);
  for (const std::size_t length : {1u, 15u, 16u, 17u, 32u, 100u}) {
    SCOPED_TRACE(length);
    std::vector<std::uint8_t> plaintext(length);
    for (std::size_t i = 0; i < length; ++i) plaintext[i] = static_cast<std::uint8_t>(i * 7 + 1);
    EVP_CIPHER_CTX* const context = EVP_CIPHER_CTX_new();
    std::vector<std::uint8_t> ciphertext(length);
    int out = 0;
    ASSERT_EQ(EVP_EncryptInit_ex2(context, siv, key.data(), nullptr, nullptr), 1);
    ASSERT_EQ(EVP_EncryptUpdate(context, nullptr, &out, associated.data(), static_cast<int>(associated.size())), 1);
    ASSERT_EQ(EVP_EncryptUpdate(context, nullptr, &out, nonce.data(), static_cast<int>(nonce.size())), 1);
    ASSERT_EQ(EVP_EncryptUpdate(context, ciphertext.data(), &out, plaintext.data(), static_cast<int>(length)), 1);
    ASSERT_EQ(EVP_EncryptFinal_ex(context, nullptr, &out), 1);
    std::vector<std::uint8_t> expected(AesSivTagSize);
    ASSERT_EQ(EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_GET_TAG, AesSivTagSize, expected.data()), 1);
    EVP_CIPHER_CTX_free(context);
    expected.insert(expected.end(), ciphertext.begin(), ciphertext.end());

    EXPECT_EQ(AesSivSeal(key, {associated, nonce}, plaintext), expected);
  }
  EVP_CIPHER_free(siv);
}

// What an NTS request seals (an empty plaintext) opens again; a changed header or key,
// or a message shorter than a tag, doesn't.
TEST(AesSivTest, EmptyPlaintextSealsAndOnlyTheExactMessageOpens) {
  const TAesSivKey key = Key("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  const std::vector<std::uint8_t> associated = Hex("23000000");
  const std::vector<std::uint8_t> nonce(16, 0x42);
  const std::vector<std::uint8_t> sealed = AesSivSeal(key, {associated, nonce}, {});
  ASSERT_EQ(sealed.size(), AesSivTagSize);
  EXPECT_EQ(AesSivOpen(key, {associated, nonce}, sealed), std::vector<std::uint8_t>{});

  EXPECT_FALSE(AesSivOpen(key, {Hex("23000001"), nonce}, sealed));
  EXPECT_FALSE(AesSivOpen(key, {associated}, sealed));
  // The tag of an empty plaintext is the first half's (the MAC key's) alone.
  TAesSivKey otherKey = key;
  otherKey[0] ^= 0x80;
  EXPECT_FALSE(AesSivOpen(otherKey, {associated, nonce}, sealed));
  EXPECT_FALSE(AesSivOpen(key, {associated, nonce}, std::span(sealed).first(15)));
}

// Every bit of the tag counts, the high ones too (two of them don't reach the counter),
// with an empty plaintext, as a request seals, and with cookies, as a reply does.
TEST(AesSivTest, TagChangedInAnyByteDoesNotOpen) {
  const TAesSivKey key = Key("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  const std::vector<std::uint8_t> associated = Hex("24010203");
  const std::vector<std::uint8_t> nonce(16, 0x42);
  for (const std::size_t length : {0u, 208u}) {
    const std::vector<std::uint8_t> plaintext(length, 0x5C);
    const std::vector<std::uint8_t> sealed = AesSivSeal(key, {associated, nonce}, plaintext);
    ASSERT_EQ(AesSivOpen(key, {associated, nonce}, sealed), plaintext);
    for (std::size_t at = 0; at < AesSivTagSize; ++at)
      for (const std::uint8_t bit : {0x01, 0x80}) {
        std::vector<std::uint8_t> changed = sealed;
        changed[at] ^= bit;
        EXPECT_FALSE(AesSivOpen(key, {associated, nonce}, changed)) << length << " bytes, tag byte " << at;
      }
  }
}

}  // namespace
