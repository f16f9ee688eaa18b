#pragma once
// The program's name, version and usage text, shared by the window and the
// batch command.

#include <string>

namespace AppInfo {
inline constexpr const char* Title = "Pictobind";
std::string Version();
std::string Usage();
} // namespace AppInfo
