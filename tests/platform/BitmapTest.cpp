/*
 * Checks the bitmap container: how many bytes a row takes in each pixel format, row bounds,
 * widening of indexed formats to one byte per pixel, conversion of every format to 24-bit
 * blue-green-red through the palette or bit fields, and the limits on palettes and conversions.
 * Rows are compared whole, RowBytes long, so unused bits in a row are checked too.
 */
#include "platform/Bitmap.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies one row, RowBytes long, so whole rows can be compared.
std::vector<std::uint8_t> Row(const TBitmap& bitmap, int y) {
    const std::uint8_t* row = bitmap.ScanLine(y);
    return {row, row + bitmap.RowBytes()};
}

const std::vector<TPaletteEntry> kFourColours = {
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

} // namespace

TEST(Bitmap, RowsArePackedToWholeBytes) {
    struct Case {
        TPixelFormat Format;
        int Width;
        std::size_t RowBytes;
    };
    // Rows are rounded up to whole bytes: 9 one-bit pixels need 2 bytes, 3 four-bit pixels take 12
    // bits and so 2 bytes, and 15- and 16-bit pixels take two bytes each.
    const Case cases[] = {{pf1bit, 9, 2},  {pf4bit, 3, 2},  {pf8bit, 3, 3},   {pf15bit, 3, 6},
                          {pf16bit, 3, 6}, {pf24bit, 3, 9}, {pf32bit, 3, 12}, {pf24bit, 0, 0}};
    for (const Case& c : cases) {
        TBitmap bitmap(c.Width, 2, c.Format);
        EXPECT_EQ(bitmap.RowBytes(), c.RowBytes) << TBitmap::BitsPerPixel(c.Format) << " bits";
        EXPECT_EQ(bitmap.Empty(), c.Width == 0);
    }
}

TEST(Bitmap, ScanLineOutsideTheRowsFails) {
    TBitmap bitmap(2, 2, pf8bit);
    bitmap.ScanLine(1)[1] = 7;
    EXPECT_EQ(Row(bitmap, 1), (std::vector<std::uint8_t>{0, 7}));
    // Both a negative row and one equal to the height throw.
    for (int row : {-1, 2}) {
        try {
            bitmap.ScanLine(row);
            FAIL() << "no error for row " << row;
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), "Scan line index out of range");
        }
    }
}

TEST(Bitmap, IndexedFormatsWidenToOneIndexPerByteKeepingThePalette) {
    TBitmap oneBit(10, 2, pf1bit);
    oneBit.SetPalette({{0, 0, 0}, {255, 255, 255}});
    // Pixels are packed from the high bit down: 0b10100000 sets pixels 0 and 2, and bit 6 of the
    // second byte is pixel 9.
    oneBit.ScanLine(0)[0] = 0b10100000;
    oneBit.ScanLine(0)[1] = 0b01000000; // pixel 9
    oneBit.ScanLine(1)[0] = 0b00000001; // pixel 7
    oneBit.SetPixelFormat(pf8bit);
    EXPECT_EQ(oneBit.PixelFormat(), pf8bit);
    EXPECT_EQ(Row(oneBit, 0), (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Row(oneBit, 1), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(oneBit.Palette().size(), 2u);

    TBitmap fourBit(3, 1, pf4bit);
    fourBit.SetPalette(kFourColours);
    // The high nibble is the first pixel: 0x21 gives 2 then 1, and 0x30 gives 3 with its low
    // nibble unused.
    fourBit.ScanLine(0)[0] = 0x21;
    fourBit.ScanLine(0)[1] = 0x30;
    fourBit.SetPixelFormat(pf8bit);
    EXPECT_EQ(Row(fourBit, 0), (std::vector<std::uint8_t>{2, 1, 3}));
    EXPECT_EQ(fourBit.Palette(), kFourColours);
}

TEST(Bitmap, EveryFormatBecomesBlueGreenRed) {
    struct Case {
        TPixelFormat Format;
        std::vector<std::uint8_t> Pixels; // two pixels
        std::vector<std::uint8_t> Expected;
    };
    // Palette colours are red, green, blue but rows come out blue, green, red: index 2, pure blue,
    // becomes 255, 0, 0. In 15-bit, little-endian 0x7C00 is full red and 0x001F full blue; in
    // 16-bit, 0x8410 holds 16, 32, 16 in fields of 5, 6 and 5 bits, scaled to 132, 130, 132.
    // 32-bit drops each pixel's fourth byte.
    const std::vector<Case> cases = {
        {pf4bit, {0x03}, {0, 0, 255, 255, 255, 255, 0, 0, 255}},
        {pf8bit, {2, 9}, {255, 0, 0, 0, 0, 0}}, // index 9 lies beyond the palette: black
        {pf15bit, {0x00, 0x7C, 0x1F, 0x00}, {0, 0, 255, 255, 0, 0}},
        {pf16bit, {0xE0, 0x07, 0x10, 0x84}, {0, 255, 0, 132, 130, 132}},
        {pf32bit, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        // Three 4-bit pixels need two bytes; only one is copied, so the third pixel is index 0,
        // red.
        const int width = c.Format == pf4bit ? 3 : 2;
        TBitmap bitmap(width, 1, c.Format);
        bitmap.SetPalette(kFourColours);
        std::copy(c.Pixels.begin(), c.Pixels.end(), bitmap.ScanLine(0));
        bitmap.SetPixelFormat(pf24bit);
        EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
        EXPECT_EQ(Row(bitmap, 0), c.Expected) << TBitmap::BitsPerPixel(c.Format) << " bits";
    }
}

// An unsupported conversion throws before touching the pixels, so the format and data stay as they
// were.
TEST(Bitmap, ConversionsItDoesNotOfferLeaveTheBitmapAlone) {
    TBitmap bitmap(2, 1, pf24bit);
    bitmap.ScanLine(0)[0] = 9;
    try {
        bitmap.SetPixelFormat(pf8bit);
        FAIL() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Cannot convert a bitmap of 24 bits per pixel to 8 bits per pixel");
    }
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    EXPECT_EQ(Row(bitmap, 0), (std::vector<std::uint8_t>{9, 0, 0, 0, 0, 0}));
}

TEST(Bitmap, PaletteHoldsAtMost256Colours) {
    TBitmap bitmap(1, 1, pf8bit);
    bitmap.SetPalette(std::vector<TPaletteEntry>(256));
    // A 257-entry palette throws and the 256 entries already set remain.
    EXPECT_THROW(bitmap.SetPalette(std::vector<TPaletteEntry>(257)), EInvalidGraphic);
    EXPECT_EQ(bitmap.Palette().size(), 256u);
}

TEST(Bitmap, CloneIsIndependent) {
    TBitmap bitmap(1, 1, pf8bit);
    bitmap.SetPalette(kFourColours);
    auto copy = bitmap.Clone();
    bitmap.ScanLine(0)[0] = 3;
    // Clone returns a base pointer; the copy keeps its own pixels and palette, so writing the
    // original afterwards does not reach it.
    auto* copied = dynamic_cast<TBitmap*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->ScanLine(0)[0], 0);
    EXPECT_EQ(copied->Palette(), kFourColours);
}
