#pragma once
// JPEG files made by the tests themselves (through libjpeg), and the helpers that
// compare a rendered page with the JPEG it shows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

enum class JpegColour {
    Rgb,       // three components, YCbCr as usual
    Gray,      // one component
    AdobeCmyk, // four components, inverted CMYK with an Adobe APP14 marker (transform 0)
    AdobeYcck, // the same inks stored as YCCK (Adobe transform 2)
};

struct JpegFixture {
    int Width = 64;
    int Height = 48;
    JpegColour Colour = JpegColour::Rgb;
    int Quality = 95;
    bool Progressive = false;
    bool Arithmetic = false;    // arithmetic coding rather than Huffman tables
    int RestartInterval = 0;    // in MCUs; 0 writes no restart markers
    std::size_t AppBytes = 0;   // filler APP15 payload, split into full segments
    bool Thumbnail = false;     // an Exif APP1 carrying a small JPEG of its own
    int Orientation = 0;        // Exif orientation tag value; 0 writes no tag
    bool ExifBigEndian = false; // byte order of the Exif data ("MM" rather than "II")
    std::string Comment;        // COM segment when not empty
    std::string Trailing;       // bytes appended after the end-of-image marker
};

// The bytes of a JPEG file made from a test pattern: red grows to the right, green
// downwards, blue along the diagonal, so flips and turns show.
std::string MakeJpeg(const JpegFixture& fixture = {});
// Writes MakeJpeg(fixture) to `path` and returns the bytes written.
std::string WriteJpeg(const std::string& path, const JpegFixture& fixture = {});

// Offset of the first marker `code` (0xC0 for SOF0, 0xDA for SOS, ...) met while
// walking the segments from SOI; std::string::npos when there is none.
std::size_t FindJpegMarker(const std::string& jpeg, int code);

// Pixels as red, green, blue bytes, row 0 on top.
struct RgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;
    const std::uint8_t* At(int x, int y) const { return &Pixels[(std::size_t(y) * Width + x) * 3]; }
};

// Decodes JPEG bytes with libjpeg to RGB. Four-component data are taken as CMYK,
// inverted when an Adobe marker is present, and turned into RGB by the rule PDF
// gives for DeviceCMYK (red = 1 - min(1, cyan + black)).
RgbImage DecodeJpeg(const std::string& jpeg);
RgbImage DecodeJpegFile(const std::string& path);

// Renders one page (1-based) of a PDF at 72 dpi, one pixel a unit, with "pdftoppm",
// "mutool" or "gs" and reads the result; an image of width 0 when the tool failed
// (Output tells why).
struct RenderResult {
    RgbImage Image;
    std::string Output;
};
RenderResult RenderPage(const std::string& tool, const std::string& pdfPath, int page = 1);

struct ImageDifference {
    bool SameSize = false;
    double Mean = 0; // mean absolute difference per sample
    int Max = 0;     // largest absolute difference of one sample
};
ImageDifference CompareImages(const RgbImage& a, const RgbImage& b);

} // namespace testsupport
