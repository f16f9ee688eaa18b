/*
 * Checks the two image converters reached through ConvertImage, and the registry that maps names
 * to them. "Pdf-Jpeg" must turn a JPEG picture into a DCT-filtered image XObject whose stream is
 * the JPEG's bytes unchanged, shared with an in-memory picture or read from the file. "Pdf-Bitmap"
 * turns bitmaps into uncompressed 8-bit indexed or RGB samples and leaves the source bitmap as it
 * was. Each result is written with Written and compared with strings built by the helpers, so the
 * order of dictionary entries and the CRLF separators are part of what is tested. The registry
 * tests remove and re-add registrations, and each restores them before ending because every test
 * shares the registry.
 */
#include "pdf/PdfImages.h"

#include "pdf/PdfJpegImage.h"
#include "platform/Bitmap.h"
#include "platform/Jpeg.h"
#include "support/JpegFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using testsupport::JpegColour;
using testsupport::JpegFixture;

namespace {

// Writes the object's value into a memory stream and returns the bytes, so tests compare the exact
// serialised form, key order and CRLF line breaks included.
std::string Written(TPdfObject& object) {
    TMemoryStream stream;
    object.WriteValue(stream);
    return stream.ToString();
}

// Loads from a path; the tests below contrast this with LoadFromBytes on a shared in-memory
// buffer.
TJPEGImage LoadJpeg(const std::string& path) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(path);
    return jpeg;
}

// Passes only when the action throws exactly E. A subclass of E is caught by the first handler but
// fails the typeid check, another std::exception is reported with its message, and a throw not
// derived from std::exception escapes to gtest.
template <class E> void ExpectError(const std::function<void()>& action, const std::string& text) {
    try {
        action();
        ADD_FAILURE() << "no error, expected: " << text;
    } catch (const E& e) {
        EXPECT_EQ(typeid(e), typeid(E));
        EXPECT_EQ(std::string(e.what()), text);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other error: " << e.what();
    }
}

// The dictionary of a JPEG image up to its data: every entry as the converter puts
// it, the colour space after the frame's components.
std::string JpegImageHead(const std::string& colorSpace, bool decode, int width, int height,
                          std::size_t length) {
    // Length is the whole file's size, since the stream carries every byte. The Decode array, when
    // asked for, reverses all four components; the cases ask for it only for the Adobe CMYK and
    // YCCK fixtures, and both are declared DeviceCMYK.
    return "<<\r\n/Length " + std::to_string(length) +
           "\r\n/Filter [/DCTDecode ]\r\n/Type /XObject\r\n/Subtype /Image\r\n/ColorSpace /" +
           colorSpace + "\r\n/Width " + std::to_string(width) + "\r\n/Height " +
           std::to_string(height) + "\r\n/BitsPerComponent 8\r\n" +
           (decode ? "/Decode [1 0 1 0 1 0 1 0 ]\r\n" : "") + ">>\r\nstream\r\n";
}

} // namespace

TEST(PdfJpegImage, StreamDataAreTheFileBytesDeclaredAfterTheFrame) {
    // One fixture variant, with the colour space and Decode entry its image must get; Trailing
    // feeds the fixture's field of that name, and its case shows that those bytes also end up in
    // the stream.
    struct Case {
        std::string Name;
        JpegColour Colour;
        std::string Trailing;
        std::string ColorSpace;
        bool Decode;
    };
    const Case cases[] = {
        {"colour", JpegColour::Rgb, "", "DeviceRGB", false},
        {"trailing bytes", JpegColour::Rgb, std::string("\0\xFF\xD9 after EOI\n", 15), "DeviceRGB",
         false},
        {"gray", JpegColour::Gray, "", "DeviceGray", false},
        {"adobe cmyk", JpegColour::AdobeCmyk, "", "DeviceCMYK", true},
        {"adobe ycck", JpegColour::AdobeYcck, "", "DeviceCMYK", true},
    };
    // One directory serves all cases; each case rewrites in.jpg before loading it, so a case sees
    // only its own file.
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        JpegFixture fixture;
        fixture.Width = 33;
        fixture.Height = 17;
        fixture.Colour = c.Colour;
        fixture.Trailing = c.Trailing;
        // Because the file also holds a thumbnail, the check below shows that the stream keeps the
        // whole file and not only the main picture's data.
        fixture.Thumbnail = true;
        const std::string bytes = testsupport::WriteJpeg(dir.file("in.jpg"), fixture);
        const TJPEGImage jpeg = LoadJpeg(dir.file("in.jpg"));
        auto image = ConvertImage(&jpeg, "Pdf-Jpeg");
        ASSERT_NE(image, nullptr);
        const std::string written = Written(*image);
        const std::string head = JpegImageHead(c.ColorSpace, c.Decode, 33, 17, bytes.size());
        // The head is compared as a prefix and the data separately, so a mismatch points at either
        // the dictionary or the data.
        EXPECT_EQ(written.substr(0, head.size()), head);
        // The data must be byte for byte the file WriteJpeg produced, followed by a newline and
        // endstream; EXPECT_TRUE keeps the binary bytes out of the failure message.
        EXPECT_TRUE(written.substr(head.size()) == bytes + "\nendstream")
            << "the stream data are not the file's bytes";
        // DataSize counts only the stream's data, here the file length, not the dictionary or the
        // endstream line.
        EXPECT_EQ(image->DataSize(), static_cast<std::int64_t>(bytes.size()));
    }
}

TEST(PdfJpegImage, SharesThePicturesBytesOrLeavesThemInTheFile) {
    testsupport::TempDir dir;
    JpegFixture fixture;
    fixture.AppBytes = 200000;
    const std::string bytes = testsupport::WriteJpeg(dir.file("in.jpg"), fixture);
    TJPEGImage inMemory;
    inMemory.LoadFromBytes(
        std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()), "mem");
    // Counts the owners of the picture's buffer before conversion. The image must hold exactly one
    // more reference while it lives and none after reset, and its own stream buffer stays empty,
    // so the bytes are shared rather than copied.
    const long before = inMemory.Data().use_count();
    auto image = ConvertImage(&inMemory, "Pdf-Jpeg");
    EXPECT_EQ(inMemory.Data().use_count(), before + 1);
    EXPECT_EQ(image->StreamData().Size(), 0u) << "no copy in the image's own buffer";
    image.reset();
    EXPECT_EQ(inMemory.Data().use_count(), before);

    // When the picture is loaded from a path, the image also keeps no bytes in its buffer, yet
    // writing it still yields the full file with Length equal to its size; 64 by 48 is the
    // fixture's default size.
    const TJPEGImage fromFile = LoadJpeg(dir.file("in.jpg"));
    image = ConvertImage(&fromFile, "Pdf-Jpeg");
    EXPECT_EQ(image->StreamData().Size(), 0u);
    EXPECT_EQ(image->DataSize(), static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(Written(*image), JpegImageHead("DeviceRGB", false, 64, 48, bytes.size()) + bytes +
                                   "\nendstream");
}

TEST(PdfJpegImage, SizeIsTheHeadersAlsoAfterDisplay) {
    testsupport::TempDir dir;
    JpegFixture fixture;
    fixture.Width = 640;
    fixture.Height = 400;
    testsupport::WriteJpeg(dir.file("in.jpg"), fixture);
    const TJPEGImage jpeg = LoadJpeg(dir.file("in.jpg"));
    // Decoding with arguments 100, 100 and then without arguments must not change what the
    // converter reports: Width and Height stay the header's 640 and 400.
    jpeg.Decode(100, 100);
    jpeg.Decode();
    auto image = ConvertImage(&jpeg, "Pdf-Jpeg");
    EXPECT_EQ(image->StreamDict().LookupNumber("Width")->Value(), 640);
    EXPECT_EQ(image->StreamDict().LookupNumber("Height")->Value(), 400);
}

TEST(PdfJpegImage, TwoConversionsGiveTwoIndependentImages) {
    testsupport::TempDir dir;
    testsupport::WriteJpeg(dir.file("in.jpg"));
    const TJPEGImage jpeg = LoadJpeg(dir.file("in.jpg"));
    auto first = ConvertImage(&jpeg, "Pdf-Jpeg");
    auto second = ConvertImage(&jpeg, "Pdf-Jpeg");
    // The two conversions are distinct objects that write the same bytes. Renaming the first and
    // adding to its Filter array must leave the second's output unchanged, so no dictionary or
    // array is shared between conversions.
    ASSERT_NE(first.get(), second.get());
    const std::string written = Written(*second);
    EXPECT_EQ(Written(*first), written);
    first->StreamDict().PutName("Name", "PDF_J0");
    first->StreamDict().LookupArray("Filter")->Add(TPdfName::CreateName("Other"));
    EXPECT_EQ(Written(*second), written);
}

TEST(PdfJpegImage, OnlyJpegPicturesAreAllowed) {
    TBitmap bitmap(2, 2, pf24bit);
    // A bitmap and a null picture must both fail with exactly EPdfInvalidValue; this converter
    // does not turn null into an empty image, unlike "Pdf-Bitmap" below.
    for (const TGraphic* picture :
         {static_cast<const TGraphic*>(&bitmap), static_cast<const TGraphic*>(nullptr)}) {
        ExpectError<EPdfInvalidValue>([&] { ConvertImage(picture, "Pdf-Jpeg"); },
                                      "only jpeg image is allowed.");
    }
}

TEST(ImageRegistry, FindsConvertersIgnoringCaseAndRefusesUnknownNames) {
    // Lookup ignores case, so both spellings return the same creator. An unknown name gives null
    // from FindImageCreator, while ConvertImage throws the base Exception with the name as passed.
    EXPECT_EQ(FindImageCreator("pdf-jpeg"), FindImageCreator("Pdf-Jpeg"));
    EXPECT_NE(FindImageCreator("PDF-BITMAP"), nullptr);
    EXPECT_EQ(FindImageCreator("Pdf-Png"), nullptr);
    const TBitmap bitmap(1, 1, pf24bit);
    EXPECT_NE(ConvertImage(&bitmap, "pdf-BITMAP"), nullptr);
    ExpectError<Exception>([&] { ConvertImage(&bitmap, "Pdf-Png"); },
                           "AddImage --InvalidImageClassName:Pdf-Png");

    // Removing the JPEG converter makes its name as unknown as any other. It is registered again
    // at the end because the registry outlives this test and other tests convert JPEGs.
    UnregisterJpegImage();
    EXPECT_EQ(FindImageCreator("Pdf-Jpeg"), nullptr);
    ExpectError<Exception>([&] { ConvertImage(&bitmap, "Pdf-Jpeg"); },
                           "AddImage --InvalidImageClassName:Pdf-Jpeg");
    RegisterJpegImage();
    EXPECT_NE(FindImageCreator("Pdf-Jpeg"), nullptr);
}

TEST(ImageRegistry, TheBaseConverterMakesNoImage) {
    // Registers the base creator under a new name. Its conversion returns null instead of
    // throwing, and the name is removed afterwards so it does not stay in the shared registry.
    RegisterImageCreator(NewPdfImageCreator<TPdfImageCreator>, "Pdf-Nothing");
    const TBitmap bitmap(1, 1, pf24bit);
    EXPECT_EQ(ConvertImage(&bitmap, "Pdf-Nothing"), nullptr);
    UnregisterImageCreator("Pdf-Nothing");
}

namespace {

// Builds the expected lookup table: 256 six-digit hex entries, each followed by a space, with
// entries beyond the palette filled as 000000, all inside angle brackets, for 1 + 256 × 7 + 1 =
// 1794 characters.
std::string PaletteTable(const std::vector<std::string>& entries) {
    std::string table = "<";
    for (std::size_t i = 0; i < 256; ++i)
        table += (i < entries.size() ? entries[i] : "000000") + " ";
    return table + ">";
}

// Expected bytes of an indexed image: an empty Filter array, an Indexed colour space over
// DeviceRGB with highest index 255 and the table, 8 bits per index, then the raw data.
std::string IndexedImageBytes(int width, int height, const std::string& table,
                              const std::string& data) {
    return "<<\r\n/Length " + std::to_string(data.size()) +
           "\r\n/Filter []\r\n/Type /XObject\r\n/Subtype /Image\r\n/ColorSpace [/Indexed "
           "/DeviceRGB 255 " +
           table + " ]\r\n/Width " + std::to_string(width) + "\r\n/Height " +
           std::to_string(height) + "\r\n/BitsPerComponent 8\r\n>>\r\nstream\r\n" + data +
           "\nendstream";
}

// The same layout for DeviceRGB samples, with three bytes per pixel.
std::string RgbImageBytes(int width, int height, const std::string& data) {
    return "<<\r\n/Length " + std::to_string(data.size()) +
           "\r\n/Filter []\r\n/Type /XObject\r\n/Subtype /Image\r\n/ColorSpace "
           "/DeviceRGB\r\n/Width " +
           std::to_string(width) + "\r\n/Height " + std::to_string(height) +
           "\r\n/BitsPerComponent 8\r\n>>\r\nstream\r\n" + data + "\nendstream";
}

// Copies pixels row by row, RowBytes at a time, so the test string must hold Height × RowBytes
// bytes; at() throws if it is shorter.
TBitmap Filled(int width, int height, TPixelFormat format, const std::string& pixels) {
    TBitmap bitmap(width, height, format);
    for (int y = 0; y < height; ++y)
        for (std::size_t i = 0; i < bitmap.RowBytes(); ++i)
            bitmap.ScanLine(y)[i] = static_cast<std::uint8_t>(pixels.at(y * bitmap.RowBytes() + i));
    return bitmap;
}

// Takes a snapshot of every row's bytes, which shows that conversion leaves the source bitmap's
// pixels unchanged.
std::vector<std::string> Rows(const TBitmap& bitmap) {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.Height(); ++y)
        rows.emplace_back(reinterpret_cast<const char*>(bitmap.ScanLine(y)), bitmap.RowBytes());
    return rows;
}

} // namespace

TEST(PdfBitmapImage, IndexedBitmapsBecomeEightBitIndicesWithA256EntryTable) {
    struct Case {
        std::string Name;
        TBitmap Bitmap;
        std::string Data;
    };
    const std::vector<TPaletteEntry> palette = {{0, 0, 0}, {255, 128, 0}, {1, 2, 254}};
    const std::string table = PaletteTable({"000000", "FF8000", "0102FE"});
    // At 1 and 4 bits, each pixel, high bits first, becomes one byte holding its index, and
    // padding bits past the width are dropped: with width 9, the bytes 0x80 0x80 give index 1,
    // then seven zeros, then 1. 8-bit data passes through unchanged, and a bitmap with no rows
    // gives an empty stream of Length 0.
    std::vector<Case> cases = {
        {"1 bit", Filled(9, 2, pf1bit, std::string("\x80\x80\x7F\x00", 4)),
         std::string("\1\0\0\0\0\0\0\0\1\0\1\1\1\1\1\1\1\0", 18)},
        {"4 bit", Filled(3, 2, pf4bit, std::string("\x01\x20\x21\x00", 4)),
         std::string("\0\1\2\2\1\0", 6)},
        {"8 bit", Filled(2, 2, pf8bit, std::string("\2\1\0\1", 4)), std::string("\2\1\0\1", 4)},
        {"8 bit, no rows", TBitmap(4, 0, pf8bit), ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The bitmaps in the case list are built without a palette, so each gets the three colours
        // before the snapshot is taken.
        c.Bitmap.SetPalette(palette);
        const std::vector<std::string> before = Rows(c.Bitmap);
        const TPixelFormat format = c.Bitmap.PixelFormat();
        auto image = ConvertImage(&c.Bitmap, "Pdf-Bitmap");
        EXPECT_EQ(Written(*image),
                  IndexedImageBytes(c.Bitmap.Width(), c.Bitmap.Height(), table, c.Data));
        // Conversion must leave the source's rows and pixel format alone, even though indices are
        // widened from 1 or 4 bits.
        EXPECT_EQ(Rows(c.Bitmap), before);
        EXPECT_EQ(c.Bitmap.PixelFormat(), format);
    }
}

TEST(PdfBitmapImage, OtherFormatsBecomeRedGreenBlueBytes) {
    struct Case {
        std::string Name;
        TBitmap Bitmap;
        std::string Data;
    };
    // Samples come out as red, green, blue per pixel. 24-bit pixels are reversed from their stored
    // blue, green, red order, and 32-bit pixels lose their fourth byte. The 15- and 16-bit cases
    // each hold one channel at full value, which must expand to 255.
    std::vector<Case> cases = {
        // Top-left pixel pure red, stored blue, green, red.
        {"24 bit", Filled(2, 2, pf24bit, std::string("\0\0\xFF\1\2\3\4\5\6\7\x8\x9", 12)),
         std::string("\xFF\0\0\3\2\1\6\5\4\x9\x8\7", 12)},
        {"32 bit", Filled(2, 1, pf32bit, std::string("\1\2\3\xAA\4\5\6\xBB", 8)),
         std::string("\3\2\1\6\5\4", 6)},
        {"15 bit", Filled(1, 1, pf15bit, std::string("\x00\x7C", 2)), std::string("\xFF\0\0", 3)},
        {"16 bit", Filled(1, 1, pf16bit, std::string("\xE0\x07", 2)), std::string("\0\xFF\0", 3)},
        {"24 bit, no rows", TBitmap(5, 0, pf24bit), ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::string> before = Rows(c.Bitmap);
        const TPixelFormat format = c.Bitmap.PixelFormat();
        auto image = ConvertImage(&c.Bitmap, "Pdf-Bitmap");
        EXPECT_EQ(Written(*image), RgbImageBytes(c.Bitmap.Width(), c.Bitmap.Height(), c.Data));
        EXPECT_EQ(Rows(c.Bitmap), before);
        EXPECT_EQ(c.Bitmap.PixelFormat(), format);
    }
}

TEST(PdfBitmapImage, JpegPicturesAreDecodedAndNoPictureIsAnEmptyImage) {
    JpegFixture fixture;
    fixture.Width = 5;
    fixture.Height = 3;
    // MakeJpeg builds the bytes in memory with no file involved. The expected pixels come from the
    // support decoder, so the converter's decode must agree with it byte for byte.
    const std::string bytes = testsupport::MakeJpeg(fixture);
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(
        std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()), "mem");
    const testsupport::RgbImage decoded = testsupport::DecodeJpeg(bytes);
    auto image = ConvertImage(&jpeg, "Pdf-Bitmap");
    EXPECT_EQ(Written(*image),
              RgbImageBytes(5, 3, std::string(decoded.Pixels.begin(), decoded.Pixels.end())));

    // With no picture at all, this converter still returns an image, 0 by 0 with empty data.
    auto empty = ConvertImage(nullptr, "Pdf-Bitmap");
    EXPECT_EQ(Written(*empty), RgbImageBytes(0, 0, ""));
}

TEST(PdfBitmapImage, PaletteErrors) {
    // An 8-bit bitmap with no palette cannot be mapped, so it fails at conversion.
    TBitmap noPalette(2, 2, pf8bit);
    ExpectError<EPdfInvalidImageFormat>([&] { ConvertImage(&noPalette, "Pdf-Bitmap"); },
                                        "failed to get Palette..");
    // Calling CreateIndexedColorSpace directly shows that it accepts only 8-bit bitmaps, even ones
    // with a palette set.
    const TPdfBitmapImage converter;
    for (TPixelFormat format : {pf1bit, pf4bit, pf24bit, pf32bit}) {
        TBitmap bitmap(1, 1, format);
        bitmap.SetPalette({{1, 2, 3}});
        ExpectError<EPdfInvalidImageFormat>([&] { converter.CreateIndexedColorSpace(bitmap); },
                                            "only 8 bit color image is allowed.");
    }
}

TEST(PdfBitmapImage, IndexedColorSpaceTableIsAlways1794Characters) {
    TBitmap bitmap(1, 1, pf8bit);
    std::vector<TPaletteEntry> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 0xAB};
    bitmap.SetPalette(palette);
    // The colour space has four items, with the table last. Each entry is red, green, blue as two
    // upper-case hex digits, so entry i is i, 255−i, AB, and the text totals the 1794 characters
    // that PaletteTable also builds.
    auto colorSpace = TPdfImageCreator().CreateIndexedColorSpace(bitmap);
    ASSERT_EQ(colorSpace->ItemCount(), 4);
    auto* table = dynamic_cast<TPdfBinary*>(colorSpace->ItemAt(3));
    ASSERT_NE(table, nullptr);
    const std::string text = table->RawData().ToString();
    EXPECT_EQ(text.size(), 1794u);
    EXPECT_EQ(text.substr(0, 15), "<00FFAB 01FEAB ");
    EXPECT_EQ(text.substr(1786), "FF00AB >");
}
