#include "sntp/os/IdNetworkWatch.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

// What the network has: its global addresses and default routes, each told by what
// names it (family, interface, address or gateway, table). The kernel says "new" of an
// address again each time its lifetime is renewed (every router advertisement, every
// DHCP renewal) and of a route it replaces: only one not had before is the network's
// return.
class TNetworkHad {
public:
  // Takes the routing messages in `data`; true when they bring an address or a default
  // route the network didn't have.
  bool Take(const std::uint8_t* data, std::size_t size) {
    bool appeared = false;
    for (auto* message = reinterpret_cast<const nlmsghdr*>(data); NLMSG_OK(message, size);
         message = NLMSG_NEXT(message, size)) {
      const std::optional<std::string> name = NameOf(*message);
      if (!name) continue;
      if (message->nlmsg_type == RTM_NEWADDR || message->nlmsg_type == RTM_NEWROUTE)
        appeared |= FHad.insert(*name).second;
      else
        FHad.erase(*name);
    }
    return appeared;
  }

private:
  // What names a global address or a default route of the main table; nothing for any
  // other message.
  static std::optional<std::string> NameOf(const nlmsghdr& message) {
    const std::uint16_t type = message.nlmsg_type;
    if ((type == RTM_NEWADDR || type == RTM_DELADDR) && message.nlmsg_len >= NLMSG_LENGTH(sizeof(ifaddrmsg))) {
      const auto* address = static_cast<const ifaddrmsg*>(NLMSG_DATA(&message));
      if (address->ifa_scope != RT_SCOPE_UNIVERSE) return std::nullopt;
      std::string name = "address " + std::to_string(address->ifa_family) + " " + std::to_string(address->ifa_index);
      int left = static_cast<int>(IFA_PAYLOAD(&message));
      for (const rtattr* attribute = IFA_RTA(address); RTA_OK(attribute, left); attribute = RTA_NEXT(attribute, left))
        if (attribute->rta_type == IFA_ADDRESS || attribute->rta_type == IFA_LOCAL)
          name += " " + std::to_string(attribute->rta_type) + ":" +
                  std::string(static_cast<const char*>(RTA_DATA(attribute)), RTA_PAYLOAD(attribute));
      return name;
    }
    if ((type == RTM_NEWROUTE || type == RTM_DELROUTE) && message.nlmsg_len >= NLMSG_LENGTH(sizeof(rtmsg))) {
      const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(&message));
      if (route->rtm_dst_len != 0 || route->rtm_table != RT_TABLE_MAIN || route->rtm_type != RTN_UNICAST)
        return std::nullopt;
      std::string name = "route " + std::to_string(route->rtm_family);
      int left = static_cast<int>(RTM_PAYLOAD(&message));
      for (const rtattr* attribute = RTM_RTA(route); RTA_OK(attribute, left); attribute = RTA_NEXT(attribute, left))
        if (attribute->rta_type == RTA_OIF || attribute->rta_type == RTA_GATEWAY)
          name += " " + std::to_string(attribute->rta_type) + ":" +
                  std::string(static_cast<const char*>(RTA_DATA(attribute)), RTA_PAYLOAD(attribute));
      return name;
    }
    return std::nullopt;
  }

  std::set<std::string> FHad;
};

// What the network has when the watch begins, from the kernel's lists, so that their
// first renewal is no return; false when they can't be read.
bool ReadWhatTheNetworkHas(TNetworkHad& had) {
  const int lists = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (lists < 0) return false;
  bool read = true;
  for (const std::uint16_t type : {RTM_GETADDR, RTM_GETROUTE}) {
    struct {
      nlmsghdr Head;
      rtgenmsg Family;
    } request{};
    request.Head.nlmsg_len = sizeof request;
    request.Head.nlmsg_type = type;
    request.Head.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.Family.rtgen_family = AF_UNSPEC;
    if (send(lists, &request, sizeof request, 0) != static_cast<ssize_t>(sizeof request)) {
      read = false;
      break;
    }
    alignas(nlmsghdr) std::uint8_t buffer[16384];
    for (bool done = false; !done;) {
      const ssize_t size = recv(lists, buffer, sizeof buffer, 0);
      if (size <= 0) {
        read = false;
        break;
      }
      auto left = static_cast<std::size_t>(size);
      for (auto* message = reinterpret_cast<const nlmsghdr*>(buffer); NLMSG_OK(message, left);
           message = NLMSG_NEXT(message, left))
        done |= message->nlmsg_type == NLMSG_DONE || message->nlmsg_type == NLMSG_ERROR;
      had.Take(buffer, static_cast<std::size_t>(size));
    }
    if (!read) break;
  }
  close(lists);
  return read;
}

}  // namespace

struct TIdNetworkWatch::TState {
  int Socket = -1;
  int Stop = -1;  // an eventfd that ends the thread's wait
  TNetworkHad Had;
  std::thread Thread;
};

TIdNetworkWatch::TIdNetworkWatch(std::function<void()> returned) : FState(std::make_unique<TState>()) {
  TState& state = *FState;
  state.Socket = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  state.Stop = eventfd(0, EFD_CLOEXEC);
  sockaddr_nl groups{};
  groups.nl_family = AF_NETLINK;
  groups.nl_groups = RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
  // Heard before the lists are read: what changes between the two is heard, not lost.
  if (state.Socket < 0 || state.Stop < 0 ||
      bind(state.Socket, reinterpret_cast<const sockaddr*>(&groups), sizeof groups) != 0 ||
      !ReadWhatTheNetworkHas(state.Had)) {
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
      if (size < 0 || state.Had.Take(buffer, static_cast<std::size_t>(size))) returned();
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
