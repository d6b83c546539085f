#pragma once
// Hears the network come back, one file per platform: on Linux from the kernel's
// routing messages (netlink: a default route or a global address appears), with no
// network manager needed; on Windows from NotifyIpInterfaceChange (an interface comes
// up or changes). `returned` runs on a thread of the watch's own, or the system's:
// whoever listens takes it to their own thread.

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
