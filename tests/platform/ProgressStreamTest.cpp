/*
 * Tests TProgressStream, which passes each write on to a target stream and then calls a callback
 * with the position after that write. An exception from the callback propagates, but the bytes
 * already written stay in the target. A file copy is handed to the target's own CopyFromFile as
 * one call.
 */
#include "platform/ProgressStream.h"

#include "platform/Exception.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

TEST(ProgressStream, PassesEverythingOnAndTellsThePositionAfterEachWrite) {
    TMemoryStream target;
    std::vector<std::int64_t> told;
    TProgressStream stream(target, [&](std::int64_t position) { told.push_back(position); });
    stream.Write("abc");
    stream.Write("defg");
    // Moving back and writing overwrites "b"; the callback gets 2, the position after this write,
    // not the stream size.
    stream.SetPosition(1);
    stream.Write("X");
    EXPECT_EQ(stream.Position(), 2);
    EXPECT_EQ(target.ToString(), "aXcdefg");
    EXPECT_EQ(told, (std::vector<std::int64_t>{3, 7, 2}));

    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("src"), "0123456789");
    const int fd = open(dir.file("src").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    stream.SetPosition(7);
    // Copies 5 bytes from offset 2 of "0123456789", which is "23456", to position 7, so the
    // callback reports 12.
    stream.CopyFromFile(fd, 2, 5, dir.file("src"));
    close(fd);
    EXPECT_EQ(target.ToString(), "aXcdefg23456");
    EXPECT_EQ(told.back(), 12);
}

TEST(ProgressStream, AnExceptionOfTheCallbackStopsTheWriting) {
    TMemoryStream target;
    TProgressStream stream(target, [](std::int64_t position) {
        if (position > 4) throw Exception("stopped");
    });
    stream.Write("abcd");
    // The callback sees position 5 only after "e" has reached the target.
    EXPECT_THROW(stream.Write("e"), Exception);
    EXPECT_EQ(target.ToString(), "abcde") << "what was written stays written";
}

namespace {

// Takes note of how the bytes arrive: a file copy must reach the target as one,
// so that a file stream's copy from file to file is not lost behind the wrapper.
class TCopyNotingStream final : public TMemoryStream {
public:
    // Records each call before forwarding it, so the test can count how many copies arrive and
    // with what arguments.
    void CopyFromFile(int fd, std::int64_t offset, std::int64_t count,
                      const std::string& path) override {
        Copies.push_back({offset, count, path});
        TMemoryStream::CopyFromFile(fd, offset, count, path);
    }
    struct TCopy {
        std::int64_t Offset, Count;
        std::string Path;
        // A defaulted comparison lets whole vectors of copies be compared with EXPECT_EQ.
        bool operator==(const TCopy&) const = default;
    };
    std::vector<TCopy> Copies;
};

} // namespace

TEST(ProgressStream, HandsAFileCopyToTheTargetsOwnCopy) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("src"), "0123456789");
    const int fd = open(dir.file("src").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    TCopyNotingStream target;
    std::vector<std::int64_t> told;
    TProgressStream stream(target, [&](std::int64_t position) { told.push_back(position); });
    stream.CopyFromFile(fd, 3, 4, dir.file("src"));
    close(fd);
    // Exactly one copy of 4 bytes from offset 3 must reach the target, and the callback must be
    // told once, with 4.
    EXPECT_EQ(target.Copies, (std::vector<TCopyNotingStream::TCopy>{{3, 4, dir.file("src")}}));
    EXPECT_EQ(target.ToString(), "3456");
    EXPECT_EQ(told, (std::vector<std::int64_t>{4}));
}
