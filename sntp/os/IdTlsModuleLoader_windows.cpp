#include "sntp/nts/IdTlsLibrary.h"

#include <windows.h>

#include <string>

namespace {

// The running program's path; empty where the system doesn't tell it whole.
std::filesystem::path ProgramPath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return {};
  return std::wstring(path, length);
}

}  // namespace

std::vector<std::filesystem::path> TlsModulePaths(const std::filesystem::path& program) {
  if (!program.is_absolute() || !program.has_filename()) return {};
  return {program.parent_path() / L"quorvel-tls.dll"};
}

const TTlsLibrary* LoadTlsLibrary(std::string& why) {
  why = "the program's own path is unknown";
  for (const std::filesystem::path& path : TlsModulePaths(ProgramPath())) {
    // What the module itself needs comes from its own folder and the system's, never
    // from the working folder or PATH.
    const HMODULE module =
        LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) {
      why = "quorvel-tls.dll: error " + std::to_string(GetLastError());
      continue;
    }
    using TEntry = const TTlsLibrary* (*)();
    if (const auto entry = reinterpret_cast<TEntry>(reinterpret_cast<void*>(GetProcAddress(module, "QuorvelTlsLibrary"))))
      return entry();
    why = "quorvel-tls.dll has no QuorvelTlsLibrary";
    FreeLibrary(module);
  }
  return nullptr;
}
