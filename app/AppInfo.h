#pragma once
// The program's name, version and usage text, shared by the window and the
// batch command, and the maker's addresses, which are values of the build
// (CMake cache variables PICTOBIND_MAKER_URL and PICTOBIND_SUPPORT_EMAIL).

#include <string>

namespace AppInfo {
inline constexpr const char* Title = "Pictobind";
inline constexpr const char* MakerName = "Quenlode";
std::string Version();
std::string Usage();
std::string MakerUrl();
std::string SupportEmail();
} // namespace AppInfo
