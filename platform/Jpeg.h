#pragma once
// A JPEG picture: what its frame header says, and its bytes exactly as they
// stand in its file. A picture loaded from a file reads only the file's first
// part (and a look at its end); its bytes stay in the file until they are
// written or shown, and are read then, after making sure the file is still the
// one measured. A picture made from bytes in memory keeps them. Either way the
// stored data are shared between copies and never change; showing the picture
// decodes a separate bitmap.

#include "platform/Graphic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBitmap;
class TMeasuredFile;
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

    // Reads the file's header. A file that cannot be opened, or that is
    // not a regular file, throws EFOpenError; bytes that libjpeg refuses throw EJPEG,
    // and so do kinds of JPEG that a PDF cannot show (hierarchical, lossless,
    // samples of other than 8 bits, components other than 1, 3 or 4), with the
    // reason in plain words. On failure the picture is unchanged.
    void LoadFromFile(const std::string& path);
    // The same for bytes already in memory; `name` stands for them in messages.
    void LoadFromBytes(TJpegBytes bytes, const std::string& name);

    int Width() const override { return Info.Width; }
    int Height() const override { return Info.Height; }
    bool Empty() const override { return !Bytes && !File; }
    std::unique_ptr<TGraphic> Clone() const override;

    const TJpegFrameInfo& FrameInfo() const { return Info; }
    // True when the data end before the end-of-image marker, as a file whose
    // download was interrupted does: viewers show only the part that arrived.
    bool Incomplete() const { return CutShort; }
    // The bytes of a picture made from bytes in memory, shared, never changed;
    // none for an empty picture or one loaded from a file.
    const TJpegBytes& Data() const { return Bytes; }
    // True when both pictures share their stored data (one is a copy of the other).
    bool SharesData(const TJPEGImage& other) const {
        return !Empty() && Bytes == other.Bytes && File == other.File;
    }
    // The number of stored bytes: the file's size for a picture loaded from a file.
    std::int64_t DataSize() const;
    // Writes the stored bytes, all of them, to the stream. The bytes of a file
    // are copied from the file; a file that is no longer the one loaded (another
    // size or other header bytes), or that changes while it is copied, throws
    // EReadError "Cannot read file \"path\": the file has changed since it was
    // loaded".
    void SaveToStream(TStream& stream) const;

    // Decodes the picture for display as a 24-bit bitmap; the stored bytes and the
    // reported size stay as they are. With a bound (both > 0) the bitmap is made
    // smaller, keeping the proportions but never smaller than the picture fitted
    // into the bound: a large photo is decoded at a fraction of its size. Without a
    // bound the bitmap has the picture's own size. Pictures too large to decode in
    // a sensible amount of memory throw EInvalidGraphic; libjpeg's errors throw
    // EJPEG. Data that end early leave the missing rows grey, as viewers show them.
    // A picture loaded from a file reads it whole for this, checked as above.
    std::unique_ptr<TBitmap> Decode(int boundWidth = 0, int boundHeight = 0) const;

private:
    std::unique_ptr<TBitmap> DecodeBytes(const std::vector<std::uint8_t>& bytes, int boundWidth,
                                         int boundHeight) const;

    TJpegBytes Bytes;                          // made in memory
    std::shared_ptr<const TMeasuredFile> File; // loaded from a file
    TJpegFrameInfo Info;
    bool CutShort = false;
    std::string Name; // the file's path, for messages
};
