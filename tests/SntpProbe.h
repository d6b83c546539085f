#pragma once
// A client aimed at a fake server, whose exchange fields the tests can read.

#include "FakeNtpServer.h"
#include "sntp/IdSNTP.h"

struct ExchangeFields {
  TDateTime Destination, Offset, Originate, Receive, Delay, Transmit;
  bool operator==(const ExchangeFields&) const = default;
};

class SntpProbe : public TIdSNTP {
public:
  explicit SntpProbe(const FakeNtpServer& server, int receiveTimeoutMs = 300) {
    SetHost("127.0.0.1");
    SetPort(server.Port());
    SetReceiveTimeout(receiveTimeoutMs);
  }
  ExchangeFields Fields() const {
    return {FDestinationTimestamp, FLocalClockOffset,  FOriginateTimestamp,
            FReceiveTimestamp,     FRoundTripDelay,    FTransmitTimestamp};
  }
};
