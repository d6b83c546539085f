#pragma once
// This test binary carries its own way into the system's stamps of when a datagram
// leaves. While a ScopedDepartureStamps lives, sockets made from then on get them or
// are refused them, as the test says: given, they are the kernel's own on Linux and, on
// Windows (Wine has none), a stand-in's that stamps each datagram as its send returns,
// as Windows 10 does; refused, the socket is told no, as by an old kernel or Windows
// before 10. Without one, the system's own answer stands.

class ScopedDepartureStamps {
public:
  explicit ScopedDepartureStamps(bool given);
  ~ScopedDepartureStamps();
  ScopedDepartureStamps(const ScopedDepartureStamps&) = delete;
  ScopedDepartureStamps& operator=(const ScopedDepartureStamps&) = delete;
};
