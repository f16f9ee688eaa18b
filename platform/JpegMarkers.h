#pragma once
// A walk over the marker segments of a JPEG file, from the start-of-image
// marker to the end-of-image marker, without decoding anything: what kind of
// frame the file holds and whether its data reach the end-of-image marker.
// The walk reads only the bytes it is given and allocates nothing.

#include <cstddef>
#include <cstdint>

// Where the walk stopped.
enum class TJpegEnd {
    jeEndOfImage, // the end-of-image marker after the last scan
    jeCutShort,   // the bytes ran out first: a file cut short (an interrupted download)
    jeUnreadable, // no JPEG, or a second start-of-image marker: the decoder will judge
};

struct TJpegMarkers {
    int FrameMarker = 0;       // the first SOFn marker code (0xC0 ... 0xCF); 0 when none
    int Precision = 0;         // bits per sample that frame declares
    int Components = 0;        // number of components it declares
    bool Hierarchical = false; // a DHP segment (hierarchical mode) came before it
    int Orientation = 0;       // Exif orientation tag (1..8); 0 when absent or unreadable
    TJpegEnd End = TJpegEnd::jeUnreadable;
};

TJpegMarkers WalkJpegMarkers(const std::uint8_t* data, std::size_t size);

// True for the SOFn codes: 0xC0 to 0xCF except DHT (0xC4), JPG (0xC8) and DAC (0xCC).
bool IsJpegFrameMarker(int code);
