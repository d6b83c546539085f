#include "sntp/os/IdTlsModuleLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace {

constexpr char ModuleName[] = "libquorvel-tls.so";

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

void* LoadTlsModule(const char* entry, std::string& why) {
  why = "the program's own path is unknown";
  for (const std::filesystem::path& path : TlsModulePaths(ProgramPath())) {
    void* const module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      why = dlerror();
      continue;
    }
    if (void* const function = dlsym(module, entry)) return function;
    why = std::string(ModuleName) + " has no " + entry;
    dlclose(module);
  }
  return nullptr;
}
