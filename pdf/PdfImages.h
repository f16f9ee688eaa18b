#pragma once
// Image converters: turn a picture into an image XObject. Converters are found
// by name in a registry ("Pdf-Bitmap" here, "Pdf-Jpeg" in PdfJpegImage.h); each
// conversion creates a converter, lets it make the image and frees it.

#include "pdf/PdfTypes.h"

#include <memory>
#include <string>

class TBitmap;
class TGraphic;

// A bitmap that cannot become an indexed colour space.
class EPdfInvalidImageFormat : public Exception {
public:
    using Exception::Exception;
};

class TPdfImageCreator {
public:
    virtual ~TPdfImageCreator() = default;
    // A new image, outside any document, made from the picture (which may be
    // none); the base makes none.
    virtual std::unique_ptr<TPdfImage> MakeImage(const TGraphic* image);
    // [/Indexed /DeviceRGB 255 <table>] from the palette of an 8-bit bitmap: 256
    // entries of six hex digits and a space, entries beyond the palette black.
    std::unique_ptr<TPdfArray> CreateIndexedColorSpace(const TBitmap& bitmap) const;
};

// Bitmaps as 8-bit palette indices with an indexed colour space, or as 8-bit
// red, green and blue samples. The picture handed in is never changed.
class TPdfBitmapImage : public TPdfImageCreator {
public:
    std::unique_ptr<TPdfImage> MakeImage(const TGraphic* image) override;
};

// A converter kind: creates a converter of one class.
using TPdfImageCreatorClass = std::unique_ptr<TPdfImageCreator> (*)();

template <class TCreator> std::unique_ptr<TPdfImageCreator> NewPdfImageCreator() {
    return std::make_unique<TCreator>();
}

// The converter registry. Names are compared without regard to letter case. On
// first use it holds the built-in converters "Pdf-Bitmap" and "Pdf-Jpeg".
// Registering a name again replaces its kind.
void RegisterImageCreator(TPdfImageCreatorClass creatorClass, const std::string& name);
// The kind registered under the name, or nullptr.
TPdfImageCreatorClass FindImageCreator(const std::string& name);
// Removes the name; nothing happens for an unknown name.
void UnregisterImageCreator(const std::string& name);

void RegisterBitmapImage(); // "Pdf-Bitmap"
void UnregisterBitmapImage();

// Converts the picture with the converter registered under the name. The caller
// owns the image until it hands it to a document with AddImage. An unknown name
// throws Exception "AddImage --InvalidImageClassName:<name>"; the converter's
// errors pass on unchanged.
std::unique_ptr<TPdfImage> ConvertImage(const TGraphic* image, const std::string& name);
