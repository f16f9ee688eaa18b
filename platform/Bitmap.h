#pragma once
// An uncompressed bitmap in memory: rows of pixels, row 0 on top, packed with no
// padding between rows, and a palette for the indexed formats.

#include "platform/Graphic.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum TPixelFormat {
    pf1bit,  // palette index, 8 pixels a byte, leftmost in the high bit
    pf4bit,  // palette index, 2 pixels a byte, leftmost in the high nibble
    pf8bit,  // palette index, 1 byte a pixel
    pf15bit, // 16-bit little-endian words: 0RRRRRGGGGGBBBBB
    pf16bit, // 16-bit little-endian words: RRRRRGGGGGGBBBBB
    pf24bit, // blue, green, red
    pf32bit, // blue, green, red and an unused byte
};

struct TPaletteEntry {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    bool operator==(const TPaletteEntry&) const = default;
};

class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    // Pixels start as zero bytes.
    TBitmap(int width, int height, TPixelFormat format);

    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    bool Empty() const override { return FWidth == 0 || FHeight == 0; }
    std::unique_ptr<TGraphic> Clone() const override;

    TPixelFormat PixelFormat() const { return Format; }
    static int BitsPerPixel(TPixelFormat format);
    static bool IsIndexed(TPixelFormat format) { return format <= pf8bit; }

    // Changes the format and converts the pixels. An indexed bitmap can become
    // 8-bit (same palette, same indices); any bitmap can become 24-bit. Other
    // changes throw EInvalidGraphic and leave the bitmap as it was.
    void SetPixelFormat(TPixelFormat format);

    // Bytes of one row: Width × bits per pixel, rounded up to whole bytes.
    std::size_t RowBytes() const { return Stride; }
    // Row 0 is the top row; an index outside 0 .. Height-1 throws EInvalidGraphic.
    std::uint8_t* ScanLine(int row);
    const std::uint8_t* ScanLine(int row) const;

    // The colours of the indexed formats, at most 256.
    const std::vector<TPaletteEntry>& Palette() const { return Colours; }
    void SetPalette(std::vector<TPaletteEntry> palette);

private:
    static std::size_t RowBytesOf(int width, TPixelFormat format);
    std::size_t CheckedRow(int row) const;
    void ToEightBit();
    void ToTwentyFourBit();

    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat Format = pf24bit;
    std::size_t Stride = 0;
    std::vector<std::uint8_t> Pixels;
    std::vector<TPaletteEntry> Colours;
};
