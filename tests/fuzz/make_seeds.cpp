// Writes the seed corpus of the fuzz targets: small JPEG files of every kind the
// picture object meets (and refuses), whole and cut short, and settings texts.
// Usage: make_fuzz_seeds FOLDER   (writes FOLDER/jpeg/* and FOLDER/settings/*)

#include "support/JpegFixtures.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::JpegColour;
using testsupport::JpegFixture;

namespace {

// Opens the file binary and truncated, writes all the bytes, then checks the stream. A failed open
// or write throws with the path, and the uncaught exception ends the program.
void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Defaults of 16 × 16 at quality 50 keep each seed file small.
JpegFixture Small(int width = 16, int height = 16) {
    JpegFixture fixture;
    fixture.Width = width;
    fixture.Height = height;
    fixture.Quality = 50;
    return fixture;
}

// The bytes with a byte of the frame header changed (1 is the marker code,
// 4 the precision, 9 the number of components, counted from the marker).
std::string PatchFrame(std::string bytes, std::size_t offset, char value) {
    // FindJpegMarker locates the first 0xC0 frame, so patches apply to the baseline picture;
    // offsets count from that marker's first byte.
    bytes[testsupport::FindJpegMarker(bytes, 0xC0) + offset] = value;
    return bytes;
}

// One fixture per kind of picture the loader meets. The baseline and progressive files are made
// once and reused as sources for the cut-short and patched seeds.
std::vector<std::pair<std::string, std::string>> JpegSeeds() {
    JpegFixture gray = Small(16, 8), cmyk = Small(8, 8), ycck = Small(8, 8), progressive = Small(),
                arithmetic = Small(), progressiveArithmetic = Small(), restarts = Small(24, 16),
                exif = Small(8, 8), tiny = Small(1, 1), odd = Small(17, 9), trailing = Small(8, 8);
    gray.Colour = JpegColour::Gray;
    cmyk.Colour = JpegColour::AdobeCmyk;
    ycck.Colour = JpegColour::AdobeYcck;
    progressive.Progressive = progressiveArithmetic.Progressive = true;
    arithmetic.Arithmetic = progressiveArithmetic.Arithmetic = true;
    restarts.RestartInterval = 1;
    exif.Orientation = 6;
    exif.ExifBigEndian = true;
    exif.Thumbnail = true;
    exif.Comment = "seed";
    trailing.Trailing = "\xFF\xD8 after the end";
    const std::string baseline = testsupport::MakeJpeg(Small());
    const std::string layered = testsupport::MakeJpeg(progressive);
    // sos locates the scan start: cutting at sos + 30 ends inside the scan data, and cutting at
    // sos − 10 ends inside the headers before it.
    const std::size_t sos = testsupport::FindJpegMarker(baseline, 0xDA);
    std::string dhp = baseline;
    // A 13-byte segment goes in right after the two-byte start marker, ahead of every other
    // segment, giving the hierarchical seed.
    dhp.insert(2, std::string("\xFF\xDE\x00\x0B\x08\x00\x10\x00\x10\x01\x01\x11\x00", 13));
    // Dropping the last two bytes removes the end-of-image marker that a complete JPEG closes
    // with.
    return {
        {"baseline.jpg", baseline},
        {"gray.jpg", testsupport::MakeJpeg(gray)},
        {"adobe-cmyk.jpg", testsupport::MakeJpeg(cmyk)},
        {"adobe-ycck.jpg", testsupport::MakeJpeg(ycck)},
        {"progressive.jpg", layered},
        {"arithmetic.jpg", testsupport::MakeJpeg(arithmetic)},
        {"progressive-arithmetic.jpg", testsupport::MakeJpeg(progressiveArithmetic)},
        {"restarts.jpg", testsupport::MakeJpeg(restarts)},
        {"exif-thumbnail.jpg", testsupport::MakeJpeg(exif)},
        {"one-pixel.jpg", testsupport::MakeJpeg(tiny)},
        {"odd-size.jpg", testsupport::MakeJpeg(odd)},
        {"trailing.jpg", testsupport::MakeJpeg(trailing)},
        {"cut-in-scan.jpg", baseline.substr(0, sos + 30)},
        {"cut-before-end.jpg", baseline.substr(0, baseline.size() - 2)},
        {"cut-progressive.jpg", layered.substr(0, layered.size() * 2 / 3)},
        {"cut-in-header.jpg", baseline.substr(0, sos - 10)},
        {"extended-sequential.jpg", PatchFrame(baseline, 1, '\xC1')},
        {"lossless.jpg", PatchFrame(baseline, 1, '\xC3')},
        {"differential.jpg", PatchFrame(baseline, 1, '\xC5')},
        {"twelve-bit.jpg", PatchFrame(baseline, 4, '\x0C')},
        {"two-components.jpg", PatchFrame(baseline, 9, '\x02')},
        {"hierarchical.jpg", dhp},
    };
}

// Settings texts with CRLF endings, comments and other sections, lowercase and padded names, and
// hex or signed values. They also cover a value too large for an int, a repeated section, no final
// newline, and broken headers and keys.
std::vector<std::pair<std::string, std::string>> SettingsSeeds() {
    return {
        {"empty.ini", ""},
        {"written.ini", "[Pos]\nTop=120\nLeft=-40\n\n[App]\nDoLaunch=1\n"},
        {"crlf-other-sections.ini",
         "; kept\r\n[Other]\r\nKey=value\r\n\r\n[pos]\r\n top = 0x20 \r\nleft=+7\r\n[App]\r\n"
         "DoLaunch=5\r\n[Last]\r\nx=y\r\n"},
        {"odd-values.ini",
         "[Pos]\nTop=0x\nLeft=2147483648\n[App]\nDoLaunch=0XFFFFFFFF\n[Pos]\nTop=9\n"},
        {"no-final-newline.ini", "[App]\nDoLaunch=1"},
        {"broken-lines.ini", "[Pos\nTop\n=3\n[]\n[App]]\nDoLaunch==1\n\r\r\n"},
    };
}

} // namespace

// A wrong argument count exits with code 2. Otherwise each kind gets its own folder, made along
// with any missing parents, and every seed is written into it, replacing existing files.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds FOLDER\n";
        return 2;
    }
    const fs::path folder = argv[1];
    // Each pair's first member is the string literal naming the subfolder, and its second holds
    // the seeds returned for that kind.
    for (const auto& [kind, seeds] :
         {std::pair{"jpeg", JpegSeeds()}, std::pair{"settings", SettingsSeeds()}}) {
        fs::create_directories(folder / kind);
        for (const auto& [name, bytes] : seeds)
            Write(folder / kind / name, bytes);
    }
    return 0;
}
