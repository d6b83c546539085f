#pragma once
// What the web client speaks of HTTP/1.1 (RFC 9110, RFC 9112): the requests it sends, a
// HEAD and a proxy's CONNECT; the head of an answer, read as it comes and strictly; and
// the Date header's time. No state: the TLS module reads a proxy's answer with it too.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The most an answer's head may take: real ones take a few hundred bytes.
inline constexpr std::size_t HttpMostHeadBytes = 16 * 1024;

// "HEAD / HTTP/1.1" to `authority` ("example.com", "[2001:db8::1]:8443"), asking the
// connection to be kept open.
std::string HttpHeadRequest(std::string_view authority);
// "CONNECT example.com:443 HTTP/1.1", for a proxy to open a tunnel to `authority`.
std::string HttpConnectRequest(std::string_view authority);

struct THttpHead {
  int Status = 0;                // 200
  std::string StatusText;        // "200 OK"
  bool KeepsConnection = false;  // the server may take another request on the connection
  // The values of every header of this name (in lower case), in the order sent.
  std::vector<std::pair<std::string, std::string>> Fields;
  std::vector<std::string> Values(std::string_view name) const;
};

enum class THttpHeadState { Incomplete, Complete };

// Reads the head of one answer from the pieces that come; a 1xx answer before it is
// skipped. Raises EIdWebTimeError for what is not an HTTP/1.x head, or one longer
// than HttpMostHeadBytes.
class THttpHeadReader {
public:
  // Takes the next piece; Complete once the head is whole, after which `Rest` holds
  // what came after it.
  THttpHeadState Read(std::span<const std::uint8_t> piece);
  const THttpHead& Head() const { return FHead; }
  const std::string& Rest() const { return FRest; }

private:
  std::string FBuffer;
  std::string FRest;
  THttpHead FHead;
};

// The instant a Date header's value names (IMF-fixdate, or the obsolete RFC 850 and
// asctime forms that recipients must take); nothing when it names none.
std::optional<std::chrono::sys_seconds> ParseHttpDate(std::string_view value);
