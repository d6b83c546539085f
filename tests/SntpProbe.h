#pragma once
// A client aimed at a fake server, and the reply most tests give it.

#include "FakeNtpServer.h"
#include "sntp/IdSNTP.h"

// A typical reply on 2020-07-19 (UTC): received at 10:00:05.010, sent at 10:00:05.020.
inline const NtpTimestamp ReplyReceived = NtpAt(2020, 7, 19, 10, 0, 5, 10);
inline const NtpTimestamp ReplyTransmitted = NtpAt(2020, 7, 19, 10, 0, 5, 20);
inline const std::int64_t ReplyTransmittedMs = DateTimeToMilliseconds(MakeDateTime(2020, 7, 19, 10, 0, 5, 20));

inline std::int64_t Ms(TDateTime value) { return DateTimeToMilliseconds(value); }

class SntpProbe : public TIdSNTP {
public:
  explicit SntpProbe(const FakeNtpServer& server, int receiveTimeoutMs = 300) {
    SetHost(server.Address());
    SetPort(server.Port());
    SetReceiveTimeout(receiveTimeoutMs);
  }
};
