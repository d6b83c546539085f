#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sntp/os/IdTlsModuleLoader.h"

namespace {

using TPaths = std::vector<std::filesystem::path>;

struct LoaderCase {
  const char* Name;
  std::filesystem::path Program;
  TPaths Modules;  // where the module is looked for, in order, each made plain
};

class TlsLoaderTest : public testing::TestWithParam<LoaderCase> {};

// The program, which holds the right to set the clock, takes its TLS module only from
// beside itself or from where installing puts it, each by a whole path; from nowhere
// when its own path is unknown or not whole, never from a search path or the working
// folder.
TEST_P(TlsLoaderTest, ModuleIsTakenOnlyByAWholePathFromTheProgramsPlace) {
  TPaths modules;
  for (const std::filesystem::path& path : TlsModulePaths(GetParam().Program)) {
    EXPECT_TRUE(path.is_absolute()) << path;
    modules.push_back(path.lexically_normal());
  }
  EXPECT_EQ(modules, GetParam().Modules);
}

#if defined(_WIN32)
INSTANTIATE_TEST_SUITE_P(
    Programs, TlsLoaderTest,
    testing::Values(LoaderCase{"installed", L"C:\\Program Files\\Quorvel\\quorvel.exe",
                               {L"C:\\Program Files\\Quorvel\\quorvel-tls.dll"}},
                    LoaderCase{"unknown", L"", {}}, LoaderCase{"bareName", L"quorvel.exe", {}},
                    LoaderCase{"driveRelative", L"C:quorvel.exe", {}},
                    LoaderCase{"noDrive", L"\\Quorvel\\quorvel.exe", {}}),
    [](const auto& info) { return std::string(info.param.Name); });
#else
INSTANTIATE_TEST_SUITE_P(
    Programs, TlsLoaderTest,
    testing::Values(LoaderCase{"installed", "/usr/bin/quorvel",
                               {"/usr/bin/libquorvel-tls.so", "/usr/" QUORVEL_TLS_MODULE_INSTALL_DIR "/libquorvel-tls.so"}},
                    LoaderCase{"unknown", "", {}}, LoaderCase{"bareName", "quorvel", {}},
                    LoaderCase{"relative", "build/quorvel", {}}),
    [](const auto& info) { return std::string(info.param.Name); });
#endif

}  // namespace
