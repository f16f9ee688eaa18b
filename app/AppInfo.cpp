/*
 * Supplies the text the program gives about itself. The version, maker URL and support address are
 * macros that the build defines, and each is returned as a new std::string.
 */
#include "app/AppInfo.h"

namespace AppInfo {

// The build must define the macro as a string literal, or this file does not compile.
std::string Version() {
    return PICTOBIND_VERSION;
}

// Printed for --help by the batch command; the exit statuses it lists are the kWritten,
// kNothingWritten and kUsageError values in BatchCommand.cpp, and the three must agree.
std::string Usage() {
    return "Usage: pictobind [FILE.jpg...]\n"
           "       pictobind --batch [-o OUT.pdf] [-q] [--no-rotate] FILE.jpg...\n"
           "Turns JPEG photos or scans into one PDF, one image per page, with the JPEG\n"
           "data embedded unchanged. Without --batch the window opens with the files.\n"
           "\n"
           "  --batch            write the PDF without a window and print its path\n"
           "  -o, --output FILE  write to FILE instead of beside the first JPEG file\n"
           "  -q, --quiet        print neither the progress nor the path written\n"
           "      --no-rotate    keep photos as stored, ignoring their Exif orientation\n"
           "  -h, --help         show this help and exit\n"
           "      --version      show the version and exit\n"
           "\n"
           "Photos are turned upright as their Exif orientation says. On a terminal the\n"
           "progress is shown on standard error.\n"
           "Files that are not .jpg or .jpeg files, or cannot be read, are left out and\n"
           "reported on standard error. The exit status is 0 when a PDF was written,\n"
           "1 when none was, and 2 for a wrong command line.\n";
}

std::string MakerUrl() {
    return PICTOBIND_MAKER_URL;
}

std::string SupportEmail() {
    return PICTOBIND_SUPPORT_EMAIL;
}

} // namespace AppInfo
