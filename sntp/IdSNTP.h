#pragma once
// SNTP client (RFC 4330, NTP version 3 packets): one request and one reply with a
// time server, the conversions between local date-time values and NTP timestamps,
// and setting the local clock from the server's time. A Host written "nts://..." is
// an NTS server (RFC 8915): every exchange with it is NTPv4 sealed with the keys of a
// key exchange, which is made when there are no keys or cookies for it, and nothing
// goes to it unauthenticated. A Host written "https://..." is a web server: its time is
// searched from the Date headers of its answers over TLS (IdWebTime.h).

#include <chrono>
#include <cstdint>

#include "sntp/IdDateTime.h"
#include "sntp/IdLocalClock.h"
#include "sntp/IdNTPGram.h"
#include "sntp/IdUDPClient.h"
#include "sntp/nts/IdNtsClient.h"
#include "sntp/nts/IdNtsKeyExchange.h"
#include "sntp/os/IdSysTime.h"
#include "sntp/web/IdWebTime.h"

class TIdSNTP : public TIdUDPClient {
public:
  TIdSNTP();

  // One whole exchange: the server's transmit time as a local date-time value, or 0
  // when no usable reply came. Raises the transport's and the time zone's errors.
  TDateTime GetDateTime();

  // True when a reply must not be used: server not synchronised, no transmit time,
  // or (with CheckStratum) a stratum outside 1-15.
  bool Disregard(const TNTPGram& message) const { return ::Disregard(message, FCheckStratum); }

  // The local clock's offset from the server by the last 48-byte reply, in days.
  TDateTime GetAdjustmentTime() const { return FExchange.LocalClockOffset; }
  // The round-trip delay of the last 48-byte reply, in days.
  TDateTime RoundTripDelay() const { return FExchange.RoundTripDelay; }
  // The times the last reply of 48 bytes left behind, also when it was disregarded.
  const TNTPExchange& LastExchange() const { return FExchange; }
  // The reply of the last exchange; nothing when none of 48 bytes came.
  const std::optional<TNTPGram>& LastReply() const { return FLastReply; }
  bool CheckStratum() const { return FCheckStratum; }
  void SetCheckStratum(bool checkStratum) { FCheckStratum = checkStratum; }

  // A fresh exchange, then the clock set to the server's time; true when it was set.
  bool SyncTime();
  // The clock set to the server's time by the last exchange, which gave a time, as
  // SyncTime sets it after its exchange.
  TClockSetting SetClockFromLastExchange();
  // Sets the clock to the local time moved on by `offset` (days), the time since the
  // last reply arrived counted in: the offset that several servers agree on, or one
  // that a person agreed to while a box was open. `errorBound` is how far it may be
  // from the truth.
  TClockSetting SetClockByOffset(TDateTime offset, std::chrono::microseconds errorBound);
  // How far the server's time moved on by the time since the last reply arrived may
  // be from the true time: half the round trip, and the millisecond the conversions
  // can lose.
  std::chrono::microseconds ErrorBound() const;

  // Whether Host is meant as a web server (also one written wrongly, which is refused).
  bool UsesWebTime() const { return MeantAsWebServer(Host()); }
  // What the last exchange with a web server found, its offsets taken against the clock
  // in use; nothing when it found nothing.
  const std::optional<TWebTime>& LastWebTime() const { return FWebTime; }
  // How far a web server's time may be from the true offset about the middle of the
  // last search: half its range, the allowance for the server's clock, and the
  // millisecond the conversions can lose.
  std::chrono::microseconds WebTimeRadius() const;
  // Whether Host is meant as an NTS server (also one written wrongly, which is refused).
  bool UsesNts() const { return MeantAsNtsServer(Host()); }
  // Whether the last exchange raised because its key exchange failed (the lookup of its
  // host included): there were no keys to seal the request with.
  bool LastKeyExchangeFailed() const { return FKeyExchangeFailed; }
  // Whether the last exchange's answer was an NTS NAK: the server takes the cookies no
  // more, and the next exchange starts with a new key exchange.
  bool LastWasNak() const { return UsesNts() && FNts.LastWasNak(); }
  // Who the key exchange's certificate named, for an NTS server's last reply.
  const std::string& CertificateSubject() const { return FNts.CertificateSubject(); }
  // The keys and cookies for the NTS server in use; nothing before a key exchange.
  TNtsSession* NtsSession() { return FNts.Session(); }
  const TNtsSession* NtsSession() const { return FNts.Session(); }
  // The time limit of a key exchange, in milliseconds.
  int KeyExchangeTimeout() const { return FNts.KeyExchangeTimeout(); }
  void SetKeyExchangeTimeout(int milliseconds) { FNts.SetKeyExchangeTimeout(milliseconds); }
  // How a key exchange treats a certificate that is good but for its dates.
  void SetCertificateDates(TCertificateDates dates) { FCertificateDates = dates; }
  // Drops keys and cookies whose key exchange left the certificate's dates for later,
  // so that the next exchange starts with a key exchange that checks them.
  void ForgetKeysWithDatesLeftForLater();
  // What the last SyncTime's setting of the clock came to; not set when it set nothing.
  const TClockSetting& LastSetting() const { return FLastSetting; }

  // Local date-time value to NTP timestamp and back, read with the zone's bias now
  // (IdNTPTimestamp.h has them with a given bias).
  static void DateTimeToNTP(TDateTime value, std::uint32_t& second, std::uint32_t& fraction);
  static TDateTime NTPToDateTime(std::uint32_t second, std::uint32_t fraction);

private:
  // The search of a web server's time, as GetDateTime.
  TDateTime GetWebDateTime(const TWebServer& server);
  // An exchange with an NTS server, as GetDateTime.
  TDateTime GetAuthenticatedDateTime(const TNtsServer& server);
  // The local time now, for the request to carry; the system clock's reading taken
  // with it is what DepartureLag counts from.
  TLocalReading ReadRequestTime();
  // How long after its time was read the request left, in days, by the clock in use:
  // what the process lost between the two (a preemption, say) where the system stamped
  // the departure; 0 where it didn't.
  TDateTime DepartureLag() const;
  // Takes the reply of the exchange: 0 when it is disregarded (its times are kept),
  // else its transmit time. The reply's arrival time is read here, and every time of
  // the exchange is made local with the zone bias of that reading.
  TDateTime TakeReply(const TNTPGram& reply);
  // How long ago the last reply arrived, and the reading that says so; nothing where
  // the system doesn't tell.
  std::optional<TLocalClock::TElapsed> ReplyAge() const;

  TNTPExchange FExchange;
  bool FCheckStratum = true;
  TDateTime FZoneBias = 0;                               // the bias the exchange's times were made local with
  std::chrono::system_clock::time_point FRequestReadAt;  // when the last request's time was read
  std::chrono::system_clock::time_point FReplyReadAt;    // when the last reply's arrival time was read
  std::optional<TNTPGram> FLastReply;
  bool FKeyExchangeFailed = false;
  TCertificateDates FCertificateDates = TCertificateDates::Check;
  TClockSetting FLastSetting;
  // The keys and cookies of an NTS server, for this run only.
  TNtsClient FNts;
  std::optional<TWebTime> FWebTime;
};
