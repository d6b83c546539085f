#pragma once
// The vote of a list: the clock is set only when more than half of the servers that
// vote have replies whose intervals share a point, to the middle of what they share.
// One server typed twice is one voice, and so are servers whose certificates have one
// key: a voice of what all of them allow, which has no time where they disagree. Where
// the list holds NTS servers only they vote and the plain ones are asked nothing, so
// such a list never takes unauthenticated time, and an NTS server whose
// certificate chain isn't valid at the time agreed on has no vote. In a list of three
// or more NTS servers, a certificate that is good but for its dates still votes (the
// local clock may be what is wrong) while no server's certificate is valid at this
// computer's time: the time agreed on then needs three servers or more.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sntp/IdAgreement.h"
#include "sntp/IdDateTime.h"
#include "sntp/IdServerAnswer.h"
#include "sntp/IdStepRule.h"
#include "sntp/IdUDPClient.h"
#include "sntp/tls/IdCertificateDates.h"

// The fewest servers whose agreement may set a clock that their certificates' dates
// say is wrong: one stolen key of an expired certificate must not be enough, nor two.
inline constexpr std::size_t FewestForDatesLeftForLater = 3;

// What the vote weighs of each server besides its answer.
struct TVoter {
  bool Votes = true;  // false for a plain server beside authenticated servers
};

// What the servers' answers decide.
struct TVote {
  std::optional<TAgreement> Agreement;  // the one the clock may be set by
  std::string Summary;                  // "2 of 3 servers agree"
  std::string Refusal;                  // why no time may be set; empty when one may
  std::string Advice;                   // what the user may do about it, where there is something
  bool DatesLeftForLater = false;       // the agreement stands on certificates not valid by this clock
  std::size_t Voters = 0;               // the servers that vote
};

// Counts the votes of `answers`, each server's weighed as `of` says, this computer's
// clock read at `clock`; marks each answer used, outvoted, one voice with an earlier
// one, or without a vote. A server alone has no vote to lose: its time is the
// agreement, for the step rule to weigh.
TVote CountVotes(std::vector<TServerAnswer>& answers, const std::vector<TVoter>& of, TUtcTime clock);

// What kind of servers agree on the time of a vote: "NTS servers", "web servers" (over
// HTTPS), "NTS and web servers", "plain servers".
std::string AgreeingKind(const TVote& vote, const std::vector<TServerAnswer>& answers);

// Who gave the time a vote agrees on: "3 of 4 NTS servers agree", "2 of 3 plain servers
// agree, not authenticated".
std::string WhoAgrees(const TVote& vote, const std::vector<TServerAnswer>& answers);

// The trust anchors that the chains of the servers agreeing end in, each once, in the
// order the servers were typed.
std::vector<TTrustAnchor> AnchorsOf(const TVote& vote, const std::vector<TServerAnswer>& answers);

// Which anchors stand behind the time agreed on: "all three chains end in Corp TLS
// Inspection CA", "their chains end in ISRG Root X1 and DigiCert Global Root G2";
// empty where none was read.
std::string AnchorsText(const TVote& vote, const std::vector<TServerAnswer>& answers);

// What stands behind the time a vote agrees on, and what a person weighs of it.
TStepWarrant StepWarrantOf(const TVote& vote, const std::vector<TServerAnswer>& answers);
TStepQuestion StepQuestionOf(const TVote& vote, const std::vector<TServerAnswer>& answers);

// The error box of a vote that found no majority: the reason, then who said what.
std::string RefusalBox(const TVote& vote, const std::vector<TServerAnswer>& answers);
