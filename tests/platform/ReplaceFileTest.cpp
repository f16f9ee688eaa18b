/*
 * Checks that ReplaceFileWhole creates or overwrites a target with what a writer callback puts
 * into a TStream. Each test then checks what the target and its folder hold: old content kept when
 * the writer throws or the target is a folder, permission bits kept, a symbolic link written
 * through, and no extra entry left in the folder. FolderContent gives each test the folder's entry
 * names in sorted order, so a whole listing is compared with one vector.
 */
#include "platform/ReplaceFile.h"

#include "platform/Exception.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// directory_iterator gives entries in no set order, so sorting makes the comparison depend on the
// names alone.
std::vector<std::string> FolderContent(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(ReplaceFile, CreatesOrReplacesWithNothingLeftBeside) {
    TempDir dir;
    const std::string path = dir.file("out.pdf");
    ReplaceFileWhole(path, [](TStream& s) { s.Write("first, longer content"); });
    EXPECT_EQ(ReadFile(path), "first, longer content");
    // The shorter second content proves the target is cut to the new length: written over the old
    // bytes in place, it would read "second longer content".
    ReplaceFileWhole(path, [](TStream& s) { s.Write("second"); });
    EXPECT_EQ(ReadFile(path), "second");
    EXPECT_EQ(FolderContent(dir.path()), std::vector<std::string>{"out.pdf"});
}

TEST(ReplaceFile, WriterErrorLeavesTheOldFileAndPassesOnUnchanged) {
    TempDir dir;
    const std::string path = dir.file("out.pdf");
    WriteFile(path, "old");
    try {
        ReplaceFileWhole(path, [](TStream& s) {
            s.Write("half");
            // Thrown after "half" was written, so the old file must survive a partial write, and
            // the same exception type and text must reach the caller.
            throw EInvalidOperation("writer gave up");
        });
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "writer gave up");
    }
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(FolderContent(dir.path()), std::vector<std::string>{"out.pdf"});
}

TEST(ReplaceFile, KeepsPermissionBitsAndFollowsSymbolicLinks) {
    TempDir dir;
    const std::string real = dir.file("real.pdf");
    const std::string link = dir.file("link.pdf");
    WriteFile(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    fs::create_symlink(real, link);

    ReplaceFileWhole(link, [](TStream& s) { s.Write("new"); });

    // The link itself stays a link, so the replacement lands on the file it points to.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "new");
    struct stat status;
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type bits of
    // st_mode.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(FolderContent(dir.path()), (std::vector<std::string>{"link.pdf", "real.pdf"}));
}

TEST(ReplaceFile, TargetThatIsAFolderFailsNamingItAndLeavesNothing) {
    TempDir dir;
    fs::create_directory(dir.path() / "taken.pdf");
    try {
        ReplaceFileWhole(dir.file("taken.pdf"), [](TStream& s) { s.Write("x"); });
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + dir.file("taken.pdf") + "\": Is a directory");
    }
    EXPECT_EQ(FolderContent(dir.path()), std::vector<std::string>{"taken.pdf"});
}
