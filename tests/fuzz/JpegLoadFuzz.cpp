// Loading a JPEG picture from any bytes at all: the marker walk, libjpeg's
// header reader behind its error handler, the refusals, and a small display
// decode of what loads. The same bytes are also loaded from a file, which
// reads only the file's first part and a look at its end: it must come to the
// same result. The input's last byte can stretch the file past those parts.

#include "platform/Bitmap.h"
#include "platform/Exception.h"
#include "platform/Jpeg.h"
#include "platform/JpegMarkers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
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

// More than the first part a file is read for, and than the look at its end.
constexpr std::size_t kStretch = 80 * 1024;

// The file's bytes: the input, stretched when its last byte is below 8. Its
// bits then add a filler segment after the start marker (headers beyond the
// first part), zero bytes at a place the two bytes before it give (a long
// scan), or zero bytes at the end (an end marker out of sight).
std::vector<std::uint8_t> FileBytes(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    const std::uint8_t how = size > 0 ? data[size - 1] : 0xFF;
    if (how >= 8) return bytes;
    if (how & 1 && size >= 2) {
        std::vector<std::uint8_t> filler;
        for (std::size_t left = kStretch; left > 0;) {
            const std::size_t part = std::min<std::size_t>(left, 65533);
            filler.insert(filler.end(), {0xFF, 0xEF, std::uint8_t((part + 2) >> 8),
                                         std::uint8_t((part + 2) & 0xFF)});
            filler.insert(filler.end(), part, 'x');
            left -= part;
        }
        bytes.insert(bytes.begin() + 2, filler.begin(), filler.end());
    }
    if (how & 2 && size >= 3) {
        const std::size_t at =
            (std::size_t(data[size - 3]) << 8 | data[size - 2]) % (bytes.size() + 1);
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), kStretch, 0);
    }
    if (how & 4) bytes.insert(bytes.end(), kStretch, 0);
    return bytes;
}

// A file in memory with a path that opens it.
class TMemoryFile {
public:
    TMemoryFile() : Fd(memfd_create("fuzz.jpg", MFD_CLOEXEC)) {
        Require(Fd >= 0, "a memory file can be made");
        Path = "/proc/self/fd/" + std::to_string(Fd);
    }
    void Hold(const std::vector<std::uint8_t>& bytes) {
        Require(ftruncate(Fd, 0) == 0, "the memory file empties");
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = pwrite(Fd, bytes.data() + done, bytes.size() - done, off_t(done));
            Require(n > 0, "the memory file takes the bytes");
            done += std::size_t(n);
        }
    }
    const std::string& FilePath() const { return Path; }

private:
    int Fd;
    std::string Path;
};

bool SameInfo(const TJpegFrameInfo& a, const TJpegFrameInfo& b) {
    return a.Width == b.Width && a.Height == b.Height && a.Components == b.Components &&
           a.Precision == b.Precision && a.FrameMarker == b.FrameMarker &&
           a.AdobeMarker == b.AdobeMarker && a.AdobeTransform == b.AdobeTransform &&
           a.Orientation == b.Orientation;
}

bool HoldsEndMarker(const std::vector<std::uint8_t>& bytes, std::size_t from) {
    for (std::size_t i = from; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xD9) return true;
    return false;
}

// Loading from a file comes to what loading the same bytes from memory does.
// One difference is known and accepted: a file whose walk runs out although an
// end marker stands near its end (inside a segment between the scans of a
// progressive file) is taken as complete without reading it all.
void CompareWithFile(const std::uint8_t* data, std::size_t size) {
    static TMemoryFile file;
    const std::vector<std::uint8_t> content = FileBytes(data, size);
    file.Hold(content);
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(content);
    TJPEGImage fromBytes, fromFile;
    std::string bytesError, fileError;
    try {
        fromBytes.LoadFromBytes(bytes, file.FilePath());
    } catch (const EInvalidGraphic& e) {
        bytesError = e.what();
    }
    try {
        fromFile.LoadFromFile(file.FilePath());
    } catch (const EInvalidGraphic& e) {
        fileError = e.what();
    }
    Require(bytesError == fileError, "a file is refused as its bytes are, for the same reason");
    if (!bytesError.empty()) return;
    Require(SameInfo(fromBytes.FrameInfo(), fromFile.FrameInfo()),
            "a file tells what its bytes do");
    Require(fromFile.DataSize() == std::int64_t(content.size()), "a file's data are all of it");
    // The look covers the last 4 KiB (or from the end of the first part read).
    const std::size_t tail = content.size() > 4 * 1024 ? content.size() - 4 * 1024 : 0;
    Require(fromBytes.Incomplete() == fromFile.Incomplete() ||
                (fromBytes.Incomplete() && HoldsEndMarker(content, tail)),
            "a file is incomplete when its bytes are");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CompareWithFile(data, size);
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
