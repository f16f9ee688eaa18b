// Loading a JPEG picture from any bytes at all: the marker walk, libjpeg's
// header reader behind its error handler, the refusals, and a small display
// decode of what loads.

#include "platform/Bitmap.h"
#include "platform/Exception.h"
#include "platform/Jpeg.h"
#include "platform/JpegMarkers.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

bool EmbeddableFrame(int code) {
    return code == 0xC0 || code == 0xC1 || code == 0xC2 || code == 0xC9 || code == 0xCA;
}

// Decoding is for the preview; a picture whose header claims millions of pixels
// would only make each run slow, its limits have tests of their own.
void DecodeSmall(const TJPEGImage& jpeg) {
    const long pixels = long(jpeg.Width()) * jpeg.Height();
    try {
        if (pixels <= 64 * 64)
            jpeg.Decode();
        else if (pixels <= 1024 * 1024)
            jpeg.Decode(24, 24);
    } catch (const EInvalidGraphic&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    const TJpegMarkers markers = WalkJpegMarkers(data, size);
    TJPEGImage jpeg;
    try {
        jpeg.LoadFromBytes(bytes, "fuzz.jpg");
    } catch (const EInvalidGraphic&) {
        Require(jpeg.Empty(), "a refused picture stays empty");
        return 0;
    }
    // Whatever loads goes into a PDF as it stands.
    const TJpegFrameInfo& info = jpeg.FrameInfo();
    Require(jpeg.Data() == bytes, "the stored bytes are the bytes read, shared");
    Require(jpeg.Width() > 0 && jpeg.Height() > 0, "a loaded picture has a size");
    Require(info.Precision == 8, "only 8-bit samples load");
    Require(info.Components == 1 || info.Components == 3 || info.Components == 4,
            "only 1, 3 or 4 components load");
    Require(EmbeddableFrame(info.FrameMarker), "only sequential and progressive frames load");
    Require(!markers.Hierarchical, "hierarchical files never load");
    Require(jpeg.Incomplete() == (markers.End == TJpegEnd::jeCutShort),
            "incomplete means the data end before the end-of-image marker");
    DecodeSmall(jpeg);
    return 0;
}
