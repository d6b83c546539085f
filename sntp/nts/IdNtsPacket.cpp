#include "sntp/nts/IdNtsPacket.h"

#include <algorithm>
#include <optional>

#include "sntp/IdBigEndian.h"
#include "sntp/tls/IdTlsLibrary.h"

namespace {

enum TFieldType : std::uint16_t {
  UniqueIdentifier = 0x0104,
  Cookie = 0x0204,
  CookiePlaceholder = 0x0304,
  Authenticator = 0x0404,
};

constexpr std::size_t HeaderSize = 48;
constexpr std::size_t FieldHeader = 4;
constexpr std::size_t MinFieldSize = 16;
constexpr std::uint8_t ServerMode = 4;
constexpr std::uint32_t NakCode = 0x4E54534E;  // "NTSN"

std::size_t Padded(std::size_t length) { return (length + 3) / 4 * 4; }

// A field with `value` (or as many zeros, without it) padded to 4.
void PutField(std::vector<std::uint8_t>& out, std::uint16_t type, std::span<const std::uint8_t> value, bool zeros) {
  PutBE16(out, type);
  PutBE16(out, FieldHeader + Padded(value.size()));
  if (zeros)
    out.insert(out.end(), value.size(), 0);
  else
    out.insert(out.end(), value.begin(), value.end());
  out.insert(out.end(), Padded(value.size()) - value.size(), 0);
}

struct TField {
  std::uint16_t Type;
  std::size_t Start;  // of its header, in the packet
  std::span<const std::uint8_t> Value;
};

// The extension fields from `data`, each at least `minSize` bytes long, or nothing when
// they don't tile it exactly.
std::optional<std::vector<TField>> Fields(std::span<const std::uint8_t> data, std::size_t offset,
                                          std::size_t minSize = MinFieldSize) {
  std::vector<TField> fields;
  std::size_t at = offset;
  while (at < data.size()) {
    if (data.size() - at < FieldHeader) return std::nullopt;
    const std::size_t length = GetBE16(&data[at + 2]);
    if (length < minSize || length % 4 != 0 || length > data.size() - at) return std::nullopt;
    fields.push_back({GetBE16(&data[at]), at, data.subspan(at + FieldHeader, length - FieldHeader)});
    at += length;
  }
  return fields;
}

bool Echoes(const TField& field, std::span<const std::uint8_t> uniqueId) {
  return field.Type == UniqueIdentifier &&
         std::equal(field.Value.begin(), field.Value.end(), uniqueId.begin(), uniqueId.end());
}

// The plaintext of the authenticator at the end of the packet, or nothing when it
// doesn't open.
std::optional<std::vector<std::uint8_t>> OpenAuthenticator(std::span<const std::uint8_t> packet, const TField& field,
                                                           const TAesSivKey& key) {
  const std::span<const std::uint8_t> value = field.Value;
  if (value.size() < 4) return std::nullopt;
  const std::size_t nonceLength = GetBE16(&value[0]);
  const std::size_t sealedLength = GetBE16(&value[2]);
  // A zero-length nonce is refused before any cipher sees it.
  if (nonceLength == 0 || sealedLength < AesSivTagSize) return std::nullopt;
  if (4 + Padded(nonceLength) + Padded(sealedLength) > value.size()) return std::nullopt;
  const std::span<const std::uint8_t> nonce = value.subspan(4, nonceLength);
  const std::span<const std::uint8_t> sealed = value.subspan(4 + Padded(nonceLength), sealedLength);
  return AesSivOpen(key, {packet.first(field.Start), nonce}, sealed);
}

}  // namespace

std::vector<std::uint8_t> NtsRequest(std::span<const std::uint8_t> header, std::span<const std::uint8_t> uniqueId,
                                     std::span<const std::uint8_t> cookie, std::size_t placeholders,
                                     std::span<const std::uint8_t> nonce, const TAesSivKey& clientToServer) {
  std::vector<std::uint8_t> packet(header.begin(), header.end());
  PutField(packet, UniqueIdentifier, uniqueId, false);
  PutField(packet, Cookie, cookie, false);
  for (std::size_t i = 0; i < placeholders; ++i) PutField(packet, CookiePlaceholder, cookie, true);
  const std::vector<std::uint8_t> sealed = AesSivSeal(clientToServer, {packet, nonce}, {});
  std::vector<std::uint8_t> value;
  PutBE16(value, nonce.size());
  PutBE16(value, sealed.size());
  value.insert(value.end(), nonce.begin(), nonce.end());
  value.insert(value.end(), Padded(nonce.size()) - nonce.size(), 0);
  value.insert(value.end(), sealed.begin(), sealed.end());
  PutField(packet, Authenticator, value, false);
  return packet;
}

TNtsReply CheckNtsReply(std::span<const std::uint8_t> datagram, std::span<const std::uint8_t> uniqueId,
                        const TAesSivKey& serverToClient) {
  if (datagram.size() < HeaderSize || (datagram[0] & 0x07) != ServerMode) return {};
  const auto fields = Fields(datagram, HeaderSize);
  if (!fields) return {};
  const auto authenticator =
      std::find_if(fields->begin(), fields->end(), [](const TField& f) { return f.Type == Authenticator; });
  const bool echoed = std::any_of(fields->begin(), authenticator, [&](const TField& f) { return Echoes(f, uniqueId); });
  if (!echoed) return {};
  if (authenticator == fields->end()) {
    const bool nak = datagram[1] == 0 && GetBE32(&datagram[12]) == NakCode;
    return {nak ? TNtsReplyVerdict::Nak : TNtsReplyVerdict::Drop, {}};
  }
  // Nothing may follow the authenticator: it would go unauthenticated.
  if (authenticator + 1 != fields->end()) return {};
  const auto plaintext = OpenAuthenticator(datagram, *authenticator, serverToClient);
  if (!plaintext) return {};
  // What the server sealed is authentic whatever its shape: a field too short to be a
  // cookie is passed over, not a reason to drop the reply.
  const auto sealedFields = Fields(*plaintext, 0, FieldHeader);
  if (!sealedFields) return {};
  TNtsReply reply{TNtsReplyVerdict::Authentic, {}};
  for (const TField& field : *sealedFields)
    if (field.Type == Cookie && field.Value.size() + FieldHeader >= MinFieldSize)
      reply.Cookies.emplace_back(field.Value.begin(), field.Value.end());
  return reply;
}
