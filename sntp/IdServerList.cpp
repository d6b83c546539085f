/*
 * Splits a text at runs of spaces, commas and tabs, so "a, b" gives two entries and blanks alone
 * give none.
 */
#include "sntp/IdServerList.h"

std::vector<std::string> ServerList(std::string_view text) {
  constexpr std::string_view separators = " ,\t";
  std::vector<std::string> servers;
  std::size_t at = text.find_first_not_of(separators);
  while (at != std::string_view::npos) {
    const std::size_t end = text.find_first_of(separators, at);
    servers.emplace_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    // With `end` at npos this finds nothing, which ends the loop.
    at = text.find_first_not_of(separators, end);
  }
  return servers;
}
