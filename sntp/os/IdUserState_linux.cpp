#include "sntp/os/IdUserState.h"

#include <cstdlib>

std::optional<std::filesystem::path> UserStateFolder() {
  // Only an absolute $XDG_STATE_HOME counts; a relative one is ignored, as XDG says.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
    return std::filesystem::path(state) / "quorvel";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return std::filesystem::path(home) / ".local" / "state" / "quorvel";
  return std::nullopt;
}
