// The program's entry: the window, or the batch command, or the help and
// version texts.

#include "app/AppInfo.h"
#include "app/BatchCommand.h"
#include "app/ErrorReport.h"
#include "app/Rw_ini.h"
#include "app/ShellServices.h"
#include "app/Unit1.h"
#include "platform/CodePage.h"

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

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
