/*
 * Keeps a packed pixel buffer plus palette and converts it in place to 8-bit indexed or 24-bit
 * blue-green-red. The constructor sizes Pixels as Stride times height, and every row access goes
 * through CheckedRow. SetPixelFormat either refuses the change with nothing modified or calls
 * ToEightBit or ToTwentyFourBit. Those build a new buffer row by row from the IndexAt and
 * DirectColourAt helpers, and only then swap in the new pixels, stride and format.
 */
#include "platform/Bitmap.h"

#include "platform/Exception.h"

#include <string>

namespace {

constexpr std::size_t kMaxPaletteEntries = 256;

// The palette index of pixel x in a row of an indexed format.
unsigned IndexAt(const std::uint8_t* row, int x, TPixelFormat format) {
    // Example: pf1bit x=10 reads byte 1 shifted right by 5; pf4bit x=3 reads the low nibble of
    // byte 1.
    switch (format) {
    case pf1bit:
        return (row[x / 8] >> (7 - x % 8)) & 0x01;
    case pf4bit:
        return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    default:
        return row[x];
    }
}

// Copies the top bits into the freed low bits so that the full range maps onto 0..255: Widen5(31)
// = 248|7 = 255 and Widen5(0) = 0.
std::uint8_t Widen5(unsigned value) {
    return static_cast<std::uint8_t>(value << 3 | value >> 2);
}
std::uint8_t Widen6(unsigned value) {
    return static_cast<std::uint8_t>(value << 2 | value >> 4);
}

// The colour of pixel x in a row of a direct-colour format.
TPaletteEntry DirectColourAt(const std::uint8_t* row, int x, TPixelFormat format) {
    // The words are read little-endian from two bytes. The default case covers pf24bit, whose
    // bytes lie blue, green, red, and pf32bit skips each pixel's fourth byte.
    switch (format) {
    case pf15bit: {
        const unsigned word = row[2 * x] | unsigned(row[2 * x + 1]) << 8;
        return {Widen5(word >> 10 & 0x1F), Widen5(word >> 5 & 0x1F), Widen5(word & 0x1F)};
    }
    case pf16bit: {
        const unsigned word = row[2 * x] | unsigned(row[2 * x + 1]) << 8;
        return {Widen5(word >> 11 & 0x1F), Widen6(word >> 5 & 0x3F), Widen5(word & 0x1F)};
    }
    case pf32bit:
        return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
    default:
        return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    }
}

[[noreturn]] void RefuseConversion(TPixelFormat from, TPixelFormat to) {
    throw EInvalidGraphic("Cannot convert a bitmap of " +
                          std::to_string(TBitmap::BitsPerPixel(from)) + " bits per pixel to " +
                          std::to_string(TBitmap::BitsPerPixel(to)) + " bits per pixel");
}

} // namespace

TBitmap::TBitmap(int width, int height, TPixelFormat format)
    : FWidth(width), FHeight(height), Format(format) {
    // Stride must be known before the buffer is sized, so it is set in the body after the size
    // check.
    if (width < 0 || height < 0) throw EInvalidGraphic("Invalid bitmap size");
    Stride = RowBytesOf(width, format);
    Pixels.assign(Stride * static_cast<std::size_t>(height), 0);
}

// The implicit copy constructor duplicates pixels and palette, so the clone shares nothing with
// this bitmap.
std::unique_ptr<TGraphic> TBitmap::Clone() const {
    return std::make_unique<TBitmap>(*this);
}

int TBitmap::BitsPerPixel(TPixelFormat format) {
    // Indexed by the enum's order, so the table must follow TPixelFormat's declaration.
    static constexpr int kBits[] = {1, 4, 8, 15, 16, 24, 32};
    return kBits[format];
}

std::size_t TBitmap::RowBytesOf(int width, TPixelFormat format) {
    // pf15bit pixels still occupy 16-bit words, so it is sized as 16 bits. Example: width 10 at
    // pf1bit gives (10+7)/8 = 2 bytes; width 3 at pf15bit gives 48/8 = 6.
    const int bits = format == pf15bit ? 16 : BitsPerPixel(format);
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 7) / 8;
}

std::size_t TBitmap::CheckedRow(int row) const {
    if (row < 0 || row >= FHeight) throw EInvalidGraphic("Scan line index out of range");
    return static_cast<std::size_t>(row) * Stride;
}

std::uint8_t* TBitmap::ScanLine(int row) {
    return Pixels.data() + CheckedRow(row);
}

const std::uint8_t* TBitmap::ScanLine(int row) const {
    return Pixels.data() + CheckedRow(row);
}

void TBitmap::SetPalette(std::vector<TPaletteEntry> palette) {
    // The size is checked before the move, so a refused palette leaves the old one in place.
    if (palette.size() > kMaxPaletteEntries)
        throw EInvalidGraphic("A palette holds at most 256 colours");
    Colours = std::move(palette);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == Format) return;
    // Only indexed sources may become 8-bit. Any source, 24-bit itself included, is handled above
    // by the early return, and anything else throws through RefuseConversion.
    if (format == pf8bit && IsIndexed(Format)) {
        ToEightBit();
    } else if (format == pf24bit) {
        ToTwentyFourBit();
    } else {
        RefuseConversion(Format, format);
    }
}

void TBitmap::ToEightBit() {
    const std::size_t stride = RowBytesOf(FWidth, pf8bit);
    std::vector<std::uint8_t> converted(stride * static_cast<std::size_t>(FHeight));
    for (int y = 0; y < FHeight; ++y) {
        // ScanLine still uses the old Stride here, which is why Stride and Format change only
        // after the loop.
        const std::uint8_t* source = ScanLine(y);
        std::uint8_t* target = converted.data() + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < FWidth; ++x)
            target[x] = static_cast<std::uint8_t>(IndexAt(source, x, Format));
    }
    Pixels = std::move(converted);
    Stride = stride;
    Format = pf8bit;
}

void TBitmap::ToTwentyFourBit() {
    const std::size_t stride = RowBytesOf(FWidth, pf24bit);
    std::vector<std::uint8_t> converted(stride * static_cast<std::size_t>(FHeight));
    for (int y = 0; y < FHeight; ++y) {
        const std::uint8_t* source = ScanLine(y);
        std::uint8_t* target = converted.data() + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < FWidth; ++x) {
            TPaletteEntry colour;
            if (!IsIndexed(Format)) {
                colour = DirectColourAt(source, x, Format);
            } else if (const unsigned index = IndexAt(source, x, Format); index < Colours.size()) {
                colour = Colours[index];
            }
            target[3 * x] = colour.Blue;
            target[3 * x + 1] = colour.Green;
            target[3 * x + 2] = colour.Red;
        }
    }
    Pixels = std::move(converted);
    Stride = stride;
    Format = pf24bit;
    // A 24-bit bitmap carries its colours in the pixels, so the palette is dropped.
    Colours.clear();
}
