/*
 * Tests TJPEGImage and TPicture. Fixture JPEGs are made by the test support helpers and loaded
 * either from a file or from a shared byte vector. The tests then check the frame header fields,
 * byte-for-byte saving, pixels against the support decoder, scaled decoding, size limits,
 * truncated scans and refused files. An image loaded from a file holds no bytes in memory (Data()
 * is null) yet still saves the file's bytes, and copies of a TPicture share the loaded data.
 * Errors are checked through ExpectError, which requires both the exception type and its exact
 * message.
 */
#include "platform/Jpeg.h"

#include "platform/Bitmap.h"
#include "platform/Exception.h"
#include "platform/Picture.h"
#include "platform/Stream.h"
#include "support/JpegFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::JpegColour;
using testsupport::JpegFixture;

namespace {

// A null TJpegBytes, as held after loading from a file, gives the empty string instead of failing.
std::string AsString(const TJpegBytes& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The decoded bitmap as red, green, blue, for comparison with the fixtures' decoder.
testsupport::RgbImage ToRgb(const TBitmap& bitmap) {
    testsupport::RgbImage image;
    image.Width = bitmap.Width();
    image.Height = bitmap.Height();
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        // The index order shows each 24-bit pixel stored as blue, green, red, so each triple is
        // reversed into red, green, blue.
        for (int x = 0; x < bitmap.Width(); ++x)
            image.Pixels.insert(image.Pixels.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
    return image;
}

// One parameter of JpegKinds: the fixture to write and the header values loading must report for
// it, namely the component count, the SOF marker (0xC0 baseline, 0xC2 progressive), whether an
// Adobe marker is present, and its transform value.
struct Kind {
    std::string Name;
    JpegFixture Fixture;
    int Components;
    int FrameMarker;
    bool Adobe;
    int AdobeTransform;
};

std::vector<Kind> Kinds() {
    // Every kind starts from the same 61 × 37 fixture, and its lambda applies the one setting that
    // kind changes.
    auto fixture = [](auto&& change) {
        JpegFixture s;
        s.Width = 61; // not a multiple of the block size
        // 37 is not a multiple of the block size either, so partial blocks occur on both axes.
        s.Height = 37;
        change(s);
        return s;
    };
    // The trailing string is built with an explicit length of 7 so that its leading NUL byte is
    // kept rather than ending the literal.
    return {
        {"baseline", fixture([](JpegFixture&) {}), 3, 0xC0, false, 0},
        {"progressive", fixture([](JpegFixture& s) { s.Progressive = true; }), 3, 0xC2, false, 0},
        {"gray", fixture([](JpegFixture& s) { s.Colour = JpegColour::Gray; }), 1, 0xC0, false, 0},
        {"adobe_cmyk", fixture([](JpegFixture& s) { s.Colour = JpegColour::AdobeCmyk; }), 4, 0xC0,
         true, 0},
        {"adobe_ycck", fixture([](JpegFixture& s) { s.Colour = JpegColour::AdobeYcck; }), 4, 0xC0,
         true, 2},
        {"restarts", fixture([](JpegFixture& s) { s.RestartInterval = 2; }), 3, 0xC0, false, 0},
        {"large_app", fixture([](JpegFixture& s) { s.AppBytes = 150000; }), 3, 0xC0, false, 0},
        {"thumbnail", fixture([](JpegFixture& s) { s.Thumbnail = true; }), 3, 0xC0, false, 0},
        {"trailing", fixture([](JpegFixture& s) { s.Trailing = std::string("\0\xFF\xD8junk", 7); }),
         3, 0xC0, false, 0},
    };
}

// Lets gtest print a Kind parameter by its name in failure messages.
void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.Name;
}

} // namespace

class JpegKinds : public testing::TestWithParam<Kind> {};

// Test names take the kind's name as suffix, so each name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Jpeg, JpegKinds, testing::ValuesIn(Kinds()),
                         [](const auto& info) { return info.param.Name; });

TEST_P(JpegKinds, LoadReadsTheFrameHeaderAndWritesTheFileBytes) {
    const Kind& kind = GetParam();
    testsupport::TempDir dir;
    const std::string path = dir.file("photo.jpg");
    const std::string bytes = testsupport::WriteJpeg(path, kind.Fixture);

    TJPEGImage jpeg;
    jpeg.LoadFromFile(path);
    // Even with nothing held in memory, DataSize reports the whole file length.
    EXPECT_EQ(jpeg.Data(), nullptr) << "the bytes stay in the file";
    EXPECT_EQ(jpeg.DataSize(), static_cast<std::int64_t>(bytes.size()));
    const TJpegFrameInfo& info = jpeg.FrameInfo();
    EXPECT_EQ(jpeg.Width(), 61);
    EXPECT_EQ(jpeg.Height(), 37);
    EXPECT_EQ(info.Components, kind.Components);
    EXPECT_EQ(info.Precision, 8);
    EXPECT_EQ(info.FrameMarker, kind.FrameMarker);
    EXPECT_EQ(info.AdobeMarker, kind.Adobe);
    EXPECT_EQ(info.AdobeTransform, kind.AdobeTransform);
    EXPECT_EQ(info.Orientation, 0);

    TMemoryStream stream;
    // Saving must reproduce the file exactly, including the large APP segment, the thumbnail and
    // the bytes after the image for those kinds.
    jpeg.SaveToStream(stream);
    EXPECT_EQ(stream.ToString(), bytes);
}

// Every kind, including CMYK, YCCK and progressive, must match the support decoder exactly: the
// same size and a largest per-channel difference of 0.
TEST_P(JpegKinds, DecodeAtFullSizeGivesLibjpegsPixels) {
    testsupport::TempDir dir;
    const std::string path = dir.file("photo.jpg");
    testsupport::WriteJpeg(path, GetParam().Fixture);
    TJPEGImage jpeg;
    jpeg.LoadFromFile(path);

    const auto bitmap = jpeg.Decode();
    EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
    const auto difference =
        testsupport::CompareImages(ToRgb(*bitmap), testsupport::DecodeJpegFile(path));
    EXPECT_TRUE(difference.SameSize);
    EXPECT_EQ(difference.Max, 0);
}

// Checks the fixtures themselves, so that the pixel tests compare a real pattern. The thresholds
// of 20 and 235 leave room for compression loss.
TEST(Jpeg, TheFixturesShowTheirPattern) {
    // Red grows to the right and green downwards, whatever the colour model.
    for (JpegColour colour : {JpegColour::Rgb, JpegColour::AdobeCmyk, JpegColour::AdobeYcck}) {
        JpegFixture fixture;
        fixture.Colour = colour;
        const auto image = testsupport::DecodeJpeg(testsupport::MakeJpeg(fixture));
        const std::uint8_t* topLeft = image.At(0, 0);
        const std::uint8_t* topRight = image.At(image.Width - 1, 0);
        const std::uint8_t* bottomLeft = image.At(0, image.Height - 1);
        EXPECT_LT(topLeft[0], 20);
        EXPECT_GT(topRight[0], 235);
        EXPECT_LT(topLeft[1], 20);
        EXPECT_GT(bottomLeft[1], 235);
        EXPECT_GT(topLeft[2], 235);
    }
}

TEST(Jpeg, ExifOrientationIsReadInEitherByteOrder) {
    for (bool bigEndian : {false, true}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            JpegFixture fixture;
            fixture.Orientation = orientation;
            fixture.ExifBigEndian = bigEndian;
            // Orientation 6 also carries a thumbnail, so the tag must be found when one is
            // present.
            fixture.Thumbnail = orientation == 6;
            auto bytes = testsupport::MakeJpeg(fixture);
            TJPEGImage jpeg;
            jpeg.LoadFromBytes(
                std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()),
                "mem");
            EXPECT_EQ(jpeg.FrameInfo().Orientation, orientation) << bigEndian;
            // Width stays the stored width even for the orientations that swap sides; the header
            // values are not rotated.
            EXPECT_EQ(jpeg.Width(), fixture.Width);
        }
    }
}

TEST(Jpeg, CopiesShareTheStoredData) {
    testsupport::TempDir dir;
    const std::string bytes = testsupport::WriteJpeg(dir.file("a.jpg"));
    TPicture fromFile;
    fromFile.LoadFromFile(dir.file("a.jpg"));
    TPicture fromBytes;
    auto inMemory = std::make_unique<TJPEGImage>();
    inMemory->LoadFromBytes(
        std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()), "mem");
    fromBytes.SetGraphic(std::move(inMemory));
    for (const TPicture* picture : {&fromFile, &fromBytes}) {
        // Copying the picture creates a distinct TJPEGImage object (the pointers differ) that must
        // still share the stored data.
        const TPicture copy = *picture;
        const auto* original = dynamic_cast<const TJPEGImage*>(picture->Graphic());
        const auto* copied = dynamic_cast<const TJPEGImage*>(copy.Graphic());
        ASSERT_NE(original, nullptr);
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(original, copied);
        EXPECT_TRUE(copied->SharesData(*original));
        // For the file-loaded picture both Data() values are null, so this equality holds
        // trivially there; SharesData is the real check.
        EXPECT_EQ(original->Data().get(), copied->Data().get());
        // 64 × 48 is the size WriteJpeg produces when no fixture is given.
        EXPECT_EQ(copy.Width(), 64);
        EXPECT_EQ(copy.Height(), 48);
        TMemoryStream written;
        copied->SaveToStream(written);
        EXPECT_EQ(written.ToString(), bytes);
    }
    const auto* one = dynamic_cast<const TJPEGImage*>(fromFile.Graphic());
    const auto* other = dynamic_cast<const TJPEGImage*>(fromBytes.Graphic());
    // Identical bytes loaded through separate paths are not shared data.
    EXPECT_FALSE(one->SharesData(*other));
    TJPEGImage loadedAgain;
    loadedAgain.LoadFromFile(dir.file("a.jpg"));
    EXPECT_FALSE(loadedAgain.SharesData(*one)) << "loaded twice is not a copy";
    EXPECT_FALSE(TJPEGImage().SharesData(TJPEGImage())) << "empty pictures share nothing";
}

TEST(Jpeg, SizeStaysTheHeadersAfterDecoding) {
    JpegFixture fixture;
    fixture.Width = 800;
    fixture.Height = 600;
    const std::string bytes = testsupport::MakeJpeg(fixture);
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(
        std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()), "mem");
    // The pointer is kept to show that decoding neither replaces nor reallocates the stored
    // buffer.
    const TJpegBytes before = jpeg.Data();

    struct Case {
        int BoundWidth, BoundHeight, Width, Height;
    };
    // DCT scaling to a whole eighth first, then every n-th pixel when that is
    // still twice the size asked for or more.
    const Case cases[] = {
        {0, 0, 800, 600},     {1000, 1000, 800, 600}, {400, 400, 400, 300}, {200, 200, 200, 150},
        {150, 300, 200, 150}, {100, 100, 100, 75},    {50, 50, 50, 38},     {1, 1, 2, 1}};
    for (const Case& c : cases) {
        const auto bitmap = jpeg.Decode(c.BoundWidth, c.BoundHeight);
        EXPECT_EQ(bitmap->Width(), c.Width) << c.BoundWidth;
        EXPECT_EQ(bitmap->Height(), c.Height) << c.BoundWidth;
        // After each scaled decode the reported size remains the header's 800 × 600.
        EXPECT_EQ(jpeg.Width(), 800);
        EXPECT_EQ(jpeg.Height(), 600);
    }
    EXPECT_EQ(jpeg.Data(), before);
    EXPECT_EQ(AsString(jpeg.Data()), bytes);
}

TEST(Jpeg, PreviewShowsThePicture) {
    JpegFixture fixture;
    fixture.Width = 640;
    fixture.Height = 480;
    const std::string bytes = testsupport::MakeJpeg(fixture);
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(
        std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()), "mem");
    // 640 / 40 = 16, so each preview pixel stands for a 16 × 16 block. It is compared with that
    // block's centre pixel, x * 16 + 8, within a tolerance of 12 for scaling and compression.
    const auto preview = ToRgb(*jpeg.Decode(40, 40));
    ASSERT_EQ(preview.Width, 40);
    ASSERT_EQ(preview.Height, 30);
    const auto full = testsupport::DecodeJpeg(bytes);
    for (int y = 0; y < 30; y += 7) {
        for (int x = 0; x < 40; x += 7) {
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(preview.At(x, y)[c], full.At(x * 16 + 8, y * 16 + 8)[c], 12)
                    << x << "," << y;
        }
    }
}

namespace {

// A header claiming 65500 × 65500 pixels over the data of a small picture.
std::string AbsurdlyLarge(bool progressive) {
    JpegFixture fixture;
    fixture.Progressive = progressive;
    std::string bytes = testsupport::MakeJpeg(fixture);
    const std::size_t sof = testsupport::FindJpegMarker(bytes, progressive ? 0xC2 : 0xC0);
    // In a SOF segment, bytes 5 to 8 after the marker's start hold the height and the width, each
    // two bytes; 0xFFDC is 65500. The scan data stays that of the small picture.
    bytes.replace(sof + 5, 4, "\xFF\xDC\xFF\xDC");
    return bytes;
}

// Fails the test if the action throws nothing, compares the message when it throws E, and reports
// any other std::exception as a failure. E is caught first, so a subclass of std::exception is
// matched by its own type.
template <class E> void ExpectError(const std::function<void()>& action, const std::string& text) {
    try {
        action();
        ADD_FAILURE() << "no error, expected: " << text;
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), text);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other error: " << e.what();
    }
}

} // namespace

TEST(Jpeg, AnAbsurdSizeIsNeverAllocated) {
    for (bool progressive : {false, true}) {
        const std::string bytes = AbsurdlyLarge(progressive);
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(
            std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()),
            "big.jpg");
        // Loading reads only the header, so the absurd size is reported without any pixel
        // allocation.
        EXPECT_EQ(jpeg.Width(), 65500);
        EXPECT_EQ(jpeg.Height(), 65500);
        ExpectError<EInvalidGraphic>(
            [&] { jpeg.Decode(); },
            "Cannot decode JPEG file \"big.jpg\": a picture of 65500x65500 pixels is too large "
            "to show");
        if (progressive) {
            // Every coefficient of the image would be kept in memory.
            ExpectError<EInvalidGraphic>(
                [&] { jpeg.Decode(200, 200); },
                "Cannot decode JPEG file \"big.jpg\": the picture is too large to decode");
        } else {
            // Decoded at an eighth (8188 pixels), then every 40th pixel kept.
            const auto preview = jpeg.Decode(200, 200);
            // 8188 / 40 = 204.7, rounded up to 205, so this preview ends slightly above the 200
            // bound.
            EXPECT_EQ(preview->Width(), 205);
            EXPECT_EQ(preview->Height(), 205);
        }
    }
}

TEST(Jpeg, DataEndingInTheScanLeavesTheRestGrey) {
    JpegFixture fixture;
    fixture.Width = 64;
    fixture.Height = 256;
    const std::string whole = testsupport::MakeJpeg(fixture);
    const std::size_t sos = testsupport::FindJpegMarker(whole, 0xDA);
    // Keeps the SOS marker and the 199 bytes after it, so the scan data of the 64 × 256 picture
    // ends early.
    const std::string cut = whole.substr(0, sos + 200);
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(std::make_shared<const std::vector<std::uint8_t>>(cut.begin(), cut.end()),
                       "cut.jpg");
    const auto bitmap = jpeg.Decode();
    ASSERT_EQ(bitmap->Height(), 256);
    const std::uint8_t* last = bitmap->ScanLine(255);
    // Rows the data never reached are filled with 0x80 in every byte.
    EXPECT_EQ(std::vector<std::uint8_t>(last, last + bitmap->RowBytes()),
              std::vector<std::uint8_t>(bitmap->RowBytes(), 0x80));
    // Byte 2 of a pixel is red in the blue, green, red order.
    EXPECT_LT(bitmap->ScanLine(0)[2], 20); // the first row was decoded: red starts at 0
}

namespace {

// Make creates whatever sits at the path (bytes, nothing, a folder, a fifo or a symlink). Check
// runs the load and matches the exception type and a message that names the path.
struct BadFile {
    std::string Name;
    std::function<void(const std::string& path)> Make;
    std::function<void(const std::string& path, const std::function<void()>& load)> Check;
};

// Overwrites bytes of the default fixture at an offset from its SOF0 marker without changing the
// length. Offset 1 is the marker's second byte, 4 the precision, 7 the width and 9 the component
// count.
std::string Patched(std::size_t offsetFromSof, const std::string& replacement) {
    std::string bytes = testsupport::MakeJpeg();
    bytes.replace(testsupport::FindJpegMarker(bytes, 0xC0) + offsetFromSof, replacement.size(),
                  replacement);
    return bytes;
}

auto Bytes(std::function<std::string()> make) {
    return [make](const std::string& path) { testsupport::WriteFile(path, make()); };
}

// EJPEG messages name the file, then give the reason after a colon. Unsupported and OpenError
// below build their expected messages in the same way.
auto JpegError(const std::string& reason) {
    return [reason](const std::string& path, const std::function<void()>& load) {
        ExpectError<EJPEG>(load, "Cannot read JPEG file \"" + path + "\": " + reason);
    };
}

auto Unsupported(const std::string& reason) {
    return [reason](const std::string& path, const std::function<void()>& load) {
        ExpectError<EJPEG>(load, "Unsupported JPEG file \"" + path + "\": " + reason);
    };
}

auto OpenError(const std::string& reason) {
    return [reason](const std::string& path, const std::function<void()>& load) {
        ExpectError<EFOpenError>(load, "Cannot open file \"" + path + "\": " + reason);
    };
}

std::vector<BadFile> BadFiles() {
    const std::string jpeg = testsupport::MakeJpeg();
    // The positions are found once and captured by copy, so the lambdas stay valid after this
    // function returns.
    const std::size_t sof = testsupport::FindJpegMarker(jpeg, 0xC0);
    const std::size_t dqt = testsupport::FindJpegMarker(jpeg, 0xDB);
    // For cut_after_sof, the SOF marker's 2 bytes plus a 17-byte three-component frame header end
    // the file right after the header.
    return {
        {"empty", Bytes([] { return std::string(); }), JpegError("Empty input file")},
        {"text", Bytes([] { return std::string("hello, world\n"); }),
         JpegError("Not a JPEG file: starts with 0x68 0x65")},
        {"png", Bytes([] { return std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16); }),
         JpegError("Not a JPEG file: starts with 0x89 0x50")},
        {"cut_after_sof", Bytes([=] { return jpeg.substr(0, sof + 2 + 17); }),
         JpegError("Premature end of JPEG file")},
        {"cut_inside_segment", Bytes([=] { return jpeg.substr(0, dqt + 30); }),
         JpegError("Premature end of JPEG file")},
        {"only_soi", Bytes([] { return std::string("\xFF\xD8"); }),
         JpegError("Premature end of JPEG file")},
        {"garbage_before_soi", Bytes([=] { return "GARBAGE" + jpeg; }),
         JpegError("Not a JPEG file: starts with 0x47 0x41")},
        {"zero_width", Bytes([] { return Patched(7, std::string("\0\0", 2)); }),
         JpegError("Empty JPEG image (DNL not supported)")},
        {"zero_components", Bytes([] { return Patched(9, std::string("\0", 1)); }),
         JpegError("Empty JPEG image (DNL not supported)")},
        {"twelve_bit", Bytes([] { return Patched(4, "\x0C"); }),
         Unsupported("12-bit samples; only 8-bit JPEG can be put in a PDF")},
        {"lossless", Bytes([] { return Patched(1, "\xC3"); }),
         Unsupported("lossless JPEG (SOF3) cannot be put in a PDF")},
        {"no_frame", Bytes([] { return std::string("\xFF\xD8\xFF\xD9"); }),
         JpegError("JPEG datastream contains no image")},
        {"missing", [](const std::string&) {}, OpenError("No such file or directory")},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         OpenError("Is a directory")},
        {"fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         OpenError("Not a regular file")},
        {"device",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         OpenError("Not a regular file")},
    };
}

} // namespace

TEST(Jpeg, BadFilesAreRefusedWithTheirReason) {
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.Name);
        testsupport::TempDir dir;
        const std::string path = dir.file(bad.Name + ".jpg");
        bad.Make(path);

        TPicture picture;
        // A good picture is loaded first, so a failed load can be shown to leave its graphic and
        // its width of 64 in place.
        testsupport::WriteJpeg(dir.file("good.jpg"));
        picture.LoadFromFile(dir.file("good.jpg"));
        const TGraphic* before = picture.Graphic();
        bad.Check(path, [&] { picture.LoadFromFile(path); });
        EXPECT_EQ(picture.Graphic(), before) << "the picture keeps what it held";
        EXPECT_EQ(picture.Width(), 64);
    }
}

TEST(Jpeg, UnreadableFileNamesTheSystemsReason) {
    // Root bypasses the file mode bits, so chmod 0 would not stop the read.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
    testsupport::TempDir dir;
    const std::string path = dir.file("locked.jpg");
    testsupport::WriteJpeg(path);
    chmod(path.c_str(), 0);
    TJPEGImage jpeg;
    ExpectError<EFOpenError>([&] { jpeg.LoadFromFile(path); },
                             "Cannot open file \"" + path + "\": Permission denied");
}

TEST(Picture, ChoosesTheReaderByExtensionInAnyCase) {
    testsupport::TempDir dir;
    // Matching ignores case; below, only the last extension counts (".txt" for "f.jpg.txt"), and a
    // name without one gives empty parentheses.
    for (const std::string name : {"a.jpg", "b.JPG", "c.Jpeg", "d.JPEG"}) {
        testsupport::WriteJpeg(dir.file(name));
        TPicture picture;
        picture.LoadFromFile(dir.file(name));
        EXPECT_NE(dynamic_cast<const TJPEGImage*>(picture.Graphic()), nullptr) << name;
    }
    for (const std::string name : {"e.png", "f.jpg.txt", "noextension"}) {
        testsupport::WriteJpeg(dir.file(name));
        TPicture picture;
        const std::string extension = std::filesystem::path(name).extension().string();
        ExpectError<EInvalidGraphic>([&] { picture.LoadFromFile(dir.file(name)); },
                                     "Unknown picture file extension (" + extension + ")");
        // A refused extension leaves the empty picture still holding no graphic.
        EXPECT_EQ(picture.Graphic(), nullptr);
    }
}

TEST(Picture, HoldsAtMostOneGraphic) {
    TPicture picture;
    EXPECT_EQ(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(picture.Height(), 0);

    TBitmap bitmap(3, 2, pf8bit);
    picture.Assign(&bitmap);
    ASSERT_NE(picture.Graphic(), nullptr);
    // Assign stores its own copy of the bitmap rather than the object passed in.
    EXPECT_NE(picture.Graphic(), &bitmap);
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Height(), 2);

    picture.Assign(nullptr);
    EXPECT_EQ(picture.Graphic(), nullptr);
    picture.SetGraphic(std::make_unique<TJPEGImage>());
    EXPECT_TRUE(picture.Graphic()->Empty());
}
