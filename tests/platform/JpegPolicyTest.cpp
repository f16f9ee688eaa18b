// Which JPEG files the picture object takes for a PDF, and which files it
// reports as cut short.

#include "platform/Jpeg.h"
#include "platform/JpegMarkers.h"

#include "platform/Exception.h"
#include "support/JpegFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::JpegFixture;

namespace {

TJpegBytes Shared(const std::string& bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

// The error text of loading `bytes`; empty when they load.
std::string LoadError(const std::string& bytes) {
    TJPEGImage jpeg;
    try {
        // Only EJPEG is caught; any other exception escapes and fails the test.
        jpeg.LoadFromBytes(Shared(bytes), "x.jpg");
    } catch (const EJPEG& e) {
        return e.what();
    }
    return {};
}

std::string WithFrameMarker(int code) {
    std::string bytes = testsupport::MakeJpeg();
    // Position 1 from the marker's 0xFF is its code byte, and the frame header behind it stays as
    // it was.
    bytes[testsupport::FindJpegMarker(bytes, 0xC0) + 1] = static_cast<char>(code);
    return bytes;
}

// Patches a byte of the frame header's payload (0 is the precision, 5 the
// number of components).
std::string WithFrameByte(std::size_t offset, int value) {
    std::string bytes = testsupport::MakeJpeg();
    // The 4 skips the marker and its two-byte length.
    bytes[testsupport::FindJpegMarker(bytes, 0xC0) + 4 + offset] = static_cast<char>(value);
    return bytes;
}

// A DHP segment (the hierarchical mode's frame description) before the frame.
std::string WithDhp() {
    std::string bytes = testsupport::MakeJpeg();
    const std::size_t sof = testsupport::FindJpegMarker(bytes, 0xC0);
    // The length field is big-endian at marker + 2 and counts itself but not the marker. For the
    // three components of the default fixture it is 8 + 3 × 3 = 17, so 19 bytes are copied.
    const std::size_t length =
        std::size_t(std::uint8_t(bytes[sof + 2])) << 8 | std::uint8_t(bytes[sof + 3]);
    std::string dhp = bytes.substr(sof, 2 + length);
    // Renaming the copy to 0xDE gives a DHP segment with the frame's own contents, inserted just
    // before the frame.
    dhp[1] = '\xDE';
    return bytes.insert(sof, dhp);
}

// The file name is the one LoadError passes.
std::string Refusal(const std::string& reason) {
    return "Unsupported JPEG file \"x.jpg\": " + reason;
}

} // namespace

TEST(JpegPolicy, KindsThatPdfCannotShowAreRefusedWithTheReason) {
    struct Case {
        std::string Name;
        std::string Bytes;
        std::string Error;
    };
    // Each SOF code is named in decimal by its distance from 0xC0, so 0xCB is SOF11 and 0xCF is
    // SOF15. Codes 3 and 11 are refused as lossless, and 5 to 7 and 13 to 15 as hierarchical;
    // precision other than 8 and component counts other than 1, 3 and 4 are refused too.
    const std::vector<Case> cases = {
        {"lossless", WithFrameMarker(0xC3), Refusal("lossless JPEG (SOF3) cannot be put in a PDF")},
        {"lossless arithmetic", WithFrameMarker(0xCB),
         Refusal("lossless JPEG (SOF11) cannot be put in a PDF")},
        {"differential sequential", WithFrameMarker(0xC5),
         Refusal("hierarchical JPEG (SOF5) cannot be put in a PDF")},
        {"differential progressive", WithFrameMarker(0xC6),
         Refusal("hierarchical JPEG (SOF6) cannot be put in a PDF")},
        {"differential lossless", WithFrameMarker(0xC7),
         Refusal("hierarchical JPEG (SOF7) cannot be put in a PDF")},
        {"differential arithmetic", WithFrameMarker(0xCD),
         Refusal("hierarchical JPEG (SOF13) cannot be put in a PDF")},
        {"differential progressive arithmetic", WithFrameMarker(0xCE),
         Refusal("hierarchical JPEG (SOF14) cannot be put in a PDF")},
        {"differential lossless arithmetic", WithFrameMarker(0xCF),
         Refusal("hierarchical JPEG (SOF15) cannot be put in a PDF")},
        {"hierarchical with a baseline first frame", WithDhp(),
         Refusal("hierarchical JPEG (DHP) cannot be put in a PDF")},
        {"12-bit", WithFrameByte(0, 12),
         Refusal("12-bit samples; only 8-bit JPEG can be put in a PDF")},
        {"16-bit", WithFrameByte(0, 16),
         Refusal("16-bit samples; only 8-bit JPEG can be put in a PDF")},
        {"two components", WithFrameByte(5, 2),
         Refusal("2 colour components; a PDF takes 1 (grey), 3 (colour) or 4 (CMYK)")},
        {"two components behind stray bytes",
         [] {
             std::string bytes = WithFrameByte(5, 2);
             // The five bytes before the frame are no marker and must be passed over, so the
             // component count is still found.
             return bytes.insert(testsupport::FindJpegMarker(bytes, 0xC0), "stray");
         }(),
         Refusal("2 colour components; a PDF takes 1 (grey), 3 (colour) or 4 (CMYK)")},
        {"lossless behind a segment of length 0",
         [] {
             std::string bytes = WithFrameMarker(0xC3);
             // An APP14 segment of length 0 right after SOI; the walk must read past it and still
             // reach SOF3.
             return bytes.insert(2, std::string("\xFF\xEE\x00\x00", 4));
         }(),
         Refusal("lossless JPEG (SOF3) cannot be put in a PDF")},
        {"five components", WithFrameByte(5, 5),
         Refusal("5 colour components; a PDF takes 1 (grey), 3 (colour) or 4 (CMYK)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadError(c.Bytes), c.Error) << c.Name;
}

// Sequential and progressive frames of 8-bit samples, Huffman or arithmetic
// coded: poppler, MuPDF and Ghostscript show all of them.
TEST(JpegPolicy, SequentialAndProgressiveFramesAreTaken) {
    struct Case {
        std::string Name;
        std::string Bytes;
        int FrameMarker;
    };
    JpegFixture progressive, arithmetic, progressiveArithmetic, gray, cmyk;
    progressive.Progressive = true;
    arithmetic.Arithmetic = true;
    progressiveArithmetic.Progressive = progressiveArithmetic.Arithmetic = true;
    gray.Colour = testsupport::JpegColour::Gray;
    cmyk.Colour = testsupport::JpegColour::AdobeCmyk;
    // Patching SOF0 to SOF1 is enough for extended sequential, since both frame headers share one
    // layout; the grey and CMYK fixtures still use SOF0.
    const std::vector<Case> cases = {
        {"baseline", testsupport::MakeJpeg(), 0xC0},
        {"extended sequential", WithFrameMarker(0xC1), 0xC1},
        {"progressive", testsupport::MakeJpeg(progressive), 0xC2},
        {"arithmetic", testsupport::MakeJpeg(arithmetic), 0xC9},
        {"progressive arithmetic", testsupport::MakeJpeg(progressiveArithmetic), 0xCA},
        {"gray", testsupport::MakeJpeg(gray), 0xC0},
        {"cmyk", testsupport::MakeJpeg(cmyk), 0xC0},
    };
    for (const Case& c : cases) {
        TJPEGImage jpeg;
        ASSERT_NO_THROW(jpeg.LoadFromBytes(Shared(c.Bytes), "x.jpg")) << c.Name;
        EXPECT_EQ(jpeg.FrameInfo().FrameMarker, c.FrameMarker) << c.Name;
        // Every fixture here keeps the default size, whose width is expected to be 64.
        EXPECT_EQ(jpeg.Width(), 64) << c.Name;
        EXPECT_FALSE(jpeg.Incomplete()) << c.Name;
    }
}

namespace {

struct CutCase {
    std::string Name;
    std::string Bytes;
    bool Incomplete;
};

std::vector<CutCase> CutCases() {
    JpegFixture plain, progressive, restarts, thumbnail, trailing, filled;
    plain.Width = progressive.Width = restarts.Width = 96;
    plain.Height = progressive.Height = restarts.Height = 80;
    progressive.Progressive = true;
    restarts.RestartInterval = 2;
    thumbnail.Thumbnail = true; // its own end-of-image marker sits inside APP1
    trailing.Trailing = std::string("\xFF\xD8junk after the end", 20);
    const std::string whole = testsupport::MakeJpeg(plain);
    const std::string layered = testsupport::MakeJpeg(progressive);
    const std::string restarted = testsupport::MakeJpeg(restarts);
    const std::string withThumbnail = testsupport::MakeJpeg(thumbnail);
    const std::size_t sos = testsupport::FindJpegMarker(whole, 0xDA);
    // The second scan of the progressive file starts after its first SOS.
    const std::size_t secondScan =
        layered.find("\xFF\xDA", testsupport::FindJpegMarker(layered, 0xDA) + 2);
    std::string padded = whole;
    padded.insert(padded.size() - 2, "\xFF\xFF\xFF"); // fill bytes before the end marker
    // sos + 14 keeps the SOS marker and its 12-byte segment for three components (6 + 2 × 3), but
    // nothing of the scan. whole.size() − 1 keeps the end marker's 0xFF but drops its 0xD9.
    return {
        {"whole", whole, false},
        {"bytes after the end marker", testsupport::MakeJpeg(trailing), false},
        {"fill bytes before the end marker", padded, false},
        {"whole with restart markers", restarted, false},
        {"whole progressive", layered, false},
        {"whole with a thumbnail", withThumbnail, false},
        {"no data after the scan header", whole.substr(0, sos + 14), true},
        {"cut inside the scan", whole.substr(0, sos + 100), true},
        {"cut inside the end marker", whole.substr(0, whole.size() - 1), true},
        {"end marker missing", whole.substr(0, whole.size() - 2), true},
        {"cut between restart intervals", restarted.substr(0, restarted.size() / 2), true},
        {"cut before the second scan", layered.substr(0, secondScan), true},
        {"cut inside the second scan's header", layered.substr(0, secondScan + 5), true},
        {"cut inside a later scan", layered.substr(0, layered.size() - 40), true},
        {"thumbnail kept, main scan cut",
         withThumbnail.substr(0, testsupport::FindJpegMarker(withThumbnail, 0xDA) + 60), true},
    };
}

} // namespace

TEST(JpegPolicy, DataEndingBeforeTheEndMarkerIsTakenAndFlagged) {
    for (const CutCase& c : CutCases()) {
        TJPEGImage jpeg;
        // Cut data is taken, not refused; only the flag sets it apart.
        ASSERT_NO_THROW(jpeg.LoadFromBytes(Shared(c.Bytes), "x.jpg")) << c.Name;
        EXPECT_EQ(jpeg.Incomplete(), c.Incomplete) << c.Name;
        // Nothing is trimmed or added, so the kept data has exactly the loaded length.
        EXPECT_EQ(jpeg.Data()->size(), c.Bytes.size()) << c.Name << ": every byte is kept";
        const auto copy = jpeg.Clone();
        EXPECT_EQ(static_cast<const TJPEGImage&>(*copy).Incomplete(), c.Incomplete)
            << c.Name << ": a copy keeps the flag";
    }
}

TEST(JpegPolicy, CutInsideTheHeaderIsStillAnError) {
    const std::string whole = testsupport::MakeJpeg();
    const std::size_t sof = testsupport::FindJpegMarker(whole, 0xC0);
    // sof + 6 keeps the marker, its length, the precision and one of the two height bytes. The
    // frame header itself is cut, which is an error, unlike a cut in the scan data.
    EXPECT_EQ(LoadError(whole.substr(0, sof + 6)),
              "Cannot read JPEG file \"x.jpg\": Premature end of JPEG file");
}

TEST(JpegMarkers, WalkStopsWhereItCannotFollow) {
    const std::string whole = testsupport::MakeJpeg();
    const auto walk = [](const std::string& bytes) {
        return WalkJpegMarkers(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    };
    EXPECT_EQ(walk(whole).End, TJpegEnd::jeEndOfImage);
    EXPECT_EQ(walk(whole).Precision, 8);
    EXPECT_EQ(walk(whole).Components, 3);
    // Empty input and input that does not start with SOI are unreadable, while an SOI with nothing
    // after it is only cut short.
    EXPECT_EQ(walk("").End, TJpegEnd::jeUnreadable);
    EXPECT_EQ(walk("\x89PNG").End, TJpegEnd::jeUnreadable);
    EXPECT_EQ(walk(std::string("\xFF\xD8", 2)).End, TJpegEnd::jeCutShort);
    // Bytes that are no marker are passed over as libjpeg passes over them, so
    // both see the same frame.
    const std::size_t sof = testsupport::FindJpegMarker(whole, 0xC0);
    std::string garbage = whole;
    garbage.insert(sof, std::string("xy\xFF\x00z", 5));
    // 0xFF followed by 0x00 is no marker, so these five bytes are all skipped.
    EXPECT_EQ(walk(garbage).FrameMarker, 0xC0);
    EXPECT_EQ(walk(garbage).End, TJpegEnd::jeEndOfImage);
    // A segment length below 2 is read past, as libjpeg reads past it.
    std::string shortLength = whole;
    shortLength.insert(sof, std::string("\xFF\xEE\x00\x00", 4));
    EXPECT_EQ(walk(shortLength).FrameMarker, 0xC0);
    EXPECT_EQ(walk(shortLength).End, TJpegEnd::jeEndOfImage);
    // A second SOI.
    std::string secondSoi = whole;
    secondSoi[sof + 1] = '\xD8';
    // The SOF code becomes 0xD8, a second SOI, which makes the file unreadable.
    EXPECT_EQ(walk(secondSoi).End, TJpegEnd::jeUnreadable);
    // A scan before the frame: libjpeg judges, whatever frame follows (a
    // fuzzing finding: the walk took a later frame's refusal for the file's).
    const std::size_t sos = testsupport::FindJpegMarker(whole, 0xDA);
    // The first scan's marker, header and data, up to but not including the end marker.
    const std::string scan = whole.substr(sos, whole.size() - 2 - sos);
    std::string scanFirst = whole;
    // sof + 4 + 5 is the component count; 255 would be refused if the walk took this frame.
    scanFirst[sof + 4 + 5] = '\xFF'; // 255 components
    scanFirst.insert(sof, scan);
    EXPECT_EQ(walk(scanFirst).End, TJpegEnd::jeUnreadable);
    // FrameMarker 0 means the walk reports no frame, so no refusal for 255 components is given and
    // loading gives libjpeg's error instead.
    EXPECT_EQ(walk(scanFirst).FrameMarker, 0);
    EXPECT_EQ(LoadError(scanFirst),
              "Cannot read JPEG file \"x.jpg\": Invalid JPEG file structure: SOS before SOF");
}

// A file is read in parts; the refusals its walk finds further on still go
// before a complaint of libjpeg about an earlier segment, as for its bytes in
// memory (a fuzzing finding).
TEST(JpegPolicy, AFileIsRefusedForTheReasonItsBytesAre) {
    std::string bytes = WithFrameByte(0, 12);
    // A Huffman table of more than 256 codes, then filler past the first part
    // that a file is read for.
    std::string before = std::string("\xFF\xC4\x00\x13\x00", 5) + std::string(16, '\xFF');
    for (const std::size_t part : {65533u, 10000u})
        before += std::string("\xFF\xEF", 2) + char((part + 2) >> 8) + char((part + 2) & 0xFF) +
                  std::string(part, 'x');
    // Inserted right after SOI, so the Huffman table and the filler come before the 12-bit frame.
    bytes.insert(2, before);
    const std::string expected = Refusal("12-bit samples; only 8-bit JPEG can be put in a PDF");
    // In memory the whole walk is seen, and the 12-bit refusal comes ahead of libjpeg's complaint
    // about the table.
    EXPECT_EQ(LoadError(bytes), expected);
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("x.jpg"), bytes);
    TJPEGImage jpeg;
    try {
        jpeg.LoadFromFile(dir.file("x.jpg"));
        FAIL() << "taken";
    } catch (const EJPEG& e) {
        // The same refusal, with the file's path in place of x.jpg.
        EXPECT_EQ(std::string(e.what()),
                  "Unsupported JPEG file \"" + dir.file("x.jpg") +
                      "\": 12-bit samples; only 8-bit JPEG can be put in a PDF");
    }
}
