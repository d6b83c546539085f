#pragma once
// SNTP client (RFC 4330, NTP version 3 packets): one request and one reply with a
// time server, the conversions between local date-time values and NTP timestamps,
// and setting the local clock from the server's time. NTS's client (nts/IdNtsSNTP.h)
// makes its sealed exchanges of the same parts.

#include <chrono>
#include <cstdint>

#include "sntp/IdDateTime.h"
#include "sntp/IdLocalClock.h"
#include "sntp/IdNTPGram.h"
#include "sntp/IdUDPClient.h"
#include "sntp/os/IdSysTime.h"

class TIdSNTP : public TIdUDPClient {
public:
  TIdSNTP();

  // One whole exchange: the server's transmit time as a local date-time value, or 0
  // when no usable reply came. Raises the transport's and the time zone's errors.
  virtual TDateTime GetDateTime();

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

  // The time limit, in milliseconds, of what comes before the exchange where there is
  // something (an NTS key exchange, a web server's connection): a setting the servers
  // a sync asks take from the window's client.
  int KeyExchangeTimeout() const { return FKeyExchangeTimeout; }
  void SetKeyExchangeTimeout(int milliseconds) { FKeyExchangeTimeout = milliseconds; }
  // What the last SyncTime's setting of the clock came to; not set when it set nothing.
  const TClockSetting& LastSetting() const { return FLastSetting; }

  // Local date-time value to NTP timestamp and back, read with the zone's bias now
  // (IdNTPTimestamp.h has them with a given bias).
  static void DateTimeToNTP(TDateTime value, std::uint32_t& second, std::uint32_t& fraction);
  static TDateTime NTPToDateTime(std::uint32_t second, std::uint32_t fraction);

protected:
  // A client request stamped with the local time `now`: byte 0 (`head`) and the
  // transmit timestamp set, every other byte zero.
  static TIdBytes MakeRequest(const TLocalReading& now, std::uint8_t head);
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
  // The exchange gave no reply to take.
  void TakeNoReply() { FLastReply.reset(); }

private:
  // How long ago the last reply arrived, and the reading that says so; nothing where
  // the system doesn't tell.
  std::optional<TLocalClock::TElapsed> ReplyAge() const;

  TNTPExchange FExchange;
  bool FCheckStratum = true;
  TDateTime FZoneBias = 0;                               // the bias the exchange's times were made local with
  std::chrono::system_clock::time_point FRequestReadAt;  // when the last request's time was read
  std::chrono::system_clock::time_point FReplyReadAt;    // when the last reply's arrival time was read
  std::optional<TNTPGram> FLastReply;
  int FKeyExchangeTimeout = 5000;
  TClockSetting FLastSetting;
};
