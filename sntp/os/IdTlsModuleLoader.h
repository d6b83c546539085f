#pragma once
// Finds and loads the program's TLS module (libquorvel-tls.so, quorvel-tls.dll), one
// file per platform. The program holds the right to set the clock, so the module is
// taken only by whole paths from the program's own place: never from a search path
// or the working folder.

#include <filesystem>
#include <string>
#include <vector>

// The address of the function `entry` the module exports; nothing, with `why` filled,
// when the module can't be loaded or has no such function.
void* LoadTlsModule(const char* entry, std::string& why);

// Where the module of the program at `program` may be, in the order tried: beside it
// (a build folder), then, on Linux, where installing puts it. Nothing unless `program`
// is a whole path.
std::vector<std::filesystem::path> TlsModulePaths(const std::filesystem::path& program);
