#include "sntp/os/IdNetworkWatch.h"

// In this order: the interface calls are declared only after the IP definitions.
#include <winsock2.h>

#include <ws2ipdef.h>

#include <iphlpapi.h>
#include <netioapi.h>

struct TIdNetworkWatch::TState {
  std::function<void()> Returned;
  HANDLE Notification = nullptr;
};

namespace {

// On a thread of the system's: an interface came up, or its state changed.
void CALLBACK InterfaceChanged(PVOID context, PMIB_IPINTERFACE_ROW, MIB_NOTIFICATION_TYPE type) {
  if (type == MibAddInstance || type == MibParameterNotification) (*static_cast<std::function<void()>*>(context))();
}

}  // namespace

TIdNetworkWatch::TIdNetworkWatch(std::function<void()> returned) : FState(std::make_unique<TState>()) {
  FState->Returned = std::move(returned);
  if (NotifyIpInterfaceChange(AF_UNSPEC, InterfaceChanged, &FState->Returned, FALSE, &FState->Notification) != NO_ERROR)
    FState->Notification = nullptr;
}

// CancelMibChangeNotify2 returns once no callback runs.
TIdNetworkWatch::~TIdNetworkWatch() {
  if (FState->Notification != nullptr) CancelMibChangeNotify2(FState->Notification);
}

bool TIdNetworkWatch::Watching() const { return FState->Notification != nullptr; }
