/*
 * Asks the shell for the folder, copies it into a path and frees the shell's buffer on either way
 * out.
 */
#include "sntp/os/IdUserState.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

std::optional<std::filesystem::path> UserStateFolder() {
  PWSTR folder = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder) != S_OK) {
    // The buffer must be freed after a failure too; null is allowed here.
    CoTaskMemFree(folder);
    return std::nullopt;
  }
  std::filesystem::path path = std::filesystem::path(folder) / L"Quorvel";
  CoTaskMemFree(folder);
  return path;
}
