#include "platform/Jpeg.h"

#include "platform/Bitmap.h"
#include "platform/Exception.h"
#include "platform/JpegMarkers.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// The largest bitmap a decode may produce, and the most memory libjpeg may take
// for its own buffers (a progressive picture keeps every coefficient of the image).
constexpr std::size_t kMaxDecodedBytes = std::size_t(1) << 29;
constexpr long kMaxLibjpegMemory = 1L << 29;

// ---------------------------------------------------------------- reading a file

class TFileHandle {
public:
    explicit TFileHandle(int fd) : Fd(fd) {}
    ~TFileHandle() { close(Fd); }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Fd;
};

[[noreturn]] void FailOpen(const std::string& path, const std::string& reason) {
    throw EFOpenError("Cannot open file \"" + path + "\": " + reason);
}

// Opening never waits (a FIFO with no writer, a device) and only a regular file is
// read; anything else is refused at once.
int OpenRegularFile(const std::string& path, struct stat& status) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) FailOpen(path, SystemReason(errno));
    if (fstat(fd, &status) != 0) {
        const int error = errno;
        close(fd);
        FailOpen(path, SystemReason(error));
    }
    if (!S_ISREG(status.st_mode)) {
        close(fd);
        FailOpen(path, S_ISDIR(status.st_mode) ? SystemReason(EISDIR) : "Not a regular file");
    }
    return fd;
}

// The whole file, to its end, in one read when its size did not change meanwhile.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    struct stat status {};
    TFileHandle file(OpenRegularFile(path, status));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t got = read(file.Fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw EReadError("Cannot read file \"" + path + "\": " + SystemReason(errno));
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

// ---------------------------------------------------------------- libjpeg

// libjpeg's default error handler ends the process; this one jumps back to the
// call that protected the step, keeping libjpeg's text.
struct TJpegErrors {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    bool EndIsError; // data ending early is fatal while the header is read
    bool DataEnded;  // the data ended early while decoding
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
    if (errors->EndIsError) ErrorExit(cinfo);
    errors->DataEnded = true;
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
    bool ReadHeader(const std::vector<std::uint8_t>& bytes, bool endIsError) {
        Errors.EndIsError = endIsError;
        return Protect([&] {
            jpeg_create_decompress(&Info);
            jpeg_mem_src(&Info, bytes.data(), static_cast<unsigned long>(bytes.size()));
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

} // namespace

void TJPEGImage::LoadFromFile(const std::string& path) {
    LoadFromBytes(std::make_shared<const std::vector<std::uint8_t>>(ReadWholeFile(path)), path);
}

void TJPEGImage::LoadFromBytes(TJpegBytes bytes, const std::string& name) {
    static const std::vector<std::uint8_t> kNone;
    const std::vector<std::uint8_t>& data = bytes ? *bytes : kNone;
    const TJpegMarkers markers = WalkJpegMarkers(data.data(), data.size());
    RefuseFrameKind(markers, name);
    RefuseSamples(markers.Precision, markers.Components, name);
    TDecompressor decompressor;
    if (!decompressor.ReadHeader(data, true))
        throw EJPEG("Cannot read JPEG file \"" + name + "\": " + decompressor.Errors.Message);
    TJpegFrameInfo info = FrameInfoOf(decompressor.Info);
    RefuseSamples(info.Precision, info.Components, name);
    info.FrameMarker = markers.FrameMarker;
    info.Orientation = markers.Orientation;
    Bytes = std::move(bytes);
    Info = info;
    CutShort = markers.End == TJpegEnd::jeCutShort;
    Name = name;
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
    return std::make_unique<TJPEGImage>(*this);
}

void TJPEGImage::SaveToStream(TStream& stream) const {
    if (Bytes) stream.Write(Bytes->data(), Bytes->size());
}

std::unique_ptr<TBitmap> TJPEGImage::Decode(int boundWidth, int boundHeight) const {
    if (Empty()) return std::make_unique<TBitmap>(0, 0, pf24bit);
    TDecompressor d;
    auto fail = [&] { throw EJPEG(DecodeMessage(Name, d.Errors.Message)); };
    if (!d.ReadHeader(*Bytes, false)) fail();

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
