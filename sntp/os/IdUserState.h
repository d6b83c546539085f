#pragma once
// Where this program keeps what it must remember of one user between runs, one file
// per platform: on Linux $XDG_STATE_HOME/quorvel (~/.local/state/quorvel by default),
// on Windows the user's local application data, Quorvel. Not made here.

#include <filesystem>
#include <optional>

// The folder; nothing when the system tells no such place for this user.
std::optional<std::filesystem::path> UserStateFolder();
