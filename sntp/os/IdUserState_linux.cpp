#include "sntp/os/IdUserState.h"

#include <cstdlib>

std::optional<std::filesystem::path> UserStateFolder() {
  // The base directory specification takes only an absolute $XDG_STATE_HOME.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
    return std::filesystem::path(state) / "quorvel";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return std::filesystem::path(home) / ".local" / "state" / "quorvel";
  return std::nullopt;
}
