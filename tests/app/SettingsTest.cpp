/*
 * Checks the settings store: IniTextToInt's parsing rules, TSettings loading Top and Left from
 * [Pos] and DoLaunch from [App], saving that edits values in place and keeps every other line, the
 * error raised when the file cannot be written, and SettingsFileFor's choice of where the file
 * lives. Each test works in a fresh TempDir.
 */
#include "app/Rw_ini.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// The whole text must be an integer: decimal with at most one sign and no overflow, or 0x/0X
// followed by up to 8 hex digits read as a 32-bit pattern, so 0xFFFFFFFF gives -1. Anything else
// gives the second argument.
TEST(IniTextToInt, ReadsDecimalAndHexadecimalAndGivesDefaultOtherwise) {
    const struct {
        const char* Text;
        int Expected;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"-1200", -1200},
        {"+7", 7},
        {"0x20", 32},
        {"0X1f", 31},
        {"0xFFFFFFFF", -1},
        {"0x7fffffff", 2147483647},
        {"0x", 0},
        {"0x-5", 0},
        {"0x1G", 0},
        {"0x123456789", 0},
        {"abc", 0},
        {"", 0},
        {"12abc", 0},
        {"$20", 0},
        {"2147483647", 2147483647},
        {"2147483648", 0},
        {"-2147483648", -2147483648},
        {"--1", 0},
        {"+-1", 0},
        {"1.5", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IniTextToInt(c.Text, 0), c.Expected) << c.Text;
    EXPECT_EQ(IniTextToInt("abc", 9), 9);
}

TEST(Settings, ReadsTheThreeValuesWithTheReadingRules) {
    TempDir dir;
    // Left=abc is not an error; it falls back to 0.
    WriteFile(dir.file("p.ini"), "[Pos]\nTop=0x20\nLeft=abc\n[App]\nDoLaunch=5\n");
    TSettings settings(dir.file("p.ini"));
    settings.LoadSettings();
    EXPECT_EQ(settings.Top, 32);
    EXPECT_EQ(settings.Left, 0);
    EXPECT_EQ(settings.DoLaunch, 5);
}

TEST(Settings, MissingFileSectionsOrKeysGiveZero) {
    TempDir dir;
    TSettings settings(dir.file("none.ini"));
    settings.Top = settings.Left = settings.DoLaunch = 3;
    settings.LoadSettings();
    EXPECT_EQ(settings.Top, 0);
    EXPECT_EQ(settings.Left, 0);
    EXPECT_EQ(settings.DoLaunch, 0);

    // Top under [Other] does not count, so Top stays 0.
    WriteFile(dir.file("part.ini"), "[Pos]\nLeft=-1200\n[Other]\nTop=9\n");
    TSettings part(dir.file("part.ini"));
    part.LoadSettings();
    EXPECT_EQ(part.Top, 0);
    EXPECT_EQ(part.Left, -1200);
    EXPECT_EQ(part.DoLaunch, 0);
}

TEST(Settings, SectionAndKeyNamesIgnoreCase) {
    TempDir dir;
    WriteFile(dir.file("p.ini"), "[pos]\ntop = 12\n");
    TSettings settings(dir.file("p.ini"));
    settings.LoadSettings();
    EXPECT_EQ(settings.Top, 12);
}

TEST(Settings, FirstSaveCreatesTheFile) {
    TempDir dir;
    TSettings settings(dir.file("new.ini"));
    settings.Top = -5;
    settings.Left = 300;
    settings.DoLaunch = 0;
    settings.SaveSettings();
    // A new file gets [Pos] with Top then Left, a blank line, then [App].
    EXPECT_EQ(ReadFile(dir.file("new.ini")), "[Pos]\nTop=-5\nLeft=300\n\n[App]\nDoLaunch=0\n");
}

TEST(Settings, SaveReplacesValuesInPlaceAndKeepsEverythingElse) {
    TempDir dir;
    WriteFile(dir.file("p.ini"), "; kept\n[Other]\nName=value with spaces\n"
                                 "[Pos]\nLeft=1\nExtra=x\nTop=2\n");
    TSettings settings(dir.file("p.ini"));
    settings.Top = 20;
    settings.Left = 10;
    settings.DoLaunch = 1;
    settings.SaveSettings();
    // The comment, the other section, the unknown Extra key and the Left/Top order are kept; the
    // missing [App] is appended after a blank line.
    EXPECT_EQ(ReadFile(dir.file("p.ini")), "; kept\n[Other]\nName=value with spaces\n"
                                           "[Pos]\nLeft=10\nExtra=x\nTop=20\n\n"
                                           "[App]\nDoLaunch=1\n");
    TSettings again(dir.file("p.ini"));
    again.LoadSettings();
    EXPECT_EQ(again.Top, 20);
    EXPECT_EQ(again.Left, 10);
    EXPECT_EQ(again.DoLaunch, 1);
}

TEST(Settings, MissingKeyJoinsItsSectionAndLineEndsAreKept) {
    TempDir dir;
    WriteFile(dir.file("p.ini"), "[App]\r\nDoLaunch=5\r\n\r\n[Pos]\r\nLeft=3\r\n\r\n[Z]\r\nk=v");
    TSettings settings(dir.file("p.ini"));
    settings.LoadSettings();
    EXPECT_EQ(settings.DoLaunch, 5);
    settings.DoLaunch = 1;
    settings.SaveSettings();
    // The missing Top joins [Pos] after Left, before the blank line that ends the section; added
    // lines use CRLF, and the final "k=v" gets a line end.
    EXPECT_EQ(ReadFile(dir.file("p.ini")), "[App]\r\nDoLaunch=1\r\n\r\n[Pos]\r\nLeft=3\r\nTop=0\r\n"
                                           "\r\n[Z]\r\nk=v\r\n");
}

TEST(Settings, FailingWriteNamesTheFileAndLeavesNothingBehind) {
    TempDir dir;
    WriteFile(dir.file("plain-file"), "x");
    // The folder part is a regular file, so the settings file cannot be created.
    const std::string path = dir.file("plain-file") + "/p.ini";
    TSettings settings(path);
    try {
        settings.SaveSettings();
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        // The message begins with the path it failed on.
        EXPECT_EQ(std::string(e.what()), path + " に書き込めません");
    }
    EXPECT_EQ(ReadFile(dir.file("plain-file")), "x");
}

TEST(Settings, AFileThatCannotBeReadIsNotReplaced) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("p.ini")); // a folder where the file should be
    TSettings settings(dir.file("p.ini"));
    EXPECT_THROW(settings.SaveSettings(), EIniFileException);
    // The folder is left as it was, and no temporary file appears beside it.
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("p.ini")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(SettingsFile, BesideTheExecutableWhenItsFolderIsWritable) {
    TempDir dir;
    // The file sits beside the executable, with the executable's extension replaced by .ini and
    // its letter case kept.
    EXPECT_EQ(SettingsFileFor(dir.file("pictobind"), "/xdg", "/home/u"), dir.file("pictobind.ini"));
    EXPECT_EQ(SettingsFileFor(dir.file("Pictobind.exe"), "/xdg", "/home/u"),
              dir.file("Pictobind.ini"));
}

TEST(SettingsFile, InTheUsersConfigurationFolderOtherwise) {
    TempDir dir;
    WriteFile(dir.file("file"), "");
    const std::string unwritable = dir.file("file") + "/pictobind"; // its folder is a file
    // XDG_CONFIG_HOME-style folder first; when that is null or relative, the file falls back to
    // .config under the home folder.
    EXPECT_EQ(SettingsFileFor(unwritable, "/xdg", "/home/u"), "/xdg/pictobind/pictobind.ini");
    EXPECT_EQ(SettingsFileFor(unwritable, nullptr, "/home/u"),
              "/home/u/.config/pictobind/pictobind.ini");
    EXPECT_EQ(SettingsFileFor(unwritable, "relative", "/home/u"),
              "/home/u/.config/pictobind/pictobind.ini");
}

TEST(SettingsFile, TheConfigurationFolderIsCreatedOnSave) {
    TempDir dir;
    // Saving creates the missing config/pictobind folders.
    TSettings settings(dir.file("config/pictobind/pictobind.ini"));
    settings.DoLaunch = 1;
    settings.SaveSettings();
    EXPECT_EQ(ReadFile(dir.file("config/pictobind/pictobind.ini")),
              "[Pos]\nTop=0\nLeft=0\n\n[App]\nDoLaunch=1\n");
}
