/*
 * Builds JPEG test files with libjpeg from a fixture description, finds markers in JPEG bytes,
 * decodes JPEGs back to RGB, and renders PDF pages with external tools for comparison. MakeJpeg
 * sets the colour, quality and coding options on a compressor. It writes the optional Exif, filler
 * and comment segments right after compression starts, then feeds one pattern row at a time.
 * DecodeJpeg and RenderPage both yield an RgbImage, and CompareImages measures how far two such
 * images differ per sample.
 */
#include "support/JpegFixtures.h"

#include "support/TestSupport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace testsupport {

namespace {

struct Rgb {
    int R, G, B;
};

int Ramp(int position, int extent) {
    // Spreads 0..extent-1 over 0..255; e.g. position 32 of 64 gives 32*255/63 = 129. An extent of
    // 1 or less yields 0 instead of dividing by zero.
    return extent > 1 ? position * 255 / (extent - 1) : 0;
}

Rgb PatternAt(int x, int y, int width, int height) {
    // Blue uses x+y over its full range, so for 64x48 it runs from 255 at the top-left to 0 at x+y
    // = 110, the bottom-right corner.
    return {Ramp(x, width), Ramp(y, height), 255 - Ramp(x + y, width + height - 1)};
}

// Inks of an RGB colour (black taken out first), as Adobe's tools store them:
// inverted. DecodeJpeg's rule turns them back into the colour.
void InvertedCmyk(const Rgb& c, JSAMPLE* out) {
    // Black is what the brightest channel lacks. E.g. (200,100,50) gives k = 55 and inks 0, 100,
    // 150, stored inverted as 255, 155, 105, 200; CmykToRgb with inversion turns these back into
    // (200,100,50).
    const int k = 255 - std::max({c.R, c.G, c.B});
    auto ink = [k](int value) { return 255 - value - k; };
    out[0] = static_cast<JSAMPLE>(255 - ink(c.R));
    out[1] = static_cast<JSAMPLE>(255 - ink(c.G));
    out[2] = static_cast<JSAMPLE>(255 - ink(c.B));
    out[3] = static_cast<JSAMPLE>(255 - k);
}

int ComponentsOf(JpegColour colour) {
    switch (colour) {
    case JpegColour::Gray:
        return 1;
    case JpegColour::Rgb:
        return 3;
    default:
        return 4;
    }
}

std::vector<JSAMPLE> PatternRow(const JpegFixture& fixture, int y) {
    const int components = ComponentsOf(fixture.Colour);
    std::vector<JSAMPLE> row(std::size_t(fixture.Width) * components);
    for (int x = 0; x < fixture.Width; ++x) {
        const Rgb c = PatternAt(x, y, fixture.Width, fixture.Height);
        JSAMPLE* out = &row[std::size_t(x) * components];
        if (components == 1) {
            // Gray weighs red twice and green once and leaves blue out.
            out[0] = static_cast<JSAMPLE>((c.R * 2 + c.G) / 3);
        } else if (components == 3) {
            out[0] = static_cast<JSAMPLE>(c.R);
            out[1] = static_cast<JSAMPLE>(c.G);
            out[2] = static_cast<JSAMPLE>(c.B);
        } else {
            InvertedCmyk(c, out);
        }
    }
    return row;
}

void Put16(std::string& out, unsigned value, bool bigEndian) {
    const char hi = static_cast<char>(value >> 8), lo = static_cast<char>(value & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
}

void Put32(std::string& out, unsigned value, bool bigEndian) {
    // For big-endian the more significant half is written first, otherwise the less significant
    // half; each half uses the same byte order.
    Put16(out, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
    Put16(out, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
}

// One IFD entry whose value fits in its four bytes.
void PutEntry(std::string& out, unsigned tag, unsigned type, unsigned value, bool bigEndian) {
    Put16(out, tag, bigEndian);
    Put16(out, type, bigEndian);
    Put32(out, 1, bigEndian);
    // Type 3 values are 16 bits and fill the first two bytes of the four-byte value field,
    // followed by two zero bytes; other types fill all four.
    if (type == 3) {
        Put16(out, value, bigEndian);
        Put16(out, 0, bigEndian);
    } else {
        Put32(out, value, bigEndian);
    }
}

// The payload of an Exif APP1 segment: IFD0 with the orientation, IFD1 pointing
// at the thumbnail, the thumbnail's bytes last.
std::string ExifPayload(const JpegFixture& fixture) {
    const bool be = fixture.ExifBigEndian;
    JpegFixture small;
    small.Width = 16;
    small.Height = 12;
    small.Quality = 75;
    const std::string thumbnail = fixture.Thumbnail ? MakeJpeg(small) : std::string();
    // All offsets below count from this byte-order mark, not from the Exif prefix added at the
    // end.
    std::string tiff = be ? "MM" : "II";
    Put16(tiff, 42, be);
    Put32(tiff, 8, be);
    const unsigned ifd0Entries = fixture.Orientation ? 1 : 0;
    // After the 8-byte header, IFD0 holds a 2-byte count, 12 bytes per entry and a 4-byte next-IFD
    // offset; with an orientation entry, IFD1 starts at 8+2+12+4 = 26.
    const unsigned ifd1Offset = 8 + 2 + 12 * ifd0Entries + 4;
    Put16(tiff, ifd0Entries, be);
    if (fixture.Orientation) PutEntry(tiff, 0x0112, 3, unsigned(fixture.Orientation), be);
    Put32(tiff, fixture.Thumbnail ? ifd1Offset : 0, be);
    if (fixture.Thumbnail) {
        // IFD1 has three entries, so when IFD0 has one entry the thumbnail follows at 26+2+36+4 =
        // 68; the last two entries carry this offset and the thumbnail's size.
        const unsigned thumbnailOffset = ifd1Offset + 2 + 12 * 3 + 4;
        Put16(tiff, 3, be);
        PutEntry(tiff, 0x0103, 3, 6, be);
        PutEntry(tiff, 0x0201, 4, thumbnailOffset, be);
        PutEntry(tiff, 0x0202, 4, unsigned(thumbnail.size()), be);
        Put32(tiff, 0, be);
        tiff += thumbnail;
    }
    return std::string("Exif\0\0", 6) + tiff;
}

void WriteMarker(jpeg_compress_struct& cinfo, int code, const std::string& payload) {
    jpeg_write_marker(&cinfo, code, reinterpret_cast<const JOCTET*>(payload.data()),
                      static_cast<unsigned>(payload.size()));
}

void WriteExtraMarkers(jpeg_compress_struct& cinfo, const JpegFixture& fixture) {
    if (fixture.Orientation || fixture.Thumbnail)
        WriteMarker(cinfo, JPEG_APP0 + 1, ExifPayload(fixture));
    // A segment's two-byte length counts itself, so a payload can hold at most 65535-2 bytes; e.g.
    // 70000 AppBytes become segments of 65533 and 4467 bytes.
    constexpr std::size_t kLargestPayload = 65533;
    for (std::size_t left = fixture.AppBytes; left > 0;) {
        const std::size_t size = std::min(left, kLargestPayload);
        std::string filler(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            filler[i] = static_cast<char>(i * 7 + 3);
        filler[0] = '\xFF'; // a marker-like byte inside a segment must not fool a reader
        if (size > 1) filler[1] = '\xD9';
        WriteMarker(cinfo, JPEG_APP0 + 15, filler);
        left -= size;
    }
    if (!fixture.Comment.empty()) WriteMarker(cinfo, JPEG_COM, fixture.Comment);
}

void SetColour(jpeg_compress_struct& cinfo, JpegColour colour) {
    cinfo.input_components = ComponentsOf(colour);
    cinfo.in_color_space = colour == JpegColour::Gray  ? JCS_GRAYSCALE
                           : colour == JpegColour::Rgb ? JCS_RGB
                                                       : JCS_CMYK;
    // in_color_space must be set before jpeg_set_defaults, which chooses its defaults from it;
    // jpeg_set_colorspace then picks the stored colour space for the four-component cases.
    jpeg_set_defaults(&cinfo);
    if (colour == JpegColour::AdobeCmyk) jpeg_set_colorspace(&cinfo, JCS_CMYK);
    if (colour == JpegColour::AdobeYcck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
}

} // namespace

std::string MakeJpeg(const JpegFixture& fixture) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(fixture.Width);
    cinfo.image_height = static_cast<JDIMENSION>(fixture.Height);
    SetColour(cinfo, fixture.Colour);
    // Quality is set after SetColour because jpeg_set_defaults resets the quantization tables.
    jpeg_set_quality(&cinfo, fixture.Quality, TRUE);
    if (fixture.Progressive) jpeg_simple_progression(&cinfo);
    cinfo.arith_code = fixture.Arithmetic ? TRUE : FALSE;
    cinfo.restart_interval = static_cast<unsigned>(fixture.RestartInterval);
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline, so
    // they come after the headers it writes itself.
    WriteExtraMarkers(cinfo, fixture);
    for (int y = 0; y < fixture.Height; ++y) {
        std::vector<JSAMPLE> row = PatternRow(fixture, y);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The bytes are copied out before the buffer that jpeg_mem_dest allocated is freed; Trailing
    // goes after the end-of-image marker.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes + fixture.Trailing;
}

std::string WriteJpeg(const std::string& path, const JpegFixture& fixture) {
    std::string bytes = MakeJpeg(fixture);
    WriteFile(path, bytes);
    return bytes;
}

namespace {

bool IsStandalone(int code) {
    return code == 0x01 || (code >= 0xD0 && code <= 0xD8);
}

// Position after the entropy-coded data that start at `pos`: the next marker that
// is neither a stuffed zero nor a restart marker.
std::size_t SkipEntropyData(const std::string& jpeg, std::size_t pos) {
    for (; pos + 1 < jpeg.size(); ++pos) {
        if (static_cast<unsigned char>(jpeg[pos]) != 0xFF) continue;
        const int next = static_cast<unsigned char>(jpeg[pos + 1]);
        // Within entropy data FF00 is a stuffed zero, FFFF is fill, and FFD0 to FFD7 are restart
        // markers; any other second byte starts a real marker, and the position of its FF is
        // returned.
        if (next != 0 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7)) return pos;
    }
    return jpeg.size();
}

} // namespace

std::size_t FindJpegMarker(const std::string& jpeg, int code) {
    auto byte = [&jpeg](std::size_t i) { return static_cast<unsigned char>(jpeg[i]); };
    std::size_t pos = 0;
    while (pos + 1 < jpeg.size()) {
        // Every segment must begin with FF; anything else ends the walk with npos.
        if (byte(pos) != 0xFF) return std::string::npos;
        while (pos + 1 < jpeg.size() && byte(pos + 1) == 0xFF)
            ++pos; // fill bytes
        if (pos + 1 >= jpeg.size()) break;
        const int marker = byte(pos + 1);
        if (marker == code) return pos;
        if (marker == 0xD9) break;
        if (IsStandalone(marker)) {
            pos += 2;
            continue;
        }
        if (pos + 3 >= jpeg.size()) break;
        // The length counts its own two bytes but not the marker; e.g. a segment at 2 with length
        // 16 is followed by one at 20.
        const std::size_t next = pos + 2 + (std::size_t(byte(pos + 2)) << 8 | byte(pos + 3));
        // The SOS length covers only the scan header, so the scan data are skipped by searching
        // for the next real marker.
        pos = marker == 0xDA ? SkipEntropyData(jpeg, next) : next;
    }
    return std::string::npos;
}

namespace {

// The plain rule PDF gives for DeviceCMYK: red = 1 - min(1, cyan + black).
void CmykToRgb(const JSAMPLE* cmyk, bool inverted, std::uint8_t* rgb) {
    auto ink = [inverted](JSAMPLE v) { return inverted ? 255 - int(v) : int(v); };
    // Inverted data store 255 for no ink, so they are flipped before summing; the sum is capped at
    // 255 so no channel goes below zero.
    const int black = ink(cmyk[3]);
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<std::uint8_t>(255 - std::min(255, ink(cmyk[i]) + black));
}

} // namespace

RgbImage DecodeJpeg(const std::string& jpeg) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.num_components == 4;
    // libjpeg turns YCCK into CMYK itself, so four-component files of either Adobe transform
    // arrive here as CMYK samples.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    RgbImage image;
    image.Width = static_cast<int>(cinfo.output_width);
    image.Height = static_cast<int>(cinfo.output_height);
    image.Pixels.resize(std::size_t(image.Width) * image.Height * 3);
    std::vector<JSAMPLE> row(std::size_t(image.Width) * cinfo.output_components);
    for (int y = 0; y < image.Height; ++y) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        std::uint8_t* out = &image.Pixels[std::size_t(y) * image.Width * 3];
        if (!cmyk) {
            std::copy(row.begin(), row.end(), out);
            continue;
        }
        for (int x = 0; x < image.Width; ++x)
            CmykToRgb(&row[std::size_t(x) * 4], cinfo.saw_Adobe_marker, out + std::size_t(x) * 3);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

RgbImage DecodeJpegFile(const std::string& path) {
    return DecodeJpeg(ReadFile(path));
}

namespace {

// Reads a binary PPM (P6, maxval 255), the format all three renderers write.
RgbImage ParsePpm(const std::string& data) {
    std::size_t pos = 0;
    auto token = [&]() {
        while (pos < data.size()) {
            if (data[pos] == '#') {
                while (pos < data.size() && data[pos] != '\n')
                    ++pos;
            } else if (std::isspace(static_cast<unsigned char>(data[pos]))) {
                ++pos;
            } else {
                break;
            }
        }
        const std::size_t start = pos;
        while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos])))
            ++pos;
        return data.substr(start, pos - start);
    };
    // Any header other than P6 with maxval 255, or too few sample bytes, yields an empty image of
    // width 0; a width or height that is not a number throws from stoi.
    if (token() != "P6") return {};
    RgbImage image;
    image.Width = std::stoi(token());
    image.Height = std::stoi(token());
    if (token() != "255") return {};
    // PPM requires exactly one white-space byte after maxval; the token reader stopped on it, so
    // skipping one byte reaches the samples.
    ++pos; // the single white-space byte before the samples
    const std::size_t size = std::size_t(image.Width) * image.Height * 3;
    if (data.size() < pos + size) return {};
    image.Pixels.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                        data.begin() + static_cast<std::ptrdiff_t>(pos + size));
    return image;
}

std::vector<std::string> RenderCommand(const std::string& tool, const std::string& pdfPath,
                                       int page, const std::string& outPath) {
    const std::string number = std::to_string(page);
    if (tool == "pdftoppm") {
        // pdftoppm adds .ppm itself to the name it is given, so the four-character extension is
        // cut off here.
        const std::string base = outPath.substr(0, outPath.size() - 4);
        return {"pdftoppm", "-r", "72", "-f", number, "-l", number, "-singlefile", pdfPath, base};
    }
    if (tool == "mutool")
        return {"mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o", outPath, pdfPath, number};
    if (tool == "gs")
        return {"gs",
                "-q",
                "-dNOPAUSE",
                "-dBATCH",
                "-dSAFER",
                "-sDEVICE=ppmraw",
                "-r72",
                "-dFirstPage=" + number,
                "-dLastPage=" + number,
                "-sOutputFile=" + outPath,
                pdfPath};
    throw std::invalid_argument("unknown renderer " + tool);
}

} // namespace

RenderResult RenderPage(const std::string& tool, const std::string& pdfPath, int page) {
    TempDir dir;
    const std::string outPath = dir.file("page.ppm");
    RenderResult result;
    const CommandResult run = RunCommand(RenderCommand(tool, pdfPath, page, outPath));
    result.Output = run.Output;
    // When the tool fails, Image stays empty, so callers see width 0 and Output holds what the
    // tool printed.
    if (run.ExitCode != 0) return result;
    try {
        result.Image = ParsePpm(ReadFile(outPath));
    } catch (const std::exception& e) {
        // A parse failure, such as the exception from stoi, is appended to the tool's output
        // instead of being passed on.
        result.Output += e.what();
    }
    return result;
}

ImageDifference CompareImages(const RgbImage& a, const RgbImage& b) {
    ImageDifference difference;
    difference.SameSize =
        a.Width == b.Width && a.Height == b.Height && a.Pixels.size() == b.Pixels.size();
    // Different sizes or empty images leave Mean and Max at 0.
    if (!difference.SameSize || a.Pixels.empty()) return difference;
    double total = 0;
    for (std::size_t i = 0; i < a.Pixels.size(); ++i) {
        const int d = std::abs(int(a.Pixels[i]) - int(b.Pixels[i]));
        total += d;
        difference.Max = std::max(difference.Max, d);
    }
    // Mean is taken per sample, not per pixel; e.g. two pixels where one red differs by 3 give 3/6
    // = 0.5, with Max 3.
    difference.Mean = total / double(a.Pixels.size());
    return difference;
}

} // namespace testsupport
