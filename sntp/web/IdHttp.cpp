/*
 * Writes the requests the web client sends, checks the head of an answer as its pieces come, and
 * turns a Date value into an instant. Pieces gather in the reader's buffer until an empty line
 * ends a head, which is then parsed whole into a status, lower-case names and trimmed values. Text
 * that is no HTTP head raises EIdWebTimeError, while a date that can't be read gives nothing and
 * leaves the verdict to the caller. Only the reader keeps state between calls.
 */
#include "sntp/web/IdHttp.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "sntp/IdException.h"

namespace {

// std::tolower is undefined for negative values, which a plain char above 127 may be, hence the
// cast.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
bool SameInAnyCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// The result is a view into the caller's text, empty when that is all blanks.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A blank is no token character, which is how ParseHead refuses folded lines and names with a
// blank before the colon.
bool TokenCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

[[noreturn]] void NotHttp(const std::string& why) { throw EIdWebTimeError("the answer is not HTTP: " + why); }

// The lines of a head, each without its line end (CRLF, or LF alone as RFC 9112 lets
// a recipient take it).
std::vector<std::string_view> Lines(std::string_view head) {
  // These views point into `head`, so they hold only while its buffer is unchanged; ParseHead
  // copies what it keeps.
  std::vector<std::string_view> lines;
  while (!head.empty()) {
    const std::size_t end = head.find('\n');
    std::string_view line = head.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // The last line has no LF, since the reader cuts the head off before its closing empty line.
    if (end == std::string_view::npos) break;
    head.remove_prefix(end + 1);
  }
  return lines;
}

THttpHead ParseHead(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.empty()) NotHttp("it begins with an empty line");
  THttpHead head;
  // The length is tested first, so that the indexes up to 11 exist; "HTTP/1.1 200", exactly 12
  // characters with no reason after it, passes.
  const std::string_view status = lines.front();
  // "HTTP/1.1 200 OK"
  if (status.size() < 12 || status.substr(0, 7) != "HTTP/1." || !std::isdigit(static_cast<unsigned char>(status[7])) ||
      status[8] != ' ' ||
      !std::all_of(status.begin() + 9, status.begin() + 12, [](char c) { return c >= '0' && c <= '9'; }) ||
      (status.size() > 12 && status[12] != ' '))
    NotHttp("its status line is \"" + std::string(status.substr(0, 60)) + "\"");
  const bool http10 = status[7] == '0';
  // std::stoi can't fail here: the three characters were just found to be digits.
  head.Status = std::stoi(std::string(status.substr(9, 3)));
  // Status codes run from 100 to 599 (RFC 9110, section 15).
  if (head.Status < 100 || head.Status > 599)
    NotHttp("its status line is \"" + std::string(status.substr(0, 60)) + "\"");
  head.StatusText = std::string(Trimmed(status.substr(9)));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    // A field folded onto the next line, or a name with a blank before its colon, is
    // refused (RFC 9112, sections 5.1 and 5.2).
    if (colon == std::string_view::npos || colon == 0 ||
        !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon), TokenCharacter))
      NotHttp("a header line reads \"" + std::string(line.substr(0, 60)) + "\"");
    std::string name(line.substr(0, colon));
    // Names are stored in lower case so that Values can find them by plain comparison.
    std::transform(name.begin(), name.end(), name.begin(), Lower);
    head.Fields.emplace_back(std::move(name), std::string(Trimmed(line.substr(colon + 1))));
  }
  // HTTP/1.1 keeps the connection unless told to close it; HTTP/1.0 closes it unless
  // told to keep it.
  bool close = http10;
  // The options may be spread over several Connection headers and, within one, over a comma list:
  // "keep-alive, Close" gives "keep-alive", then "Close", and the second sets `close`.
  for (const std::string& value : head.Values("connection")) {
    std::string_view options = value;
    while (!options.empty()) {
      const std::size_t comma = options.find(',');
      const std::string_view option = Trimmed(options.substr(0, comma));
      if (SameInAnyCase(option, "close")) close = true;
      if (SameInAnyCase(option, "keep-alive") && http10) close = false;
      options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
    }
  }
  head.KeepsConnection = !close;
  return head;
}

constexpr std::array<std::string_view, 12> Months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Takes exactly `digits` digits, so a sign, a blank or a missing digit gives nothing. Callers ask
// for four at most, which can't overflow: "1994" goes 1, 19, 199, 1994.
std::optional<unsigned> Number(std::string_view text, std::size_t digits) {
  if (text.size() != digits || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  unsigned value = 0;
  for (const char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
  return value;
}

// Matches the three letters with their case, as the date forms write them; "Nov" gives 11.
std::optional<unsigned> Month(std::string_view text) {
  for (std::size_t i = 0; i < Months.size(); ++i)
    if (text == Months[i]) return static_cast<unsigned>(i + 1);
  return std::nullopt;
}

// "08:49:37"; a leap second's 60 is the last second of its minute.
std::optional<std::chrono::seconds> TimeOfDay(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  const auto hour = Number(text.substr(0, 2), 2), minute = Number(text.substr(3, 2), 2),
             second = Number(text.substr(6, 2), 2);
  // "08:49:37" passes and gives 28800 + 2940 + 37 = 31777 seconds into the day.
  if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  return std::chrono::hours(*hour) + std::chrono::minutes(*minute) + std::chrono::seconds(std::min(*second, 59u));
}

// The parts come as optionals so that ParseHttpDate can hand over what it parsed unchecked; one
// missing part makes the whole date nothing.
std::optional<std::chrono::sys_seconds> Instant(int year, std::optional<unsigned> month, std::optional<unsigned> day,
                                                std::optional<std::chrono::seconds> time) {
  if (!month || !day || !time) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(*month), std::chrono::day(*day)};
  // Without this check, the conversion to days would carry 30 February over into March.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date) + *time;
}

// A run of spaces separates like a single one, so the padded day in "Nov  6" comes out as the word
// "6".
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::size_t end = text.find(' ');
    words.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
  }
  return words;
}

}  // namespace

// The comparison is exact, so `name` must be in lower case. A repeated header gives several
// values, which lets the caller refuse two Dates.
std::vector<std::string> THttpHead::Values(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& [field, value] : Fields)
    if (field == name) values.push_back(value);
  return values;
}

std::string HttpHeadRequest(std::string_view authority) {
  return "HEAD / HTTP/1.1\r\nHost: " + std::string(authority) +
         "\r\nUser-Agent: Quorvel\r\nAccept: */*\r\nConnection: keep-alive\r\n\r\n";
}

std::string HttpConnectRequest(std::string_view authority) {
  return "CONNECT " + std::string(authority) + " HTTP/1.1\r\nHost: " + std::string(authority) + "\r\n\r\n";
}

THttpHeadState THttpHeadReader::Read(std::span<const std::uint8_t> piece) {
  FBuffer.append(piece.begin(), piece.end());
  for (;;) {
    // The head ends at an empty line: CRLF CRLF, or LF LF where lines end in LF alone.
    std::size_t end = FBuffer.find("\r\n\r\n");
    std::size_t endLength = 4;
    // Whichever empty line comes first ends the head, and `endLength` remembers how many bytes to
    // drop with it.
    if (const std::size_t bare = FBuffer.find("\n\n");
        bare != std::string::npos && (end == std::string::npos || bare < end)) {
      end = bare;
      endLength = 2;
    }
    if (end == std::string::npos) {
      if (FBuffer.size() > HttpMostHeadBytes)
        throw EIdWebTimeError("the answer's head is longer than " + std::to_string(HttpMostHeadBytes / 1024) + " KiB");
      return THttpHeadState::Incomplete;
    }
    // The end may arrive in the same piece that passes the limit, so the length is checked here
    // too.
    if (end > HttpMostHeadBytes)
      throw EIdWebTimeError("the answer's head is longer than " + std::to_string(HttpMostHeadBytes / 1024) + " KiB");
    FHead = ParseHead(std::string_view(FBuffer).substr(0, end));
    // ParseHead has copied its strings by now, so the buffer may change. After an interim answer
    // the loop runs again at once, since the next head may already be in the buffer.
    FBuffer.erase(0, end + endLength);
    // An interim answer (100 Continue, 103 Early Hints) comes before the one that counts.
    if (FHead.Status >= 100 && FHead.Status < 200) continue;
    // What follows the head goes to Rest; the buffer is cleared because a moved-from string has no
    // specified content.
    FRest = std::move(FBuffer);
    FBuffer.clear();
    return THttpHeadState::Complete;
  }
}

// The number of words and the shape of the first tell the three forms apart; the day's name is not
// compared with the date.
std::optional<std::chrono::sys_seconds> ParseHttpDate(std::string_view value) {
  const std::vector<std::string_view> words = Words(Trimmed(value));
  // IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT"
  if (words.size() == 6 && words[0].size() == 4 && words[0].back() == ',' && words[5] == "GMT") {
    // Instant takes the year as a plain number, so a missing one must be caught before the call.
    const auto year = Number(words[3], 4);
    if (!year) return std::nullopt;
    return Instant(static_cast<int>(*year), Month(words[2]), Number(words[1], 2), TimeOfDay(words[4]));
  }
  // RFC 850: "Sunday, 06-Nov-94 08:49:37 GMT"; a year that looks more than 50 years
  // ahead is of the century before (RFC 9110, section 5.6.7), here taken as 1970-2069.
  if (words.size() == 4 && words[0].size() > 4 && words[0].back() == ',' && words[3] == "GMT" && words[1].size() == 9 &&
      words[1][2] == '-' && words[1][6] == '-') {
    // In "06-Nov-94" the day is at 0, the month at 3 and the year at 7; 94 gives 1994, and 25
    // gives 2025.
    const auto year = Number(words[1].substr(7, 2), 2);
    if (!year) return std::nullopt;
    return Instant(static_cast<int>(*year < 70 ? 2000 + *year : 1900 + *year), Month(words[1].substr(3, 3)),
                   Number(words[1].substr(0, 2), 2), TimeOfDay(words[2]));
  }
  // asctime: "Sun Nov  6 08:49:37 1994"
  if (words.size() == 5 && words[0].size() == 3) {
    const auto year = Number(words[4], 4);
    // Words has removed the padding, so a day below 10 is one digit long here.
    const auto day = words[2].size() == 1 ? Number(words[2], 1) : Number(words[2], 2);
    if (!year) return std::nullopt;
    return Instant(static_cast<int>(*year), Month(words[1]), day, TimeOfDay(words[3]));
  }
  return std::nullopt;
}
