#include "sntp/os/IdTlsModuleLoader.h"

#include <windows.h>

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

void* LoadTlsModule(const char* entry, std::string& why) {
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
    if (const FARPROC function = GetProcAddress(module, entry)) return reinterpret_cast<void*>(function);
    why = std::string("quorvel-tls.dll has no ") + entry;
    FreeLibrary(module);
  }
  return nullptr;
}
