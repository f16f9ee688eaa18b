/*
 * Loads a JPEG through the platform picture classes and decodes it reduced to about the preview
 * box. It copies the 24-bit pixels into a QImage, then turns or mirrors them as the Exif
 * orientation says. The reported width and height are the file's full size, swapped for turned
 * orientations. PreviewSize fits a picture's size into the 200-pixel square.
 */
#include "app/Preview.h"

#include "platform/Bitmap.h"
#include "platform/Exception.h"
#include "platform/Jpeg.h"
#include "platform/Orientation.h"
#include "platform/Picture.h"

#include <QTransform>

#include <cstring>

namespace {

constexpr long double kPreviewSide = 200;

QImage ToImage(const TBitmap& bitmap) {
    // Rows are copied one by one because QImage scan lines may carry padding. This relies on the
    // bitmap having 3 bytes per pixel, which SetPixelFormat(pf24bit) sets before the call.
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_BGR888);
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.Width()) * 3;
    for (int row = 0; row < bitmap.Height(); ++row)
        std::memcpy(image.scanLine(row), bitmap.ScanLine(row), rowBytes);
    return image;
}

} // namespace

QImage UprightImage(const QImage& image, int orientation) {
    const auto turned = [&](int degrees) {
        return image.transformed(QTransform().rotate(degrees));
    };
    switch (UprightOrientation(orientation)) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        // Orientations 5 and 7 combine a quarter turn with a mirror, so the picture's sides swap.
        return turned(90).mirrored(true, false);
    case 6:
        return turned(90);
    case 7:
        return turned(90).mirrored(false, true);
    case 8:
        return turned(270);
    default:
        return image;
    }
}

TPreviewPicture LoadPreviewPicture(const std::string& path, int box, bool upright) {
    TPicture picture;
    picture.LoadFromFile(path);
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture.Graphic());
    if (!jpeg) throw EInvalidGraphic("\"" + path + "\" is not a JPEG picture");
    // libjpeg decodes a large photo straight at a fraction of its size.
    auto bitmap = jpeg->Decode(box, box);
    bitmap->SetPixelFormat(pf24bit);
    // Without upright the orientation is 1, so nothing is turned and the sides are not swapped.
    const int orientation = upright ? UprightOrientation(jpeg->FrameInfo().Orientation) : 1;
    const bool swaps = SwapsSides(orientation);
    TPreviewPicture preview;
    preview.Image = UprightImage(ToImage(*bitmap), orientation);
    // The size comes from the picture's header, not from the reduced bitmap, so it is the full
    // size.
    preview.Width = swaps ? picture.Height() : picture.Width();
    preview.Height = swaps ? picture.Width() : picture.Height();
    return preview;
}

QSize PreviewSize(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const long double w = width;
    const long double h = height;
    // A square of 300 × 300 takes the second branch and gives 200 × 200. A picture of 100 × 400
    // gives 0.25 × 200, so 50 × 200.
    if (w > h) return {200, static_cast<int>(h / w * kPreviewSide)};
    return {static_cast<int>(w / h * kPreviewSide), 200};
}
