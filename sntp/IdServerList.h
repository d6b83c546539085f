#pragma once
// The servers of the server text: one, as always, or several separated by spaces or
// commas, each written as one server is (a name, an IPv4 address, an IPv6 address in
// brackets, nts://HOST[:PORT]).

#include <string>
#include <string_view>
#include <vector>

// The servers of a text in the order written; a separator of any length between two,
// none kept. A text without a separator is one server, whatever it holds.
std::vector<std::string> ServerList(std::string_view text);
