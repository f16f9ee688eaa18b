#pragma once
// A JPEG picture: the bytes of a JPEG file exactly as read, and what its frame
// header says. The bytes are shared between copies and never change; showing the
// picture decodes a separate bitmap.

#include "platform/Graphic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBitmap;
class TStream;

using TJpegBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// What the frame header and the markers before the first scan tell.
struct TJpegFrameInfo {
    int Width = 0;
    int Height = 0;
    int Components = 0;       // 1 gray, 3 YCbCr or RGB, 4 CMYK or YCCK
    int Precision = 0;        // bits per sample
    int FrameMarker = 0;      // the SOFn marker code: 0xC0 baseline, 0xC2 progressive, ...
    bool AdobeMarker = false; // an Adobe APP14 segment is present
    int AdobeTransform = 0;   // its transform flag: 0 none, 1 YCbCr, 2 YCCK
    int Orientation = 0;      // Exif orientation tag (1..8); 0 when absent or unreadable
};

class TJPEGImage : public TGraphic {
public:
    TJPEGImage() = default;

    // Reads the whole file and its header. A file that cannot be opened, or that is
    // not a regular file, throws EFOpenError; bytes that libjpeg refuses throw EJPEG,
    // and so do kinds of JPEG that a PDF cannot show (hierarchical, lossless,
    // samples of other than 8 bits, components other than 1, 3 or 4), with the
    // reason in plain words. On failure the picture is unchanged.
    void LoadFromFile(const std::string& path);
    // The same for bytes already in memory; `name` stands for them in messages.
    void LoadFromBytes(TJpegBytes bytes, const std::string& name);

    int Width() const override { return Info.Width; }
    int Height() const override { return Info.Height; }
    bool Empty() const override { return !Bytes; }
    std::unique_ptr<TGraphic> Clone() const override;

    const TJpegFrameInfo& FrameInfo() const { return Info; }
    // True when the data end before the end-of-image marker, as a file whose
    // download was interrupted does: viewers show only the part that arrived.
    bool Incomplete() const { return CutShort; }
    // The stored bytes (none for an empty picture), shared, never changed.
    const TJpegBytes& Data() const { return Bytes; }
    // Writes the stored bytes, all of them, to the stream.
    void SaveToStream(TStream& stream) const;

    // Decodes the picture for display as a 24-bit bitmap; the stored bytes and the
    // reported size stay as they are. With a bound (both > 0) the bitmap is made
    // smaller, keeping the proportions but never smaller than the picture fitted
    // into the bound: a large photo is decoded at a fraction of its size. Without a
    // bound the bitmap has the picture's own size. Pictures too large to decode in
    // a sensible amount of memory throw EInvalidGraphic; libjpeg's errors throw
    // EJPEG. Data that end early leave the missing rows grey, as viewers show them.
    std::unique_ptr<TBitmap> Decode(int boundWidth = 0, int boundHeight = 0) const;

private:
    TJpegBytes Bytes;
    TJpegFrameInfo Info;
    bool CutShort = false;
    std::string Name; // the file's path, for messages
};
