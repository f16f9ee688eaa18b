#include "platform/Stream.h"

#include "platform/Exception.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(MemoryStream, WritesAtItsPositionAndGrows)
{
    TMemoryStream stream;
    stream.Write("hello world");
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
    auto stream = TFileStream::Create("/dev/full");
    const std::string block(1 << 20, 'x');
    EXPECT_THROW(
        {
            stream.Write(block.data(), block.size());
            stream.Close();
        },
        EWriteError);
}
