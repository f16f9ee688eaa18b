// The program's entry: the window, or the batch command, or the help and
// version texts.
//
// The same source makes two programs. `pictobind`, the command that users and
// the desktop start, answers the batch command, help and version without the
// windowing toolkit: loading its libraries alone takes longer than the batch
// command needs for a small job. For the window it starts the window program
// (PICTOBIND_WINDOW_PROGRAM) in its place, with the same arguments.

#include "app/AppInfo.h"
#include "app/BatchCommand.h"

#ifdef PICTOBIND_WINDOW_PROGRAM
#include "app/ErrorReport.h"
#include "app/Rw_ini.h"
#include "app/ShellServices.h"
#include "app/Unit1.h"
#else
#include "platform/Exception.h"

#include <cerrno>
#include <filesystem>
#endif

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

#ifdef PICTOBIND_WINDOW_PROGRAM

int RunWindow(int argc, char** argv) {
    TApplication application(argc, argv);
    QApplication::setApplicationName("pictobind");
    QApplication::setApplicationDisplayName(AppInfo::Title);
    // Qt has taken its own options out of argv; the rest are the files.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    TDesktopShell shell;
    TForm1 form(shell, DefaultSettingsFile(), std::move(arguments));
    form.show();
    form.activateWindow();
    return QApplication::exec();
}

#else

// The window program: beside this one in a build folder, in its own folder
// under libexec once installed.
std::string WindowProgram() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    const fs::path beside = folder / PICTOBIND_WINDOW_NAME;
    if (error || access(beside.c_str(), X_OK) == 0) return beside.string();
    return (folder / PICTOBIND_WINDOW_INSTALLED / PICTOBIND_WINDOW_NAME).lexically_normal().string();
}

// argv[0] stays as it is: the window takes its class name from it.
int RunWindow(int, char** argv) {
    const std::string program = WindowProgram();
    execv(program.c_str(), argv);
    std::cerr << "pictobind: cannot start the window program \"" << program
              << "\": " << SystemReason(errno) << '\n';
    return 127;
}

#endif

} // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::cout << AppInfo::Usage();
        return 0;
    }
    if (first == "--version") {
        std::cout << "pictobind " << AppInfo::Version() << '\n';
        return 0;
    }
    if (first == "--batch") {
        // No QApplication: the batch command runs where there is no display.
        return RunBatchCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout,
                               std::cerr, isatty(STDERR_FILENO) == 1);
    }
    return RunWindow(argc, argv);
}
