#pragma once
// Small helpers shared by the tests of every layer.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return Path; }
    std::string file(const std::string& name) const { return (Path / name).string(); }

private:
    std::filesystem::path Path;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

struct CommandResult {
    int ExitCode = -1;
    std::string Output; // standard output and standard error together
};
// Runs an argument vector (no shell) and collects what it prints.
CommandResult RunCommand(const std::vector<std::string>& arguments);
// True when the program is found on PATH.
bool HaveTool(const std::string& name);

// Replaces every "D:" date of fourteen digits by "D:00000000000000", so that
// whole files can be compared with golden files.
std::string MaskDates(std::string pdf);

// The message of the Exception the action throws, or "" when it throws none.
std::string ErrorOf(const std::function<void()>& action);

} // namespace testsupport
