/*
 * Converts pictures into image XObject streams and keeps the registry of converters by name, which
 * ignores letter case. ConvertImage looks up a converter kind, creates a converter, calls its
 * MakeImage and frees it. The bitmap converter works on a private copy of the picture. Palette
 * formats become 8-bit indices with an indexed colour space built from the palette; every other
 * format becomes 24-bit rows rewritten as red, green, blue. The registry is filled with the
 * built-in converters on its first use.
 */
#include "pdf/PdfImages.h"

#include "pdf/PdfJpegImage.h"
#include "platform/Bitmap.h"
#include "platform/Jpeg.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr int kPaletteSize = 256;

// Only ASCII letters fold, so names that differ in non-ASCII letters stay distinct.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Orders names by their lowered letters, so "Pdf-Bitmap" and "pdf-bitmap" are the same map key.
struct TCaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](char x, char y) { return AsciiLower(x) < AsciiLower(y); });
    }
};

using TImageRegistry = std::map<std::string, TPdfImageCreatorClass, TCaseInsensitiveLess>;

// Filled on first use rather than by static initialisers, which a static library
// drops when nothing refers to them.
TImageRegistry& ImageRegistry() {
    static TImageRegistry registry;
    static bool builtInsLoaded = false;
    if (!builtInsLoaded) {
        builtInsLoaded = true; // first, since the Register functions come back here
        RegisterBitmapImage();
        RegisterJpegImage();
    }
    return registry;
}

// Two uppercase hex digits, high nibble first: 0xA5 becomes "A5".
void AppendHexByte(std::string& text, std::uint8_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    text += kDigits[value >> 4];
    text += kDigits[value & 0x0F];
}

// The picture as a bitmap of its own: a copy of a bitmap, a JPEG picture decoded
// at full size, an empty bitmap for none.
TBitmap PrivateBitmap(const TGraphic* image) {
    // A copy rather than a borrow, so MakeImage can change the pixel format and the byte order
    // without touching the caller's picture. A null picture gives a 0 by 0 bitmap.
    if (!image) return TBitmap(0, 0, pf24bit);
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(image)) return *bitmap;
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(image))
        return std::move(*jpeg->Decode());
    throw EInvalidGraphic("Cannot copy this picture into a bitmap");
}

void AppendIndexRows(const TBitmap& bitmap, TMemoryStream& data) {
    // One byte per pixel, row 0 first. Only the first Width bytes of each scan line are written,
    // so the rows in the stream are packed.
    data.Reserve(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y)
        data.Write(bitmap.ScanLine(y), bitmap.Width());
}

// Rows of blue-green-red pixels as red, green, blue bytes; the bitmap is the
// converter's private copy, so the exchange happens in place.
void AppendRgbRows(TBitmap& bitmap, TMemoryStream& data) {
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.Width()) * 3;
    data.Reserve(rowBytes * bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        // With two pixels the row has 6 bytes: bytes 0 and 2 are exchanged, then bytes 3 and 5.
        for (std::size_t i = 0; i < rowBytes; i += 3)
            std::swap(row[i], row[i + 2]);
        data.Write(row, rowBytes);
    }
}

} // namespace

std::unique_ptr<TPdfImage> TPdfImageCreator::MakeImage(const TGraphic*) {
    return nullptr;
}

std::unique_ptr<TPdfArray> TPdfImageCreator::CreateIndexedColorSpace(const TBitmap& bitmap) const {
    if (bitmap.PixelFormat() != pf8bit)
        throw EPdfInvalidImageFormat("only 8 bit color image is allowed.");
    const std::vector<TPaletteEntry>& palette = bitmap.Palette();
    // An empty palette throws. A shorter palette is padded with zero entries up to 256, and a
    // longer one is cut at 256.
    if (palette.empty()) throw EPdfInvalidImageFormat("failed to get Palette..");

    auto table = std::make_unique<TPdfBinary>();
    std::string text = "<";
    // Each entry takes seven characters, six hex digits and a space, plus two angle brackets: 2 +
    // 256 * 7 = 1794.
    text.reserve(2 + kPaletteSize * 7);
    for (int i = 0; i < kPaletteSize; ++i) {
        const TPaletteEntry entry =
            i < static_cast<int>(palette.size()) ? palette[i] : TPaletteEntry{};
        AppendHexByte(text, entry.Red);
        AppendHexByte(text, entry.Green);
        AppendHexByte(text, entry.Blue);
        text += ' ';
    }
    text += '>';
    table->RawData().Write(text);

    auto colorSpace = TPdfArray::CreateArray(nullptr);
    colorSpace->Add(TPdfName::CreateName("Indexed"));
    colorSpace->Add(TPdfName::CreateName("DeviceRGB"));
    // The highest index, 255, since the table always has 256 entries.
    colorSpace->Add(TPdfNumber::CreateNumber(kPaletteSize - 1));
    colorSpace->Add(std::move(table));
    return colorSpace;
}

std::unique_ptr<TPdfImage> TPdfBitmapImage::MakeImage(const TGraphic* image) {
    // Made with no object manager, so the image belongs to no document until the caller adds it.
    auto result = TPdfImage::CreateStream(nullptr);
    TPdfDictionary& dict = result->StreamDict();
    dict.PutName("Type", "XObject");
    dict.PutName("Subtype", "Image");

    TBitmap bitmap = PrivateBitmap(image);
    // Every indexed format becomes 8-bit and any other format 24-bit, so only these two layouts
    // reach the branches below.
    bitmap.SetPixelFormat(TBitmap::IsIndexed(bitmap.PixelFormat()) ? pf8bit : pf24bit);
    if (bitmap.PixelFormat() == pf8bit) {
        AppendIndexRows(bitmap, result->StreamData());
        // Checks the format and the palette itself, and may throw EPdfInvalidImageFormat after the
        // rows are already in the stream.
        dict.Put("ColorSpace", CreateIndexedColorSpace(bitmap));
    } else {
        AppendRgbRows(bitmap, result->StreamData());
        dict.PutName("ColorSpace", "DeviceRGB");
    }
    dict.PutNumber("Width", bitmap.Width());
    dict.PutNumber("Height", bitmap.Height());
    dict.PutNumber("BitsPerComponent", 8);
    return result;
}

void RegisterImageCreator(TPdfImageCreatorClass creatorClass, const std::string& name) {
    ImageRegistry().insert_or_assign(name, creatorClass);
}

TPdfImageCreatorClass FindImageCreator(const std::string& name) {
    const TImageRegistry& registry = ImageRegistry();
    const auto found = registry.find(name);
    return found == registry.end() ? nullptr : found->second;
}

void UnregisterImageCreator(const std::string& name) {
    ImageRegistry().erase(name);
}

void RegisterBitmapImage() {
    RegisterImageCreator(NewPdfImageCreator<TPdfBitmapImage>, "Pdf-Bitmap");
}

void UnregisterBitmapImage() {
    UnregisterImageCreator("Pdf-Bitmap");
}

std::unique_ptr<TPdfImage> ConvertImage(const TGraphic* image, const std::string& name) {
    const TPdfImageCreatorClass creatorClass = FindImageCreator(name);
    if (!creatorClass) throw Exception("AddImage --InvalidImageClassName:" + name);
    // The converter lives only for this call and is freed when the call ends, whether MakeImage
    // returns or throws.
    const std::unique_ptr<TPdfImageCreator> creator = creatorClass();
    return creator->MakeImage(image);
}
