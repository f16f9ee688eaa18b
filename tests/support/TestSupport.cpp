/*
 * Test helpers for all layers: a temporary folder that removes itself, whole-file binary read and
 * write, a child-process runner that returns the exit code and the merged output, a lookup of
 * programs on PATH, masking of PDF date strings, and capture of an Exception message.
 */
#include "support/TestSupport.h"

#include "platform/Exception.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the buffer must be
    // writable; pattern.data() gives a writable buffer since C++17.
    std::string pattern = (std::filesystem::temp_directory_path() / "pictobind-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    Path = pattern;
}

TempDir::~TempDir()
{
    // Every filesystem call uses the error_code overload, so the destructor never throws and
    // failures are silently skipped.
    std::error_code ignored;
    // Tests may leave read-only folders behind; make them writable before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(Path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Write access is granted before the iterator moves on, so it can then descend into a
        // folder that was read-only.
        if (it->is_directory(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    // The iterator does not visit the root itself, so the root gets its permissions here.
    std::filesystem::permissions(Path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(Path, ignored);
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

CommandResult RunCommand(const std::vector<std::string>& arguments)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        // Both stdout and stderr go to the same pipe, so Output holds them interleaved.
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // This is reached only when execvp fails; _exit skips the stdio flushing and atexit
        // handlers copied from the parent, and 127 is the code a shell uses for a missing command.
        _exit(127);
    }
    // The parent must close its write end, or read never sees end-of-file and the loop blocks.
    close(pipeFds[1]);
    CommandResult result;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.Output.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by signal 9 gives 128 + 9 = 137.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

bool HaveTool(const std::string& name)
{
    // The name is passed as $0, so the shell treats it as data, not as script text; command -v
    // fails when nothing is found.
    return RunCommand({"sh", "-c", "command -v \"$0\" >/dev/null", name}).ExitCode == 0;
}

std::string MaskDates(std::string pdf)
{
    // Only the fourteen digits after "D:" are replaced; any time-zone suffix after them is kept.
    static const std::regex date("D:[0-9]{14}");
    return std::regex_replace(pdf, date, "D:00000000000000");
}

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        // Only Exception is caught, so other exceptions propagate; an Exception with an empty
        // message also yields "".
        return e.what();
    }
    return "";
}

} // namespace testsupport
