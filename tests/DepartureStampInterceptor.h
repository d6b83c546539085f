#pragma once
// This test binary carries its own way into the system's stamps of when a datagram
// leaves. While a ScopedDepartureStamps lives, sockets made from then on get them or
// are refused them, as the test says: given, they are the kernel's own on Linux and, on
// Windows (Wine has none), a stand-in's that stamps each datagram as its send returns,
// as Windows 10 does, and refuses a configuration that doesn't ask for departure
// stamps, as Windows does; refused, the socket is told no, as by an old kernel or
// Windows before 10. Without one, the system's own answer stands.

#include <chrono>

class ScopedDepartureStamps {
public:
  explicit ScopedDepartureStamps(bool given);
  ~ScopedDepartureStamps();
  ScopedDepartureStamps(const ScopedDepartureStamps&) = delete;
  ScopedDepartureStamps& operator=(const ScopedDepartureStamps&) = delete;
};

#if defined(_WIN32)
// Windows only: while it lives, sockets made from then on get the stand-in's stamps
// late, each once the next stamped send of the process is made (so no send finds its
// own stamp in its wait), and each socket holds at most the stamps it asked room for;
// a stamp that finds its socket's room full is lost, and counted.
class ScopedLateDepartureStamps {
public:
  ScopedLateDepartureStamps();
  ~ScopedLateDepartureStamps();
  ScopedLateDepartureStamps(const ScopedLateDepartureStamps&) = delete;
  ScopedLateDepartureStamps& operator=(const ScopedLateDepartureStamps&) = delete;
  // The stamps lost to a full room.
  static int Lost();
};

// Windows only: while it lives, the stand-in's stamps (given as ScopedDepartureStamps
// gives them) are `shift` off the moment the send returns: before the send, or after
// now, as a driver's clock of its own may give them.
class ScopedMisplacedDepartureStamps {
public:
  explicit ScopedMisplacedDepartureStamps(std::chrono::milliseconds shift);
  ~ScopedMisplacedDepartureStamps();
  ScopedMisplacedDepartureStamps(const ScopedMisplacedDepartureStamps&) = delete;
  ScopedMisplacedDepartureStamps& operator=(const ScopedMisplacedDepartureStamps&) = delete;
};
#endif
