#include "sntp/os/IdNetworkWatch.h"

// In this order: the interface calls are declared only after the IP definitions.
#include <winsock2.h>

#include <ws2ipdef.h>

#include <iphlpapi.h>
#include <netioapi.h>

#include <cstring>

struct TIdNetworkWatch::TState {
  std::function<void()> Returned;
  HANDLE Addresses = nullptr;
  HANDLE Routes = nullptr;
};

namespace {

// An address of a link alone (IPv4's 169.254.0.0/16, IPv6's fe80::/10), or the
// loopback's, says nothing of the network's return.
bool ReachesFurther(const SOCKADDR_INET& address) {
  if (address.si_family == AF_INET) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&address.Ipv4.sin_addr);
    return !(bytes[0] == 169 && bytes[1] == 254) && bytes[0] != 127;
  }
  const unsigned char* bytes = address.Ipv6.sin6_addr.s6_addr;
  const bool linkLocal = bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80;
  static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return !linkLocal && std::memcmp(bytes, loopback, sizeof loopback) != 0;
}

// On a thread of the system's: an address was added. Windows tells the renewal of an
// address's lifetime (each DHCP renewal) as a change of its parameters, which is no return.
void CALLBACK AddressChanged(PVOID context, PMIB_UNICASTIPADDRESS_ROW row, MIB_NOTIFICATION_TYPE type) {
  if (type == MibAddInstance && row != nullptr && ReachesFurther(row->Address))
    (*static_cast<std::function<void()>*>(context))();
}

// On a thread of the system's: a default route was added.
void CALLBACK RouteChanged(PVOID context, PMIB_IPFORWARD_ROW2 row, MIB_NOTIFICATION_TYPE type) {
  if (type == MibAddInstance && row != nullptr && row->DestinationPrefix.PrefixLength == 0)
    (*static_cast<std::function<void()>*>(context))();
}

}  // namespace

TIdNetworkWatch::TIdNetworkWatch(std::function<void()> returned) : FState(std::make_unique<TState>()) {
  FState->Returned = std::move(returned);
  if (NotifyUnicastIpAddressChange(AF_UNSPEC, AddressChanged, &FState->Returned, FALSE, &FState->Addresses) != NO_ERROR)
    FState->Addresses = nullptr;
  if (NotifyRouteChange2(AF_UNSPEC, RouteChanged, &FState->Returned, FALSE, &FState->Routes) != NO_ERROR)
    FState->Routes = nullptr;
}

// CancelMibChangeNotify2 returns once no callback runs.
TIdNetworkWatch::~TIdNetworkWatch() {
  if (FState->Addresses != nullptr) CancelMibChangeNotify2(FState->Addresses);
  if (FState->Routes != nullptr) CancelMibChangeNotify2(FState->Routes);
}

bool TIdNetworkWatch::Watching() const { return FState->Addresses != nullptr || FState->Routes != nullptr; }
