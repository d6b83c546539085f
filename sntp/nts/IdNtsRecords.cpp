#include "sntp/nts/IdNtsRecords.h"

#include <algorithm>

#include "sntp/IdBigEndian.h"
#include "sntp/IdException.h"

namespace {

enum TRecordType : std::uint16_t {
  EndOfMessage = 0,
  NextProtocol = 1,
  Error = 2,
  Warning = 3,
  AeadAlgorithm = 4,
  NewCookie = 5,
  Server = 6,
  Port = 7,
};

constexpr std::uint16_t Critical = 0x8000;
constexpr std::size_t RecordHeader = 4;
constexpr std::size_t MaxServerName = 255;

void PutRecord(std::vector<std::uint8_t>& out, std::uint16_t type, std::initializer_list<std::uint16_t> values) {
  PutBE16(out, type);
  PutBE16(out, 2 * values.size());
  for (const std::uint16_t value : values) PutBE16(out, value);
}

// The caller says which exchange failed.
[[noreturn]] void Refuse(const std::string& why) { throw EIdNtsError(why); }

std::string ErrorText(std::uint16_t code) {
  switch (code) {
    case 0: return "the server refused it (error 0: a record it must understand was not recognised)";
    case 1: return "the server refused it (error 1: bad request)";
    case 2: return "the server refused it (error 2: internal server error)";
    default: return "the server refused it (error " + std::to_string(code) + ")";
  }
}

// A host name or an address in text, as a Server record gives it.
bool PlainHostText(std::span<const std::uint8_t> body) {
  if (body.empty() || body.size() > MaxServerName) return false;
  for (const std::uint8_t c : body) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                         c == '-' || c == ':' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

std::vector<std::uint16_t> Words(std::span<const std::uint8_t> body, const char* record) {
  if (body.size() % 2 != 0) Refuse(std::string("malformed ") + record + " record");
  std::vector<std::uint16_t> words;
  for (std::size_t i = 0; i < body.size(); i += 2) words.push_back(GetBE16(&body[i]));
  return words;
}

}  // namespace

void TNtsAnswerReader::TakeRecord(std::uint16_t head, std::span<const std::uint8_t> body) {
  const bool critical = (head & Critical) != 0;
  const std::uint16_t type = head & ~Critical;
  switch (type) {
    case NextProtocol:
      if (!critical || FProtocols) Refuse("malformed protocol record");
      FProtocols = Words(body, "protocol");
      return;
    case Error:
      if (!critical || body.size() != 2) Refuse("malformed error record");
      Refuse(ErrorText(GetBE16(body.data())));
    case Warning:
      if (!critical || body.size() != 2) Refuse("malformed warning record");
      FAnswer.Warnings.push_back(GetBE16(body.data()));
      return;
    case AeadAlgorithm:
      if (FAeads) Refuse("malformed AEAD record");
      FAeads = Words(body, "AEAD");
      return;
    case NewCookie:
      if (body.empty() || body.size() > NtsMaxCookieSize) Refuse("malformed cookie record");
      // A supply holds 8; the rest would only be thrown away later.
      if (FAnswer.Cookies.size() < NtsMaxCookies) FAnswer.Cookies.emplace_back(body.begin(), body.end());
      return;
    case Server:
      if (FAnswer.Server || !PlainHostText(body)) Refuse("malformed server record");
      FAnswer.Server = std::string(body.begin(), body.end());
      return;
    case Port:
      if (FAnswer.Port || body.size() != 2) Refuse("malformed port record");
      FAnswer.Port = GetBE16(body.data());
      return;
    default:
      if (critical) Refuse("the server sent a record this program doesn't know (type " + std::to_string(type) + ")");
  }
}

void TNtsAnswerReader::CheckComplete() const {
  if (!FProtocols) Refuse("the server named no protocol");
  if (FProtocols->size() != 1 || FProtocols->front() != NtsProtocolNTPv4)
    Refuse("the server doesn't offer NTPv4 with NTS");
  if (!FAeads || FAeads->size() != 1 || FAeads->front() != NtsAeadAesSivCmac256)
    Refuse("no common AEAD algorithm (AEAD_AES_SIV_CMAC_256)");
  if (FAnswer.Cookies.empty()) Refuse("the server gave no cookie");
  if (FAnswer.Port && *FAnswer.Port == 0) Refuse("malformed port record");
}

std::vector<std::uint8_t> NtsKeyExchangeRequest() {
  std::vector<std::uint8_t> request;
  PutRecord(request, Critical | NextProtocol, {NtsProtocolNTPv4});
  PutRecord(request, Critical | AeadAlgorithm, {NtsAeadAesSivCmac256});
  PutRecord(request, Critical | EndOfMessage, {});
  return request;
}

TNtsAnswerState TNtsAnswerReader::Read(std::span<const std::uint8_t> data) {
  if (data.empty()) return FComplete ? TNtsAnswerState::Complete : TNtsAnswerState::Incomplete;
  if (FComplete) Refuse("the server sent more after the end of its message");
  FLength += data.size();
  if (FLength > NtsMaxAnswer) Refuse("the server's answer is too long");
  while (!data.empty()) {
    // The record's header, then its body, into FRecord; a whole record is taken at once.
    const std::size_t wanted = FRecord.size() < RecordHeader ? RecordHeader : RecordHeader + GetBE16(&FRecord[2]);
    const std::size_t taken = std::min(wanted - FRecord.size(), data.size());
    FRecord.insert(FRecord.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(taken));
    data = data.subspan(taken);
    if (FRecord.size() < RecordHeader || FRecord.size() < RecordHeader + GetBE16(&FRecord[2])) continue;
    const std::uint16_t head = GetBE16(FRecord.data());
    const std::span<const std::uint8_t> body = std::span(FRecord).subspan(RecordHeader);
    if ((head & ~Critical) == EndOfMessage) {
      if ((head & Critical) == 0 || !body.empty()) Refuse("malformed end-of-message record");
      if (!data.empty()) Refuse("the server sent more after the end of its message");
      CheckComplete();
      FComplete = true;
      return TNtsAnswerState::Complete;
    }
    TakeRecord(head, body);
    FRecord.clear();
  }
  return TNtsAnswerState::Incomplete;
}
