#include "sntp/nts/IdTlsLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace {

constexpr char ModuleName[] = "libquorvel-tls.so";
constexpr char EntryName[] = "QuorvelTlsLibrary";

// The running program's path; empty where the system doesn't tell.
std::filesystem::path ProgramPath() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  return std::string(path, static_cast<std::size_t>(length));
}

}  // namespace

std::vector<std::filesystem::path> TlsModulePaths(const std::filesystem::path& program) {
  if (!program.is_absolute() || !program.has_filename()) return {};
  const std::filesystem::path folder = program.parent_path();
  return {folder / ModuleName, folder / QUORVEL_TLS_MODULE_DIR / ModuleName};
}

const TTlsLibrary* LoadTlsLibrary(std::string& why) {
  why = "the program's own path is unknown";
  for (const std::filesystem::path& path : TlsModulePaths(ProgramPath())) {
    void* const module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      why = dlerror();
      continue;
    }
    using TEntry = const TTlsLibrary* (*)();
    if (const auto entry = reinterpret_cast<TEntry>(dlsym(module, EntryName))) return entry();
    why = std::string(ModuleName) + " has no " + EntryName;
    dlclose(module);
  }
  return nullptr;
}
