/*
 * Checks the stream types: TMemoryStream writes at its position and grows, and TFileStream counts
 * buffered bytes in Position, seeks back and names the file and the system's reason when it fails.
 * CopyFromFile is run on both types with the same calls, so each must append the same slice of an
 * open file at its position. A source that ends too early gives EReadError, and an output that
 * cannot take the bytes gives EWriteError.
 */
#include "platform/Stream.h"

#include "platform/Exception.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

TEST(MemoryStream, WritesAtItsPositionAndGrows)
{
    TMemoryStream stream;
    stream.Write("hello world");
    // Traced: after the 11 bytes of "hello world", the 6 bytes written at 6 cover "world" and add
    // one byte, giving 12 bytes and position 12.
    stream.SetPosition(6);
    stream.Write("WORLD!");
    EXPECT_EQ(stream.ToString(), "hello WORLD!");
    EXPECT_EQ(stream.Position(), 12);
}

TEST(FileStream, PositionCountsBufferedBytesAndSeeksBack)
{
    testsupport::TempDir dir;
    auto stream = TFileStream::Create(dir.file("out.bin"));
    stream.Write("abcdef");
    EXPECT_EQ(stream.Position(), 6);
    stream.SetPosition(0);
    stream.Write("X");
    stream.Close();
    EXPECT_EQ(testsupport::ReadFile(dir.file("out.bin")), "Xbcdef");
}

TEST(FileStream, CreateInMissingFolderNamesFileAndReason)
{
    try {
        TFileStream::Create("/nonexistent-folder/x.pdf");
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_STREQ(e.what(),
                     "Cannot create file \"/nonexistent-folder/x.pdf\": No such file or directory");
    }
}

TEST(FileStream, FullDiskFailsLoudly)
{
    // Writes to /dev/full fail with ENOSPC; Close is inside the block because buffered bytes may
    // only fail when they are flushed.
    auto stream = TFileStream::Create("/dev/full");
    const std::string block(1 << 20, 'x');
    EXPECT_THROW(
        {
            stream.Write(block.data(), block.size());
            stream.Close();
        },
        EWriteError);
}

namespace {

// A source file of `size` bytes that differ from one offset to the next.
std::string MakeSource(const std::string& path, std::size_t size)
{
    std::string bytes(size, '\0');
    // The i / 251 term breaks the 256-byte period of i * 7, so a slice taken from a wrong offset
    // shows: offset 0 holds 0, offset 256 holds 1793 & 0xFF = 1, and offset 251 holds 1758 & 0xFF
    // = 222.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    testsupport::WriteFile(path, bytes);
    return bytes;
}

struct TOpenFile {
    explicit TOpenFile(const std::string& path) : Fd(::open(path.c_str(), O_RDONLY)) {}
    ~TOpenFile() { ::close(Fd); }
    int Fd;
};

} // namespace

TEST(Stream, CopyFromFileAppendsTheSliceAtThePositionInEveryStream)
{
    testsupport::TempDir dir;
    const std::size_t size = 3 * 1024 * 1024 + 17; // more than one block of the plain copy
    const std::string source = MakeSource(dir.file("src.jpg"), size);
    TOpenFile file(dir.file("src.jpg"));
    struct Slice {
        std::int64_t Offset, Count;
    };
    // An empty slice, one byte, an inner slice, the whole file, and 2,000,000 bytes from offset
    // 1000, ending within the 3,145,745-byte source.
    const Slice slices[] = {{0, 0}, {0, 1}, {5, 100}, {0, std::int64_t(size)}, {1000, 2000000}};
    for (const Slice& slice : slices) {
        SCOPED_TRACE(std::to_string(slice.Offset) + "+" + std::to_string(slice.Count));
        const std::string expected =
            "head" + source.substr(std::size_t(slice.Offset), std::size_t(slice.Count)) + "tail";

        auto output = TFileStream::Create(dir.file("out.pdf"));
        TMemoryStream memory;
        for (TStream* stream : {static_cast<TStream*>(&output), static_cast<TStream*>(&memory)}) {
            stream->Write("head");
            stream->CopyFromFile(file.Fd, slice.Offset, slice.Count, "src.jpg");
            // The position moves by the count after the 4 bytes of "head": slice 5+100 leaves it
            // at 104.
            EXPECT_EQ(stream->Position(), 4 + slice.Count);
            stream->Write("tail");
        }
        output.Close();
        EXPECT_EQ(testsupport::ReadFile(dir.file("out.pdf")), expected);
        EXPECT_EQ(memory.ToString(), expected);
    }
}

TEST(Stream, CopyFromFileFailsNamingTheFileThatEndsEarlyOrCannotBeWritten)
{
    testsupport::TempDir dir;
    MakeSource(dir.file("src.jpg"), 1000);
    TOpenFile file(dir.file("src.jpg"));
    auto output = TFileStream::Create(dir.file("out.pdf"));
    TMemoryStream memory;
    for (TStream* stream : {static_cast<TStream*>(&output), static_cast<TStream*>(&memory)}) {
        try {
            // 900 + 200 = 1100 passes the 1000-byte source by 100 bytes; the message names the
            // given text, not the file the descriptor was opened from.
            stream->CopyFromFile(file.Fd, 900, 200, "/x/src.jpg");
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_STREQ(e.what(), "Cannot read file \"/x/src.jpg\": the file became shorter");
        }
    }

    auto full = TFileStream::Create("/dev/full");
    try {
        // Close is in the try block, since the write may fail only when the buffer is flushed.
        full.CopyFromFile(file.Fd, 0, 1000, "src.jpg");
        full.Close();
        ADD_FAILURE() << "no error";
    } catch (const EWriteError& e) {
        EXPECT_STREQ(e.what(), "Cannot write file \"/dev/full\": No space left on device");
    }
}
