#include "sntp/os/IdNetworkWatch.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

namespace {

// Whether the routing messages in `data` say the network came (back): a default route
// of the main table, or an address of global scope, was added.
bool NetworkAppeared(const std::uint8_t* data, std::size_t size) {
  bool appeared = false;
  for (auto* message = reinterpret_cast<const nlmsghdr*>(data); NLMSG_OK(message, size);
       message = NLMSG_NEXT(message, size)) {
    if (message->nlmsg_type == RTM_NEWROUTE && message->nlmsg_len >= NLMSG_LENGTH(sizeof(rtmsg))) {
      const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(message));
      appeared |= route->rtm_dst_len == 0 && route->rtm_table == RT_TABLE_MAIN && route->rtm_type == RTN_UNICAST;
    } else if (message->nlmsg_type == RTM_NEWADDR && message->nlmsg_len >= NLMSG_LENGTH(sizeof(ifaddrmsg))) {
      appeared |= static_cast<const ifaddrmsg*>(NLMSG_DATA(message))->ifa_scope == RT_SCOPE_UNIVERSE;
    }
  }
  return appeared;
}

}  // namespace

struct TIdNetworkWatch::TState {
  int Socket = -1;
  int Stop = -1;  // an eventfd that ends the thread's wait
  std::thread Thread;
};

TIdNetworkWatch::TIdNetworkWatch(std::function<void()> returned) : FState(std::make_unique<TState>()) {
  TState& state = *FState;
  state.Socket = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  state.Stop = eventfd(0, EFD_CLOEXEC);
  sockaddr_nl groups{};
  groups.nl_family = AF_NETLINK;
  groups.nl_groups = RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
  if (state.Socket < 0 || state.Stop < 0 ||
      bind(state.Socket, reinterpret_cast<const sockaddr*>(&groups), sizeof groups) != 0) {
    if (state.Socket >= 0) close(state.Socket);
    if (state.Stop >= 0) close(state.Stop);
    state.Socket = state.Stop = -1;
    return;
  }
  state.Thread = std::thread([&state, returned = std::move(returned)] {
    alignas(nlmsghdr) std::uint8_t buffer[16384];
    for (;;) {
      pollfd waits[2] = {{state.Socket, POLLIN, 0}, {state.Stop, POLLIN, 0}};
      if (poll(waits, 2, -1) < 0) continue;
      if (waits[1].revents != 0) return;
      // A message too many for the socket's buffer is lost (ENOBUFS): something changed.
      const ssize_t size = recv(state.Socket, buffer, sizeof buffer, 0);
      if (size < 0 || NetworkAppeared(buffer, static_cast<std::size_t>(size))) returned();
    }
  });
}

TIdNetworkWatch::~TIdNetworkWatch() {
  if (FState->Stop < 0) return;
  const std::uint64_t one = 1;
  if (write(FState->Stop, &one, sizeof one) < 0) {
    // An eventfd's counter takes one more: the write can't fail here.
  }
  FState->Thread.join();
  close(FState->Socket);
  close(FState->Stop);
}

bool TIdNetworkWatch::Watching() const { return FState->Socket >= 0; }
