#pragma once
// How far a failed exchange got, for the box to say what a person can do about it:
// a network that lets no NTS through, or a computer that is offline, calls for
// something else than a server that failed.

#include <vector>

#include "sntp/IdException.h"

enum class TReach {
  NameNotLookedUp,        // the resolver gave no answer: the computer seems offline
  KeyExchangeNotReached,  // the NTS key exchange's connection was refused, reset, unreachable or unanswered
  Further,                // anything else
};

// How far the exchange that raised `error` got; `inKeyExchange`: it raised in an NTS key
// exchange.
TReach ReachOf(const Exception& error, bool inKeyExchange);

// What the box says before the details when every server of a text asked failed alike:
// each one's name not looked up, or each one an NTS server whose key exchange was not
// reached (the box then names web servers over HTTPS, and plain servers, as ways out).
// Empty when they didn't. Plain time is never taken instead by itself.
const char* UnreachedAdvice(const std::vector<TReach>& failures);
