// Settings files that are not what the program wrote: garbage, far too large,
// or no file at all. Loading gives the defaults and never waits; saving never
// destroys what it could not read.

#include "app/Rw_ini.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Make builds the unusable thing at the path. Replaced says whether SaveSettings is expected to
// write over it, or to throw and leave it as it was.
struct Case {
    std::string Name;
    std::function<void(const std::string& path)> Make;
    bool Replaced; // whether saving may replace it
};

// Valid settings followed by just over 1 MiB of ';'. Top=5 inside it still loads as 0, so the size
// alone makes the file unusable.
std::string Huge() {
    std::string text = "[Pos]\nTop=5\nLeft=6\n[App]\nDoLaunch=1\n";
    text.append((std::size_t(1) << 20) + 1, ';');
    return text;
}

// Since 151 and 256 share no factor, i * 151 + 7 runs through all 256 byte values before
// repeating.
std::string Garbage() {
    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += static_cast<char>((i * 151 + 7) % 256);
    return bytes;
}

} // namespace

TEST(SettingsRobustness, UnusableFilesLoadAsDefaultsAndAreNotDestroyed) {
    const std::vector<Case> cases = {
        {"garbage", [](const std::string& p) { WriteFile(p, Garbage()); }, true},
        {"nul bytes and lone carriage returns",
         [](const std::string& p) { WriteFile(p, std::string("\0[Pos]\rTop=5\r\0", 15)); }, true},
        {"larger than any settings file", [](const std::string& p) { WriteFile(p, Huge()); },
         false},
        {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const std::string path = dir.file("p.ini");
        c.Make(path);
        TSettings settings(path);
        // Set to 9 so that a 0 after loading proves the load reset them.
        settings.Top = settings.Left = settings.DoLaunch = 9;
        settings.LoadSettings();
        EXPECT_EQ(settings.Top, 0);
        EXPECT_EQ(settings.Left, 0);
        EXPECT_EQ(settings.DoLaunch, 0);

        // symlink_status reports the path's own type, not the type of whatever a link points to.
        const auto typeBefore = std::filesystem::symlink_status(path).type();
        const bool regular = typeBefore == std::filesystem::file_type::regular;
        const std::string before = regular ? ReadFile(path) : std::string();
        settings.DoLaunch = 1;
        if (c.Replaced) {
            settings.SaveSettings();
            EXPECT_EQ(ReadSettingsText(ReadFile(path)).DoLaunch, 1);
        } else {
            EXPECT_THROW(settings.SaveSettings(), EIniFileException);
            if (regular) {
                EXPECT_EQ(ReadFile(path), before);
            }
            EXPECT_EQ(std::filesystem::symlink_status(path).type(), typeBefore);
        }
        // The path itself must be the only entry in the folder.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1)
            << "no temporary file is left";
    }
}

// Section and key names ignore case and spaces around the key and value are trimmed, so " left =
// 0x10 " under [POS] reads as 16; Top under [Other] is not taken. Writing {3, -4, 1}, which the
// output shows as Top, Left and DoLaunch, replaces Left in place, adds Top at the end of its
// section, keeps CRLF, and fills the trailing empty [App] with a line end added.
TEST(SettingsRobustness, TextFunctionsKeepEveryOtherLine) {
    const std::string text = "; note\r\n[Other]\r\nTop=1\r\n[POS]\r\n left = 0x10 \r\n[App]";
    const TSettingsValues read = ReadSettingsText(text);
    EXPECT_EQ(read.Top, 0);
    EXPECT_EQ(read.Left, 16);
    EXPECT_EQ(WriteSettingsText(text, {3, -4, 1}),
              "; note\r\n[Other]\r\nTop=1\r\n[POS]\r\nLeft=-4\r\nTop=3\r\n[App]\r\nDoLaunch=1\r\n");
}
