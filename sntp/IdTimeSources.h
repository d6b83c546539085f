#pragma once
// The one place that reads what kind of server a text names, and makes its source of
// time: a text beginning "https:" in any letter case is a web server (web/); one
// beginning "nts:" in any letter case, or holding "://" (an address written as a URL),
// an NTS server (nts/), never a plain one, so that a mistyped NTS server can't get its
// time unauthenticated; any other a plain SNTP server. A kind that reads more of the
// text (its host and port) does so at its first exchange, and refuses a text written
// wrongly there.

#include <memory>
#include <string>
#include <string_view>

#include "sntp/IdTimeSource.h"

enum class TServerKind { Plain, Nts, Web };

TServerKind KindOf(std::string_view text);

std::unique_ptr<TTimeSource> MakeTimeSource(const std::string& text);

// Raises, as the first exchange would, for a text of a kind whose server it doesn't
// name ("nts:foo"): how the command line refuses it before anything is asked.
void CheckServerText(const std::string& text);

// Whether an error that the one server of a sync raised fails the sync
// (TTimeSource::ErrorFailsTheSync).
bool ErrorFailsTheSync(const std::string& text);
