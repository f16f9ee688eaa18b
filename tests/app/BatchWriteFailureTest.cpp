// The batch command when its PDF cannot be written: a full disk, a folder or a
// file that may not be changed. The PDF that was there stays byte for byte,
// nothing is left beside it, and the message says why.

#include "support/FailureSupport.h"
#include "support/JpegFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::CommandResult;
using testsupport::FolderContent;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::RunInChild;
using testsupport::TempDir;
using testsupport::TImmutable;
using testsupport::WriteFile;

namespace {

const std::string kOld = "%PDF-1.2 the previous file\r\n";

// A photo of more than half a megabyte, most of it a filler segment.
std::string LargeJpeg(const TempDir& dir) {
    testsupport::JpegFixture fixture;
    fixture.AppBytes = 512 * 1024;
    testsupport::WriteJpeg(dir.file("large.jpg"), fixture);
    return dir.file("large.jpg");
}

// What went wrong when the batch command wrote `pdf` from `jpeg`, expecting it
// to fail with `reason`; empty when it failed so and changed nothing.
std::string FailedWrite(const std::string& jpeg, const std::string& pdf,
                        const std::string& reason) {
    const std::string folder = std::filesystem::path(pdf).parent_path().string();
    const CommandResult result = RunCommand({PICTOBIND_EXE, "--batch", "-o", pdf, jpeg});
    const std::string expected = "pictobind: no PDF written: " + reason + "\n";
    if (result.ExitCode != 1 || result.Output != expected)
        return "exit " + std::to_string(result.ExitCode) + ", said: " + result.Output;
    if (ReadFile(pdf) != kOld) return "the previous PDF changed";
    if (FolderContent(folder) != std::vector<std::string>{"out.pdf"})
        return "something was left beside it";
    return {};
}

} // namespace

TEST(BatchWriteFailure, AFullDiskKeepsThePreviousPdf) {
    TempDir dir;
    const std::string jpeg = LargeJpeg(dir);
    const std::string folder = dir.file("small");
    std::filesystem::create_directory(folder);
    const std::string pdf = folder + "/out.pdf";
    const std::string result = RunInChild([&]() -> std::string {
        if (!testsupport::MountSmallTmpfs(folder, 128 * 1024)) return "SKIP";
        WriteFile(pdf, kOld);
        return FailedWrite(jpeg, pdf, "Cannot write file \"" + pdf + "\": No space left on device");
    });
    if (result == "SKIP") GTEST_SKIP() << "no private tmpfs here (no mount namespaces)";
    EXPECT_EQ(result, "");
}

TEST(BatchWriteFailure, AFolderOrFileThatMayNotBeChangedKeepsThePreviousPdf) {
    TempDir dir;
    const std::string jpeg = LargeJpeg(dir);
    for (const bool lockFolder : {true, false}) {
        SCOPED_TRACE(lockFolder ? "folder" : "file");
        const std::string folder = dir.file(lockFolder ? "locked folder" : "locked file");
        std::filesystem::create_directory(folder);
        const std::string pdf = folder + "/out.pdf";
        WriteFile(pdf, kOld);
        const std::string locked = lockFolder ? folder : pdf;
        std::optional<TImmutable> immutable;
        std::string reason = "Permission denied";
        if (geteuid() == 0) {
            // Root writes whatever the permission bits say; only an immutable
            // file or folder is closed to it.
            immutable.emplace(locked);
            if (!immutable->Applied()) GTEST_SKIP() << "chattr +i is not available here";
            reason = "Operation not permitted";
        } else {
            ASSERT_EQ(chmod(locked.c_str(), lockFolder ? 0555 : 0444), 0);
        }
        EXPECT_EQ(FailedWrite(jpeg, pdf, "Cannot create file \"" + pdf + "\": " + reason), "");
        immutable.reset();
        chmod(folder.c_str(), 0755);
    }
}
