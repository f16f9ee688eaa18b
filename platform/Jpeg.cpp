#include "platform/Jpeg.h"

#include "platform/Bitmap.h"
#include "platform/Exception.h"
#include "platform/JpegMarkers.h"
#include "platform/MeasuredFile.h"
#include "platform/Stream.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// The largest bitmap a decode may produce, and the most memory libjpeg may take
// for its own buffers (a progressive picture keeps every coefficient of the image).
constexpr std::size_t kMaxDecodedBytes = std::size_t(1) << 29;
constexpr long kMaxLibjpegMemory = 1L << 29;

// ---------------------------------------------------------------- libjpeg

// libjpeg's default error handler ends the process; this one jumps back to the
// call that protected the step, keeping libjpeg's text.
struct TJpegErrors {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    bool EndIsError; // data ending early is fatal while the header is read
    bool DataEnded;  // the data ended early
};

void ErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<TJpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->Message);
    std::longjmp(errors->Jump, 1);
}

// True for the warnings that say the data ended before the picture did: the bytes
// ran out, or the scan met the end-of-image marker.
bool SaysDataEnded(j_common_ptr cinfo) {
    constexpr int kEndOfImage = 0xD9;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF) return true;
    return code == JWRN_HIT_MARKER && cinfo->is_decompressor &&
           reinterpret_cast<j_decompress_ptr>(cinfo)->unread_marker == kEndOfImage;
}

// Warnings are never printed. A premature end is the one that matters: for the
// header it is an error, for a display decode the rest of the picture stays grey.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* errors = reinterpret_cast<TJpegErrors*>(cinfo->err);
    ++cinfo->err->num_warnings;
    if (!SaysDataEnded(cinfo)) return;
    errors->DataEnded = true;
    if (errors->EndIsError) ErrorExit(cinfo);
}

void OutputNothing(j_common_ptr) {}

class TDecompressor {
public:
    TDecompressor() {
        Info.err = jpeg_std_error(&Errors.Pub);
        Errors.Pub.error_exit = ErrorExit;
        Errors.Pub.emit_message = EmitMessage;
        Errors.Pub.output_message = OutputNothing;
    }
    ~TDecompressor() { jpeg_destroy_decompress(&Info); }
    TDecompressor(const TDecompressor&) = delete;
    TDecompressor& operator=(const TDecompressor&) = delete;

    // Runs a step that calls libjpeg; false when libjpeg reported an error (its
    // text is in Errors.Message). The step must hold no object with a destructor:
    // an error leaves it by a long jump.
    template <class Step> bool Protect(Step&& step) {
        if (setjmp(Errors.Jump) != 0) return false;
        step();
        return true;
    }

    // Creates the decompressor and reads the header of the bytes.
    bool ReadHeader(const std::uint8_t* data, std::size_t size, bool endIsError) {
        Errors.EndIsError = endIsError;
        return Protect([&] {
            jpeg_create_decompress(&Info);
            jpeg_mem_src(&Info, data, static_cast<unsigned long>(size));
            jpeg_read_header(&Info, TRUE);
        });
    }

    jpeg_decompress_struct Info{};
    TJpegErrors Errors{};
};

// ---------------------------------------------------------------- what PDF takes

[[noreturn]] void Refuse(const std::string& name, const std::string& reason) {
    throw EJPEG("Unsupported JPEG file \"" + name + "\": " + reason);
}

std::string FrameName(int code) {
    return "SOF" + std::to_string(code - 0xC0);
}

// PDF's DCT filter knows sequential and progressive JPEG of 8-bit samples with
// one, three or four components. Anything else would give a page that readers
// show broken or not at all, so it is refused, before libjpeg, which reads some
// of these kinds (lossless, 12-bit) in its newer versions.
void RefuseFrameKind(const TJpegMarkers& markers, const std::string& name) {
    const int code = markers.FrameMarker;
    if (markers.Hierarchical) Refuse(name, "hierarchical JPEG (DHP) cannot be put in a PDF");
    if ((code >= 0xC5 && code <= 0xC7) || code >= 0xCD)
        Refuse(name, "hierarchical JPEG (" + FrameName(code) + ") cannot be put in a PDF");
    if (code == 0xC3 || code == 0xCB)
        Refuse(name, "lossless JPEG (" + FrameName(code) + ") cannot be put in a PDF");
}

// 0 stands for what a frame header too short to say leaves unknown: libjpeg
// then says what is wrong.
void RefuseSamples(int precision, int components, const std::string& name) {
    if (precision != 8 && precision != 0)
        Refuse(name,
               std::to_string(precision) + "-bit samples; only 8-bit JPEG can be put in a PDF");
    if (components != 1 && components != 3 && components != 4 && components != 0)
        Refuse(name, std::to_string(components) +
                         " colour components; a PDF takes 1 (grey), 3 (colour) or 4 (CMYK)");
}

TJpegFrameInfo FrameInfoOf(const jpeg_decompress_struct& cinfo) {
    TJpegFrameInfo info;
    info.Width = static_cast<int>(cinfo.image_width);
    info.Height = static_cast<int>(cinfo.image_height);
    info.Components = cinfo.num_components;
    info.Precision = cinfo.data_precision;
    info.AdobeMarker = cinfo.saw_Adobe_marker;
    info.AdobeTransform = cinfo.Adobe_transform;
    return info;
}

// ---------------------------------------------------------------- decoding

// How a decode reduces the picture: libjpeg scales by Scale/8 while decoding, and
// of what it delivers every Step-th row and column is kept.
struct TReduction {
    int Scale = 8;
    int Step = 1;
};

int ScaledSize(long size, int scale) {
    return static_cast<int>((size * scale + 7) / 8);
}

TReduction ReductionFor(int width, int height, int boundWidth, int boundHeight) {
    TReduction reduction;
    if (boundWidth <= 0 || boundHeight <= 0) return reduction;
    const double fit = std::min(double(boundWidth) / width, double(boundHeight) / height);
    if (fit >= 1) return reduction;
    while (reduction.Scale > 1 && (reduction.Scale - 1) / 8.0 >= fit)
        --reduction.Scale;
    const double fittedWidth = std::max(1.0, width * fit);
    const double fittedHeight = std::max(1.0, height * fit);
    reduction.Step = std::max(1, int(std::min(ScaledSize(width, reduction.Scale) / fittedWidth,
                                              ScaledSize(height, reduction.Scale) / fittedHeight)));
    return reduction;
}

int Reduced(int size, int step) {
    return (size + step - 1) / step;
}

// Writes every step-th pixel of a decoded row as blue, green, red. CMYK becomes
// RGB by the plain rule PDF gives for DeviceCMYK: red = 1 - min(1, cyan + black).
void StoreRow(const JSAMPLE* row, int components, bool invertedCmyk, int step, int width,
              std::uint8_t* target) {
    auto ink = [invertedCmyk](JSAMPLE v) { return invertedCmyk ? 255 - int(v) : int(v); };
    for (int x = 0; x < width; ++x, target += 3) {
        const JSAMPLE* pixel = row + std::size_t(x) * step * components;
        if (components == 3) {
            std::memcpy(target, pixel, 3);
            continue;
        }
        const int black = ink(pixel[3]);
        for (int i = 0; i < 3; ++i)
            target[2 - i] = static_cast<std::uint8_t>(255 - std::min(255, ink(pixel[i]) + black));
    }
}

struct TDecodeTarget {
    JSAMPLE* Row;         // one decoded row
    std::uint8_t* Pixels; // the bitmap's rows, packed
    std::size_t Stride;
    int Width;
    int Height;
    int Step;
};

std::string DecodeMessage(const std::string& name, const std::string& complaint) {
    return "Cannot decode JPEG file \"" + name + "\": " + complaint;
}

// ---------------------------------------------------------------- loading

// A file is read for its header in growing parts, starting with this much; a
// plain header fits into the first part, Exif with a thumbnail into the second
// or third.
constexpr std::size_t kFirstHeadRead = 16 * 1024;
// How much of a file's end is looked at for the end-of-image marker: the marker
// ends nearly every file, at most followed by a little padding.
constexpr std::size_t kTailWindow = 4 * 1024;

// Reads the frame from the picture's bytes or from their first part; `more` says
// whether more bytes follow. Kinds that a PDF cannot show and libjpeg's errors
// throw. Gives the number of bytes the header takes, up to the first scan's
// data, or 0 when the part ended before the header did and more bytes follow.
// A walk over a first part finds what a walk over all bytes would have found
// up to where the part ends, so the kinds are refused as they would be.
std::size_t ReadFrame(const std::uint8_t* data, std::size_t size, bool more,
                      const std::string& name, TJpegFrameInfo& info, TJpegMarkers& markers) {
    markers = WalkJpegMarkers(data, size);
    RefuseFrameKind(markers, name);
    RefuseSamples(markers.Precision, markers.Components, name);
    TDecompressor decompressor;
    if (!decompressor.ReadHeader(data, size, true)) {
        // Until the walk has met the frame, its refusals may still come, and
        // they go before libjpeg's complaint, as for the whole bytes.
        const bool frameAhead = markers.FrameMarker == 0 && markers.End == TJpegEnd::jeCutShort;
        if (more && (decompressor.Errors.DataEnded || frameAhead)) return 0;
        throw EJPEG("Cannot read JPEG file \"" + name + "\": " + decompressor.Errors.Message);
    }
    info = FrameInfoOf(decompressor.Info);
    RefuseSamples(info.Precision, info.Components, name);
    info.FrameMarker = markers.FrameMarker;
    info.Orientation = markers.Orientation;
    return size - decompressor.Info.src->bytes_in_buffer;
}

// The first bytes of a file, read in growing parts. The buffer is not filled
// before it is read into: for a thousand small files that alone would cost
// as much as reading them.
class TFileHead {
public:
    explicit TFileHead(const TReadFile& file) : File(file) {}

    // Reads on until the first `size` bytes are held, or the file ends.
    void GrowTo(std::size_t size) {
        if (size <= Filled) return;
        auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        if (Filled > 0) std::memcpy(grown.get(), Bytes.get(), Filled);
        Bytes = std::move(grown);
        Filled += File.ReadAt(Bytes.get() + Filled, size - Filled, std::int64_t(Filled));
    }
    const std::uint8_t* Data() const { return Bytes.get(); }
    std::size_t Size() const { return Filled; }

private:
    const TReadFile& File;
    std::unique_ptr<std::uint8_t[]> Bytes;
    std::size_t Filled = 0;
};

// Looked for from the end, where it nearly always is.
bool HoldsEndOfImage(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t end = bytes.size(); end >= 2; --end)
        if (bytes[end - 2] == 0xFF && bytes[end - 1] == 0xD9) return true;
    return false;
}

// Whether a file of which only the first part was read ends before its
// end-of-image marker. The walk over that part (`walked`) decides as a walk over
// the whole file would when it met the marker, or something it cannot follow.
// When it ran out, the marker nearly always sits within the file's last bytes,
// and finding it there settles it without reading the scans; only a marker-like
// pair inside a segment between the scans of a progressive file could mislead
// that look. A file without the pair there (cut short, or followed by long
// trailing data) is walked whole.
bool EndsEarly(const TReadFile& file, std::size_t headSize, TJpegEnd walked) {
    if (walked != TJpegEnd::jeCutShort) return false;
    const std::int64_t size = file.Size();
    // From the part's last byte on, for a marker across the boundary.
    const std::int64_t tailStart = std::max(std::int64_t(headSize) - 1,
                                            size - static_cast<std::int64_t>(kTailWindow));
    if (HoldsEndOfImage(file.Read(tailStart, static_cast<std::size_t>(size - tailStart))))
        return false;
    const std::vector<std::uint8_t> all = file.Read(0, static_cast<std::size_t>(size));
    return WalkJpegMarkers(all.data(), all.size()).End == TJpegEnd::jeCutShort;
}

} // namespace

void TJPEGImage::LoadFromFile(const std::string& path) {
    const TReadFile file(path);
    const auto size = static_cast<std::size_t>(file.Size());
    TFileHead head(file);
    head.GrowTo(std::min(size, kFirstHeadRead));
    TJpegFrameInfo info;
    TJpegMarkers markers;
    bool more = head.Size() < size;
    std::size_t headerSize;
    while ((headerSize = ReadFrame(head.Data(), head.Size(), more, path, info, markers)) == 0) {
        const std::size_t before = head.Size();
        head.GrowTo(std::min(size, before * 2));
        more = head.Size() > before && head.Size() < size;
    }
    const bool cutShort = head.Size() < size ? EndsEarly(file, head.Size(), markers.End)
                                             : markers.End == TJpegEnd::jeCutShort;
    File = std::make_shared<const TMeasuredFile>(file, head.Data(), headerSize);
    Bytes.reset();
    Info = info;
    CutShort = cutShort;
    Name = path;
}

void TJPEGImage::LoadFromBytes(TJpegBytes bytes, const std::string& name) {
    static const std::vector<std::uint8_t> kNone;
    const std::vector<std::uint8_t>& data = bytes ? *bytes : kNone;
    TJpegFrameInfo info;
    TJpegMarkers markers;
    ReadFrame(data.data(), data.size(), false, name, info, markers);
    Bytes = std::move(bytes);
    File.reset();
    Info = info;
    CutShort = markers.End == TJpegEnd::jeCutShort;
    Name = name;
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
    return std::make_unique<TJPEGImage>(*this);
}

std::int64_t TJPEGImage::DataSize() const {
    if (File) return File->Size();
    return Bytes ? static_cast<std::int64_t>(Bytes->size()) : 0;
}

void TJPEGImage::SaveToStream(TStream& stream) const {
    if (File) {
        File->CopyTo(stream);
    } else if (Bytes) {
        stream.Write(Bytes->data(), Bytes->size());
    }
}

std::unique_ptr<TBitmap> TJPEGImage::Decode(int boundWidth, int boundHeight) const {
    if (File) return DecodeBytes(File->ReadAll(), boundWidth, boundHeight);
    if (Bytes) return DecodeBytes(*Bytes, boundWidth, boundHeight);
    return std::make_unique<TBitmap>(0, 0, pf24bit);
}

std::unique_ptr<TBitmap> TJPEGImage::DecodeBytes(const std::vector<std::uint8_t>& bytes,
                                                 int boundWidth, int boundHeight) const {
    TDecompressor d;
    auto fail = [&] { throw EJPEG(DecodeMessage(Name, d.Errors.Message)); };
    if (!d.ReadHeader(bytes.data(), bytes.size(), false)) fail();

    const TReduction reduction = ReductionFor(Info.Width, Info.Height, boundWidth, boundHeight);
    const bool cmyk = d.Info.num_components == 4;
    const int components = cmyk ? 4 : 3; // as delivered: CMYK, or already blue-green-red
    const bool invertedCmyk = cmyk && d.Info.saw_Adobe_marker;
    d.Info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    d.Info.scale_num = static_cast<unsigned>(reduction.Scale);
    d.Info.scale_denom = 8;
    d.Info.mem->max_memory_to_use = kMaxLibjpegMemory;
    if (!d.Protect([&] { jpeg_calc_output_dimensions(&d.Info); })) fail();

    const int width = Reduced(static_cast<int>(d.Info.output_width), reduction.Step);
    const int height = Reduced(static_cast<int>(d.Info.output_height), reduction.Step);
    if (std::size_t(width) * std::size_t(height) * 3 > kMaxDecodedBytes)
        throw EInvalidGraphic(DecodeMessage(Name, "a picture of " + std::to_string(width) + "x" +
                                                      std::to_string(height) +
                                                      " pixels is too large to show"));
    auto bitmap = std::make_unique<TBitmap>(width, height, pf24bit);
    std::vector<JSAMPLE> row(std::size_t(d.Info.output_width) * components);
    TDecodeTarget target{row.data(),
                         bitmap->Empty() ? nullptr : bitmap->ScanLine(0),
                         bitmap->RowBytes(),
                         width,
                         height,
                         reduction.Step};
    if (target.Pixels) std::memset(target.Pixels, 0x80, target.Stride * std::size_t(height));

    const bool decoded = d.Protect([&] {
        jpeg_start_decompress(&d.Info);
        // A sequential picture whose data end early is not decoded further: the
        // rest would be grey anyway, however many rows its header claims.
        const bool sequential = !jpeg_has_multiple_scans(&d.Info);
        for (int y = 0; d.Info.output_scanline < d.Info.output_height; ++y) {
            JSAMPROW rows[1] = {target.Row};
            jpeg_read_scanlines(&d.Info, rows, 1);
            if (y % target.Step == 0)
                StoreRow(target.Row, components, invertedCmyk, target.Step, target.Width,
                         target.Pixels + std::size_t(y / target.Step) * target.Stride);
            if (sequential && d.Errors.DataEnded) break;
        }
    });
    if (!decoded && d.Errors.Pub.msg_code == JERR_NO_BACKING_STORE)
        throw EInvalidGraphic(DecodeMessage(Name, "the picture is too large to decode"));
    if (!decoded) fail();
    return bitmap;
}
