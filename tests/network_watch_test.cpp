#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "sntp/os/IdNetworkWatch.h"

namespace {

using namespace std::chrono_literals;

struct RouteChange {
  const char* Command;  // run in the test's own network namespace
  bool Heard;           // the network seems to have come back
};

// The kernel's own routing messages, in a network namespace of the test's own (ctest's
// network_watch runs the test program under `unshare -n`): a default route or a global
// address appearing is heard; the loopback's coming up, a host's address, a link's
// address and a route to one network are not; nor is the renewal of an address or a
// route the network has, as every router advertisement and DHCP renewal makes one, nor
// of one it had when the watch began. One that went and comes back is heard.
TEST(NetworkWatchTest, HearsADefaultRouteOrAGlobalAddressAppear) {
  if (std::getenv("QUORVEL_OWN_NETWORK_NAMESPACE") == nullptr)
    GTEST_SKIP() << "changes routes: runs only in a network namespace of its own (ctest's network_watch)";
  ASSERT_EQ(std::system("ip link set lo up && ip addr add 203.0.113.5/24 dev lo"), 0);
  std::atomic<int> heard{0};
  const TIdNetworkWatch watch([&] { ++heard; });
  ASSERT_TRUE(watch.Watching());
  const RouteChange changes[] = {
      {"ip link set lo up", false},
      {"ip addr add 127.0.0.2/8 dev lo scope host", false},
      {"ip route add 198.51.100.0/24 dev lo", false},
      {"ip addr add 169.254.7.7/16 dev lo scope link", false},
      {"ip -6 addr add fe80::7/64 dev lo nodad", false},
      {"ip addr change 203.0.113.5/24 dev lo valid_lft 300 preferred_lft 300", false},
      {"ip addr add 192.0.2.10/24 dev lo", true},
      {"for i in $(seq 20); do ip addr change 192.0.2.10/24 dev lo valid_lft 300 preferred_lft 300; done", false},
      {"ip -6 addr add 2001:db8::10/64 dev lo nodad", true},
      {"ip -6 addr change 2001:db8::10/64 dev lo nodad valid_lft 300 preferred_lft 300", false},
      {"ip route add default via 192.0.2.1 dev lo", true},
      {"ip route replace default via 192.0.2.1 dev lo metric 0", false},
      {"ip addr del 192.0.2.10/24 dev lo", false},
      {"ip addr add 192.0.2.10/24 dev lo", true},
  };
  for (const RouteChange& change : changes) {
    const int before = heard;
    ASSERT_EQ(std::system(change.Command), 0) << change.Command;
    const auto until = std::chrono::steady_clock::now() + (change.Heard ? 5s : 500ms);
    while (heard == before && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(heard > before, change.Heard) << change.Command;
    // What else the change brings (its routes, a second message) arrives before the next.
    std::this_thread::sleep_for(200ms);
  }
}

}  // namespace
