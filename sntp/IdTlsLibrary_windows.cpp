#include "sntp/IdTlsLibrary.h"

#include <windows.h>

#include <string>

namespace {

// quorvel-tls.dll beside the program, by its full path: never a folder the search
// order would add.
std::wstring ModulePath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return {};
  const std::wstring program(path, length);
  return program.substr(0, program.rfind(L'\\') + 1) + L"quorvel-tls.dll";
}

}  // namespace

const TTlsLibrary* LoadTlsLibrary(std::string& why) {
  const HMODULE module = LoadLibraryExW(ModulePath().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    why = "quorvel-tls.dll: error " + std::to_string(GetLastError());
    return nullptr;
  }
  using TEntry = const TTlsLibrary* (*)();
  if (const auto entry = reinterpret_cast<TEntry>(reinterpret_cast<void*>(GetProcAddress(module, "QuorvelTlsLibrary"))))
    return entry();
  why = "quorvel-tls.dll has no QuorvelTlsLibrary";
  return nullptr;
}
