#include "app/AppInfo.h"

namespace AppInfo {

std::string Version() {
    return PICTOBIND_VERSION;
}

std::string Usage() {
    return "Usage: pictobind [FILE.jpg...]\n"
           "       pictobind --batch [-o OUT.pdf] FILE.jpg...\n"
           "Turns JPEG photos or scans into one PDF, one image per page.\n";
}

std::string MakerUrl() {
    return PICTOBIND_MAKER_URL;
}

std::string SupportEmail() {
    return PICTOBIND_SUPPORT_EMAIL;
}

} // namespace AppInfo
