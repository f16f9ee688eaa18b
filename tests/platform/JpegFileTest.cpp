// JPEG pictures loaded from files read only the first part of the file (and a
// look at its end) and copy the file into the output when they are written:
// they must learn what loading all the bytes would have learnt, and refuse to
// write a file that is no longer the one they measured.

#include "platform/Jpeg.h"

#include "platform/Bitmap.h"
#include "platform/Exception.h"
#include "platform/JpegMarkers.h"
#include "platform/Stream.h"
#include "support/JpegFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

using testsupport::ErrorOf;
using testsupport::JpegFixture;

namespace {

// What loading tells, or the error it gives.
struct TOutcome {
    // Empty unless loading threw, in which case every other field keeps its default.
    std::string Error;
    int Width = 0, Height = 0, Components = 0, FrameMarker = 0, Orientation = 0;
    bool Adobe = false, Incomplete = false;

    // Compares every field, so the file and memory loads must agree on each one.
    bool operator==(const TOutcome&) const = default;
};

// Lets gtest print both outcomes when they differ.
std::ostream& operator<<(std::ostream& out, const TOutcome& o) {
    return out << "{error \"" << o.Error << "\", " << o.Width << "x" << o.Height << ", "
               << o.Components << " components, SOF " << o.FrameMarker << ", orientation "
               << o.Orientation << (o.Adobe ? ", Adobe" : "")
               << (o.Incomplete ? ", incomplete" : "") << "}";
}

// Runs the given loading call on a fresh picture; only EInvalidGraphic becomes an outcome, so any
// other exception escapes and fails the test.
TOutcome Load(const std::function<void(TJPEGImage&)>& load) {
    TOutcome outcome;
    TJPEGImage jpeg;
    try {
        load(jpeg);
    } catch (const EInvalidGraphic& e) {
        outcome.Error = e.what();
        return outcome;
    }
    const TJpegFrameInfo& info = jpeg.FrameInfo();
    outcome.Width = jpeg.Width();
    outcome.Height = jpeg.Height();
    outcome.Components = info.Components;
    outcome.FrameMarker = info.FrameMarker;
    outcome.Orientation = info.Orientation;
    outcome.Adobe = info.AdobeMarker;
    outcome.Incomplete = jpeg.Incomplete();
    return outcome;
}

// LoadFromBytes takes the bytes as a shared immutable vector, so they are copied into one.
std::shared_ptr<const std::vector<std::uint8_t>> Shared(const std::string& bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

// A picture whose scan data alone are far larger than what loading reads from
// either end of a file: noise-like detail at full quality.
std::string LargeScan(bool progressive = false) {
    JpegFixture fixture;
    fixture.Width = 1500;
    fixture.Height = 1100;
    fixture.Quality = 100;
    fixture.Progressive = progressive;
    return testsupport::MakeJpeg(fixture);
}

// A header larger than the first part read: Exif with a thumbnail and filler
// segments of 300 kB.
std::string LargeHeader() {
    JpegFixture fixture;
    fixture.AppBytes = 300000;
    fixture.Thumbnail = true;
    fixture.Orientation = 6;
    return testsupport::MakeJpeg(fixture);
}

// offsetFromSof counts from the 0xFF of the SOF0 marker: 1 is its code, 4 the sample precision, 5
// and 6 the height, 7 and 8 the width.
std::string WithFrameByte(std::string bytes, std::size_t offsetFromSof, char value) {
    bytes[testsupport::FindJpegMarker(bytes, 0xC0) + offsetFromSof] = value;
    return bytes;
}

struct TFileCase {
    std::string Name;
    std::string Bytes;
};

std::vector<TFileCase> FileCases() {
    const std::string scan = LargeScan();
    const std::string layered = LargeScan(true);
    const std::string header = LargeHeader();
    JpegFixture thumbnailFixture;
    thumbnailFixture.Thumbnail = true;
    thumbnailFixture.Width = 1500;
    thumbnailFixture.Height = 1100;
    thumbnailFixture.Quality = 100;
    const std::string withThumbnail = testsupport::MakeJpeg(thumbnailFixture);
    // Searching from two bytes past the first SOS skips that marker itself and finds where the
    // second scan starts.
    const std::size_t secondScan =
        layered.find("\xFF\xDA", testsupport::FindJpegMarker(layered, 0xDA) + 2);
    std::string junk(200000, 'j'); // long trailing data with no end marker in sight
    return {
        {"small", testsupport::MakeJpeg()},
        {"large scan", scan},
        {"large scan, short trailing data", scan + std::string("\0\xFF\xD8tail", 7)},
        {"large scan, long trailing data", scan + junk},
        {"large scan cut short", scan.substr(0, scan.size() / 2)},
        {"large scan without its end marker", scan.substr(0, scan.size() - 2)},
        {"end marker across the end of the first part", scan.substr(0, 16 * 1024 - 1) + "\xFF\xD9"},
        {"large scan, trailing data longer than the look at the end",
         scan + std::string(5000, '\0')},
        {"progressive", layered},
        {"progressive cut before the second scan", layered.substr(0, secondScan)},
        {"thumbnail kept, main scan cut",
         withThumbnail.substr(0, testsupport::FindJpegMarker(withThumbnail, 0xDA) + 90000)},
        {"large header", header},
        {"large header cut inside the filler", header.substr(0, 150000)},
        {"large header cut inside the frame",
         header.substr(0, testsupport::FindJpegMarker(header, 0xC0) + 6)},
        {"large header, lossless frame", WithFrameByte(header, 1, '\xC3')},
        {"large header, 12-bit samples", WithFrameByte(header, 4, '\x0C')},
        {"large header, zero width", WithFrameByte(WithFrameByte(header, 7, 0), 8, 0)},
        {"empty", ""},
        {"not a JPEG", std::string(100000, 'x')},
    };
}

} // namespace

// For each case, loading from the file must give the same outcome as loading all its bytes from
// memory. When loading succeeds, the picture must also report the file's full size and save
// exactly the file's bytes.
TEST(JpegFile, LoadingAFileLearnsWhatLoadingAllItsBytesLearns) {
    testsupport::TempDir dir;
    const std::string path = dir.file("picture.jpg");
    for (const TFileCase& c : FileCases()) {
        SCOPED_TRACE(c.Name);
        // The file is rewritten at the same path for each case, before either load.
        testsupport::WriteFile(path, c.Bytes);
        const TOutcome fromBytes =
            Load([&](TJPEGImage& j) { j.LoadFromBytes(Shared(c.Bytes), path); });
        const TOutcome fromFile = Load([&](TJPEGImage& j) { j.LoadFromFile(path); });
        EXPECT_EQ(fromFile, fromBytes);
        // A failed load leaves no picture to save.
        if (!fromFile.Error.empty()) continue;
        TJPEGImage jpeg;
        jpeg.LoadFromFile(path);
        EXPECT_EQ(jpeg.DataSize(), static_cast<std::int64_t>(c.Bytes.size()));
        TMemoryStream written;
        jpeg.SaveToStream(written);
        // Comparing with == inside EXPECT_TRUE keeps gtest from printing two large binary strings
        // on a mismatch.
        EXPECT_TRUE(written.ToString() == c.Bytes) << "the file's bytes, all of them";
    }
}

TEST(JpegFile, TheCasesReachBeyondWhatLoadingReads) {
    // The cases above prove something only while the files are larger than
    // both ends that loading reads, and the flag takes both values.
    EXPECT_GT(LargeScan().size(), 3u * 64 * 1024);
    EXPECT_GT(LargeScan(true).size(), 3u * 64 * 1024);
    const std::string scan = LargeScan();
    // A walk over only half of the large scan ends as jeCutShort, so the cut cases do reach the
    // flagged state.
    EXPECT_EQ(
        WalkJpegMarkers(reinterpret_cast<const std::uint8_t*>(scan.data()), scan.size() / 2).End,
        TJpegEnd::jeCutShort);
}

// ------------------------------------------------------------ changed files

namespace {

struct TChange {
    std::string Name;
    std::function<void(const std::string& path, const std::string& bytes)> Apply;
    std::string Error; // empty: the picture is still written, with the file's bytes as they are
};

// Sets both access and modification times; an ASSERT failure here returns from this helper only,
// not from the test.
void SetModified(const std::string& path, long seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The first four touch the file but keep its bytes, and saving must still succeed; the rest change
// the content or remove the file and must fail.
std::vector<TChange> Changes() {
    return {
        {"untouched", [](const std::string&, const std::string&) {}, ""},
        {"same bytes written again",
         [](const std::string& path, const std::string& bytes) {
             testsupport::WriteFile(path, bytes);
         },
         ""},
        {"only its time changed",
         [](const std::string& path, const std::string&) { SetModified(path, 1000000000); }, ""},
        {"replaced by a copy of itself",
         [](const std::string& path, const std::string& bytes) {
             testsupport::WriteFile(path + ".new", bytes);
             // The rename puts a new file at the path with the same bytes, and saving is still
             // expected to succeed.
             std::filesystem::rename(path + ".new", path);
         },
         ""},
        {"a byte appended",
         [](const std::string& path, const std::string& bytes) {
             testsupport::WriteFile(path, bytes + "x");
         },
         "changed"},
        {"cut short",
         [](const std::string& path, const std::string& bytes) {
             testsupport::WriteFile(path, bytes.substr(0, bytes.size() - 100));
         },
         "changed"},
        {"a header byte changed, same size and time",
         [](const std::string& path, const std::string& bytes) {
             struct stat before {};
             stat(path.c_str(), &before);
             std::string other = bytes;
             other[testsupport::FindJpegMarker(other, 0xC0) + 5] ^= 1; // the height
             testsupport::WriteFile(path, other);
             // Putting back the old times, to the nanosecond, leaves size and time as they were
             // when loaded, so only the changed byte tells the files apart.
             const timespec times[2] = {before.st_atim, before.st_mtim};
             utimensat(AT_FDCWD, path.c_str(), times, 0);
         },
         "changed"},
        {"another picture of the same size",
         [](const std::string& path, const std::string& bytes) {
             std::string other = testsupport::MakeJpeg();
             // Zero padding to the loaded size means the size alone cannot show the change.
             other.resize(bytes.size(), '\0');
             testsupport::WriteFile(path, other);
         },
         "changed"},
        {"removed",
         [](const std::string& path, const std::string&) { std::filesystem::remove(path); },
         "No such file or directory"},
    };
}

} // namespace

TEST(JpegFile, AFileNoLongerTheOneLoadedIsNeitherWrittenNorShown) {
    testsupport::TempDir dir;
    const std::string path = dir.file("picture.jpg");
    JpegFixture fixture;
    fixture.Width = 200;
    fixture.Height = 120;
    fixture.AppBytes = 100000; // a file larger than its first part, which is what is compared
    for (const TChange& change : Changes()) {
        SCOPED_TRACE(change.Name);
        // Written afresh for each change, so each one starts from an untouched file.
        const std::string bytes = testsupport::WriteJpeg(path, fixture);
        TJPEGImage jpeg;
        jpeg.LoadFromFile(path);
        // The clone is taken before the change and must detect it too when it decodes.
        const auto copy = jpeg.Clone();
        change.Apply(path, bytes);

        std::string expected;
        // The shorthand "changed" stands for the read error; any other non-empty Error is the
        // system's text after an open error.
        if (change.Error == "changed")
            expected =
                "Cannot read file \"" + path + "\": the file has changed since it was loaded";
        else if (!change.Error.empty())
            expected = "Cannot open file \"" + path + "\": " + change.Error;
        TMemoryStream written;
        EXPECT_EQ(ErrorOf([&] { jpeg.SaveToStream(written); }), expected);
        // The bytes are compared only when saving is expected to succeed.
        if (expected.empty()) {
            EXPECT_TRUE(written.ToString() == bytes);
        }
        const auto& copied = static_cast<const TJPEGImage&>(*copy);
        EXPECT_EQ(ErrorOf([&] { copied.Decode(50, 50); }), expected) << "a copy checks the same";
    }
}

TEST(JpegFile, AFileChangingWhileItIsCopiedFailsTheCopy) {
    // A stream that appends to the source file as the copy begins, as another
    // program writing to it at that moment would.
    class TInterruptedStream : public TMemoryStream {
    public:
        explicit TInterruptedStream(std::string path) : Path(std::move(path)) {}
        // Appending before delegating makes the file grow while the save is under way, and the
        // save must still report it as changed.
        void CopyFromFile(int fd, std::int64_t offset, std::int64_t count,
                          const std::string& path) override {
            // The temporary ofstream closes at the end of this statement, so the four bytes are in
            // the file before the copy starts.
            std::ofstream(Path, std::ios::app | std::ios::binary) << "more";
            TMemoryStream::CopyFromFile(fd, offset, count, path);
        }
        std::string Path;
    };
    testsupport::TempDir dir;
    const std::string path = dir.file("picture.jpg");
    testsupport::WriteJpeg(path);
    TJPEGImage jpeg;
    jpeg.LoadFromFile(path);
    TInterruptedStream stream(path);
    EXPECT_EQ(ErrorOf([&] { jpeg.SaveToStream(stream); }),
              "Cannot read file \"" + path + "\": the file has changed since it was loaded");
}
