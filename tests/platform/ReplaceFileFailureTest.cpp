// Replacing a file when the disk or the system says no, or the process dies
// while writing: the old file stays byte for byte, and nothing is left beside it.

#include "platform/ReplaceFile.h"

#include "platform/Exception.h"
#include "support/FailureSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::FolderContent;
using testsupport::ReadFile;
using testsupport::RunInChild;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The content each test writes first and Aftermath demands back byte for byte; its CR LF pair
// means a rewrite that changed line ends would also fail the comparison.
const std::string kOld = "%PDF-1.2 the previous file\r\n";

// Writes count blocks of 1 << 20 = 1,048,576 bytes, so WriteMegabytes(s, 2) puts 2,097,152 bytes
// into the stream.
void WriteMegabytes(TStream& stream, int count) {
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < count; ++i)
        stream.Write(block);
}

// What went wrong with `path` and its folder after a failed replacement.
std::string Aftermath(const std::string& folder, const std::string& path) {
    // Returns an empty string only when both checks hold; content is checked first, so a changed
    // file is reported even when extra entries exist as well.
    if (ReadFile(path) != kOld) return "the old file changed";
    // Every caller names its target out.pdf, so exactly one entry means no temporary was left in
    // the folder.
    if (FolderContent(folder) != std::vector<std::string>{"out.pdf"})
        return "something left beside it";
    return {};
}

// The error text of replacing `path` with `megabytes` of data; empty when none.
template <class E> std::string ReplaceError(const std::string& path, int megabytes) {
    // Only E is caught and turned into its message; any other exception leaves this function, and
    // a replacement that succeeds yields an empty string.
    try {
        ReplaceFileWhole(path, [&](TStream& s) { WriteMegabytes(s, megabytes); });
    } catch (const E& e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(ReplaceFileFailure, AProcessKilledWhileWritingLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    // A killed process cleans nothing up, so only a temporary without a name vanishes by itself;
    // where the file system cannot make one, the test does not apply.
    if (!testsupport::HaveUnnamedFiles(dir.path().string()))
        GTEST_SKIP() << "this file system has no unnamed files (O_TMPFILE)";
    const std::string path = dir.file("out.pdf");
    WriteFile(path, kOld);
    const std::string result = RunInChild([&] {
        ReplaceFileWhole(path, [](TStream& s) {
            WriteMegabytes(s, 2);
            // SIGKILL cannot be caught, so the child dies inside the writer with 2 MiB written,
            // and ReplaceFileWhole neither finishes nor unwinds.
            raise(SIGKILL);
        });
        return std::string("not killed");
    });
    EXPECT_EQ(result, "killed by signal 9");
    EXPECT_EQ(Aftermath(dir.path().string(), path), "");
}

TEST(ReplaceFileFailure, AFileSizeLimitFailsWithTheReason) {
    TempDir dir;
    const std::string path = dir.file("out.pdf");
    WriteFile(path, kOld);
    const std::string result = RunInChild([&] {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG, shown as File too large,
        // instead of ending the child.
        signal(SIGXFSZ, SIG_IGN);
        // 64 KiB, or 65,536 bytes, against the 1,048,576 bytes the writer sends; set in the child,
        // so the test process keeps its own limit.
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        return ReplaceError<EWriteError>(path, 1);
    });
    EXPECT_EQ(result, "Cannot write file \"" + path + "\": File too large");
    EXPECT_EQ(Aftermath(dir.path().string(), path), "");
}

TEST(ReplaceFileFailure, AFullDiskFailsWithTheReason) {
    TempDir dir;
    const std::string folder = dir.file("small");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/out.pdf";
    const std::string result = RunInChild([&]() -> std::string {
        // The tmpfs is mounted in the child only, so every check runs there and comes back as
        // text; 262,144 bytes cannot hold the 1 MiB written.
        if (!testsupport::MountSmallTmpfs(folder, 256 * 1024)) return "SKIP";
        WriteFile(path, kOld);
        const std::string error = ReplaceError<EWriteError>(path, 1);
        if (error != "Cannot write file \"" + path + "\": No space left on device")
            return "error: " + error;
        return Aftermath(folder, path);
    });
    if (result == "SKIP") GTEST_SKIP() << "no private tmpfs here (needs root and mount namespaces)";
    EXPECT_EQ(result, "");
}

TEST(ReplaceFileFailure, AFileThatMayNotBeWrittenIsNotReplaced) {
    TempDir dir;
    const std::string path = dir.file("out.pdf");
    WriteFile(path, kOld);
    std::string reason;
    std::optional<testsupport::TImmutable> immutable;
    if (geteuid() == 0) {
        // Root writes whatever the permission bits say; only an immutable file
        // is closed to it.
        immutable.emplace(path);
        if (!immutable->Applied()) GTEST_SKIP() << "chattr +i is not available here";
        reason = "Operation not permitted";
    } else {
        // 0444 leaves no write bit for anyone, so a process that is not root gets EACCES.
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        reason = "Permission denied";
    }
    EXPECT_EQ(ReplaceError<EFCreateError>(path, 1),
              "Cannot create file \"" + path + "\": " + reason);
    immutable.reset();
    EXPECT_EQ(Aftermath(dir.path().string(), path), "");
}

TEST(ReplaceFileFailure, AFolderThatMayNotBeWrittenFailsWithTheReason) {
    TempDir dir;
    const std::string folder = dir.file("locked");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/out.pdf";
    WriteFile(path, kOld);
    std::string reason;
    std::optional<testsupport::TImmutable> immutable;
    if (geteuid() == 0) {
        immutable.emplace(folder);
        if (!immutable->Applied()) GTEST_SKIP() << "chattr +i is not available here";
        reason = "Operation not permitted";
    } else {
        // 0555 takes the write bit off the folder, so no new entry can be made in it.
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        reason = "Permission denied";
    }
    EXPECT_EQ(ReplaceError<EFCreateError>(path, 1),
              "Cannot create file \"" + path + "\": " + reason);
    immutable.reset();
    // Write permission is given back after the TImmutable is destroyed, so the folder can be
    // cleared with dir.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(Aftermath(folder, path), "");
}

TEST(ReplaceFileFailure, WhereUnnamedFilesCannotBeNamedANamedTemporaryDoesTheJob) {
    TempDir dir;
    const std::string path = dir.file("out.pdf");
    WriteFile(path, kOld);
    const std::string result = RunInChild([&]() -> std::string {
        // Without /proc an unnamed file could never be given a name.
        if (!testsupport::MountSmallTmpfs("/proc", 4096)) return "SKIP";
        // With /proc covered, this replacement has to go through a named temporary; all checks run
        // in the child, where the mount is visible.
        ReplaceFileWhole(path, [](TStream& s) { s.Write("new content"); });
        if (ReadFile(path) != "new content") return "not replaced";
        if (FolderContent(dir.path().string()) != std::vector<std::string>{"out.pdf"})
            return "something left beside it";
        return {};
    });
    if (result == "SKIP") GTEST_SKIP() << "no private mount namespace here to hide /proc";
    EXPECT_EQ(result, "");
}
