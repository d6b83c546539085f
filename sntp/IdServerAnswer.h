#pragma once
// What one server said in a sync, whatever its kind: what the vote weighs, the step
// rule asks and the record says.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sntp/IdAddress.h"
#include "sntp/IdAgreement.h"
#include "sntp/IdReach.h"
#include "sntp/tls/IdNtsSession.h"

enum class TServerState {
  Answered,  // gave a time
  NoTime,    // was asked and gave no time (no reply, an unusable one, a NAK)
  Failed,    // its exchange raised (a lookup, the key exchange)
  HeldBack,  // an automatic sync sent it nothing (a Kiss-o'-Death, a failed key exchange)
  NotAsked,  // a plain server in a list with NTS servers
};

// What one server of the list said in a sync.
struct TServerAnswer {
  std::string Server;  // as typed
  // Its kind as a list names it ("plain", "NTS", "web": "3 of 4 NTS servers agree").
  std::string Kind;
  TServerState State = TServerState::NotAsked;
  std::string Address;  // the address asked; empty when nothing was sent
  // Where its exchange went, for one voice per address; nothing where it went through
  // a proxy, which has no address of the server's here.
  std::optional<TIdPeer> Peer;
  std::string Detail;  // why it gave no time, in words
  // What its answer showed, in words ("stratum 1, offset +5.000 s, delay 0.001 s,
  // authenticated by NTS (certificate CN=example.com)"), where one came, usable or not.
  std::string Figures;
  int Stratum = 0;
  double Offset = 0;         // seconds: the local clock's offset from it
  double Delay = 0;          // seconds: the round trip
  std::size_t Requests = 0;  // a web server's: the requests its search sent
  std::string Widened;       // a web server's: why its interval is a second wide and more
  bool Authenticated = false;
  std::string CertificateHost;                   // the name its certificate is for
  std::string Certificate;                       // who its NTS certificate named
  std::vector<std::uint8_t> PublicKey;           // its NTS certificate's key
  std::optional<TCertificateValidity> Validity;  // when its NTS certificate chain is valid
  TTrustAnchor Anchor;                           // the root its certificate chain ends in
  bool DatesLeftForLater = false;                // this computer's clock was outside Validity...
  bool DatesRefused = false;                     // ... and the key exchange failed for it
  std::optional<TOffsetInterval> Interval;       // where its reply says the true offset lies
  bool Used = false;                             // in the agreement the clock was set by
  bool Outvoted = false;                         // gave a time outside the agreement of the majority
  // An earlier server of the list asked at the same address, or whose certificate has
  // the same key (SameKey): one voice.
  std::string SameServerAs;
  bool SameKey = false;
  // Why the time it gave has no vote, in words: its certificate is not valid at the
  // time agreed on, or not at this computer's time where another server's is. Empty
  // while it votes.
  std::string NoVote;
  TReach Reach = TReach::Further;  // how far its exchange got, when it failed
};
