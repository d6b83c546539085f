#pragma once
// Hears the network come back, one file per platform: a default route, or an address
// beyond the link, that the network didn't have appears. On Linux from the kernel's
// routing messages (netlink), with no network manager needed, measured against its
// lists read when the watch begins; on Windows from NotifyUnicastIpAddressChange and
// NotifyRouteChange2. The renewal of an address or a route the network has (every
// router advertisement, every DHCP renewal) is no return. `returned` runs on a thread
// of the watch's own, or the system's: whoever listens takes it to their own thread.

#include <functional>
#include <memory>

class TIdNetworkWatch {
public:
  explicit TIdNetworkWatch(std::function<void()> returned);
  ~TIdNetworkWatch();  // returns once `returned` can run no more
  TIdNetworkWatch(const TIdNetworkWatch&) = delete;
  TIdNetworkWatch& operator=(const TIdNetworkWatch&) = delete;

  // Whether the system lets the network be watched; false leaves the watch idle.
  bool Watching() const;

private:
  struct TState;
  std::unique_ptr<TState> FState;
};
