#pragma once
// Turning a server name into the address a request goes to.

#include <string>

#include "sntp/IdHostText.h"
#include "sntp/os/IdStack.h"

// LiteralIPv4; else an IPv6 address as it is, also in brackets ("[2001:db8::1]");
// else the resolver's first IPv4 address of the name, or its first IPv6 address when
// it has no IPv4 one or this machine has no route to its IPv4 one. Where the window must
// keep answering, the resolver is asked on a worker thread. Raises EIdSocketError,
// with the IPv4 lookup's error when the name has neither.
TIdAddress ResolveHost(const std::string& host);
