// The system libraries the program binds at the first call of one of their functions
// (delay-loaded) come from the system folder alone, never from the program's folder or
// the working folder, where anyone may have left a file of that name.

#include <windows.h>
#include <delayimp.h>

#include <string>

#include "sntp/os/IdLibrarySearch.h"

namespace {

FARPROC WINAPI LoadFromSystemFolder(unsigned notification, PDelayLoadInfo load) {
  if (notification != dliNotePreLoadLibrary) return nullptr;
  std::string path(MAX_PATH, '\0');
  const UINT length = GetSystemDirectoryA(path.data(), static_cast<UINT>(path.size()));
  if (length == 0 || length >= path.size()) return nullptr;
  path.resize(length);
  path += '\\';
  path += load->szDll;
  return reinterpret_cast<FARPROC>(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

}  // namespace

// The delay-load helper asks this hook before it loads a library itself.
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = LoadFromSystemFolder;
}

bool IdSearchSystemFolderAlone() {
  // Looked up, as Windows 7 without its update has no such function.
  using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
  const auto set = reinterpret_cast<TSetDefaultDllDirectories>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  return set != nullptr && set(LOAD_LIBRARY_SEARCH_SYSTEM32) != 0;
}
