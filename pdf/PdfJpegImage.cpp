#include "pdf/PdfJpegImage.h"

#include "platform/Jpeg.h"

namespace {

// The picture's stored data as stream data, written straight to the output when
// the document is written: from the shared buffer of a picture made in memory,
// from its file (checked to be unchanged) for a picture loaded from one. The
// source holds a copy of the picture, which shares those data.
class TJpegPictureSource : public TPdfStreamSource {
public:
    explicit TJpegPictureSource(const TJPEGImage& jpeg) : Jpeg(jpeg) {}
    std::int64_t Size() const override { return Jpeg.DataSize(); }
    void WriteTo(TStream& stream) const override { Jpeg.SaveToStream(stream); }

private:
    TJPEGImage Jpeg;
};

// Declaring every JPEG DeviceRGB shows a grayscale one as a squeezed grey strip
// and a CMYK one as noise; the frame's component count decides instead.
std::string ColorSpaceOf(const TJpegFrameInfo& info) {
    switch (info.Components) {
    case 1:
        return "DeviceGray";
    case 4:
        return "DeviceCMYK";
    default:
        return "DeviceRGB";
    }
}

// Adobe's tools store CMYK and YCCK JPEGs inverted, and mark them with APP14.
bool StoredInverted(const TJpegFrameInfo& info) {
    return info.Components == 4 && info.AdobeMarker;
}

} // namespace

std::unique_ptr<TPdfImage> TPdfJpegImage::MakeImage(const TGraphic* image) {
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(image);
    if (!jpeg) throw EPdfInvalidValue("only jpeg image is allowed.");

    auto result = TPdfImage::CreateStream(nullptr);
    if (!jpeg->Empty()) result->SetSource(std::make_shared<TJpegPictureSource>(*jpeg));
    const TJpegFrameInfo& info = jpeg->FrameInfo();
    TPdfDictionary& dict = result->StreamDict();
    dict.PutName("Type", "XObject");
    dict.PutName("Subtype", "Image");
    dict.PutName("ColorSpace", ColorSpaceOf(info));
    dict.PutNumber("Width", jpeg->Width());
    dict.PutNumber("Height", jpeg->Height());
    dict.PutNumber("BitsPerComponent", 8);
    if (StoredInverted(info))
        dict.Put("Decode", TPdfArray::CreateNumberArray(nullptr, {1, 0, 1, 0, 1, 0, 1, 0}));
    dict.LookupArray("Filter")->Add(TPdfName::CreateName("DCTDecode"));
    return result;
}

void RegisterJpegImage() {
    RegisterImageCreator(NewPdfImageCreator<TPdfJpegImage>, "Pdf-Jpeg");
}

void UnregisterJpegImage() {
    UnregisterImageCreator("Pdf-Jpeg");
}
