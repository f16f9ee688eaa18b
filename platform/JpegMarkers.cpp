#include "platform/JpegMarkers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTEM = 0x01;
constexpr int kSOI = 0xD8;
constexpr int kEOI = 0xD9;
constexpr int kSOS = 0xDA;
constexpr int kDHP = 0xDE;
constexpr int kAPP1 = 0xE1;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

unsigned Read16(const std::uint8_t* p, bool bigEndian) {
    return bigEndian ? unsigned(p[0]) << 8 | p[1] : unsigned(p[1]) << 8 | p[0];
}

std::uint32_t Read32(const std::uint8_t* p, bool bigEndian) {
    const std::uint32_t first = Read16(p, bigEndian), second = Read16(p + 2, bigEndian);
    return bigEndian ? first << 16 | second : second << 16 | first;
}

// The orientation tag (0x0112) of IFD0 in an Exif APP1 payload; 0 when absent.
int ExifOrientation(const std::uint8_t* payload, std::size_t size) {
    static constexpr char kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    if (size < sizeof kExif + 8 || std::memcmp(payload, kExif, sizeof kExif) != 0) return 0;
    const std::uint8_t* tiff = payload + sizeof kExif;
    const std::size_t tiffSize = size - sizeof kExif;
    if (tiff[0] != tiff[1] || (tiff[0] != 'I' && tiff[0] != 'M')) return 0;
    const bool bigEndian = tiff[0] == 'M';
    if (Read16(tiff + 2, bigEndian) != 42) return 0;
    const std::uint32_t ifd = Read32(tiff + 4, bigEndian);
    if (ifd > tiffSize - 2) return 0;
    const unsigned entries = Read16(tiff + ifd, bigEndian);
    for (unsigned i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + std::size_t(i) * 12;
        if (entry + 12 > tiffSize) return 0;
        const std::uint8_t* e = tiff + entry;
        if (Read16(e, bigEndian) != 0x0112) continue;
        const unsigned value = Read16(e + 8, bigEndian);
        const bool wellFormed = Read16(e + 2, bigEndian) == 3 && Read32(e + 4, bigEndian) >= 1;
        return wellFormed && value >= 1 && value <= 8 ? int(value) : 0;
    }
    return 0;
}

bool IsRestartMarker(int code) {
    return code >= 0xD0 && code <= 0xD7;
}

// The offset of the next marker from `pos` on: the first 0xFF followed by a
// byte other than 0x00 (a stuffed data byte) and 0xFF (a fill byte); inside a
// scan's entropy-coded data restart markers are passed over too. Bytes that are
// no marker are skipped as libjpeg skips them, so that both find the same
// segments. kNone when the bytes end first.
std::size_t NextMarker(const std::uint8_t* data, std::size_t size, std::size_t pos, bool inScan) {
    while (pos < size) {
        const void* found = std::memchr(data + pos, 0xFF, size - pos);
        if (!found) return kNone;
        pos = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data);
        if (pos + 1 >= size) return kNone;
        const int next = data[pos + 1];
        if (next == 0xFF)
            ++pos;
        else if (next == 0x00 || (inScan && IsRestartMarker(next)))
            pos += 2;
        else
            return pos;
    }
    return kNone;
}

void ReadSegment(int code, const std::uint8_t* payload, std::size_t size, TJpegMarkers& found) {
    if (found.FrameMarker != 0) return; // only what comes before the frame counts
    if (IsJpegFrameMarker(code)) {
        found.FrameMarker = code;
        if (size >= 6) {
            found.Precision = payload[0];
            found.Components = payload[5];
        }
    } else if (code == kDHP) {
        found.Hierarchical = true;
    } else if (code == kAPP1 && found.Orientation == 0) {
        found.Orientation = ExifOrientation(payload, size);
    }
}

} // namespace

bool IsJpegFrameMarker(int code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

TJpegMarkers WalkJpegMarkers(const std::uint8_t* data, std::size_t size) {
    TJpegMarkers found;
    if (size < 2 || data[0] != 0xFF || data[1] != kSOI) return found;
    std::size_t pos = 2;
    bool inScan = false;
    for (;;) {
        pos = NextMarker(data, size, pos, inScan);
        if (pos == kNone) break;
        const int code = data[pos + 1];
        if (code == kEOI) {
            found.End = TJpegEnd::jeEndOfImage;
            return found;
        }
        if (code == kTEM || IsRestartMarker(code)) {
            pos += 2;
            continue;
        }
        if (code == kSOI) return found;
        // A scan before any frame: libjpeg refuses the file, and a frame the
        // walk met after it would only give another reason.
        if (code == kSOS && found.FrameMarker == 0) return found;
        if (pos + 4 > size) break;
        // A length below 2 cannot be; libjpeg reads on right after it, and so
        // does the walk, or the two would disagree about the frame.
        const std::size_t length = std::max<std::size_t>(Read16(data + pos + 2, true), 2);
        if (length > size - pos - 2) break;
        ReadSegment(code, data + pos + 4, length - 2, found);
        inScan = code == kSOS;
        pos += 2 + length;
    }
    found.End = TJpegEnd::jeCutShort;
    return found;
}
