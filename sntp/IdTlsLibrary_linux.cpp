#include "sntp/IdTlsLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace {

constexpr char ModuleName[] = "libquorvel-tls.so";
constexpr char EntryName[] = "QuorvelTlsLibrary";

// The folder of the running program: the module sits beside it in a build folder.
std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string program(path, static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

}  // namespace

const TTlsLibrary* LoadTlsLibrary(std::string& why) {
  // Beside the program (a build folder), then where installing puts it, relative to
  // the program; never a search path the environment could change (the installed
  // program holds a capability).
  const std::string program = ProgramFolder();
  for (const std::string& folder : {program, program + QUORVEL_TLS_MODULE_DIR + "/"}) {
    void* const module = dlopen((folder + ModuleName).c_str(), RTLD_NOW | RTLD_LOCAL);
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
