#include "app/Preview.h"

#include "platform/Bitmap.h"
#include "platform/Exception.h"
#include "platform/Jpeg.h"
#include "platform/Picture.h"

#include <cstring>

namespace {

constexpr long double kPreviewSide = 200;

QImage ToImage(const TBitmap& bitmap) {
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_BGR888);
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.Width()) * 3;
    for (int row = 0; row < bitmap.Height(); ++row)
        std::memcpy(image.scanLine(row), bitmap.ScanLine(row), rowBytes);
    return image;
}

} // namespace

TPreviewPicture LoadPreviewPicture(const std::string& path, int box) {
    TPicture picture;
    picture.LoadFromFile(path);
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture.Graphic());
    if (!jpeg) throw EInvalidGraphic("\"" + path + "\" is not a JPEG picture");
    // libjpeg decodes a large photo straight at a fraction of its size.
    auto bitmap = jpeg->Decode(box, box);
    bitmap->SetPixelFormat(pf24bit);
    TPreviewPicture preview;
    preview.Image = ToImage(*bitmap);
    preview.Width = picture.Width();
    preview.Height = picture.Height();
    return preview;
}

QSize PreviewSize(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const long double w = width;
    const long double h = height;
    if (w > h) return {200, static_cast<int>(h / w * kPreviewSide)};
    return {static_cast<int>(w / h * kPreviewSide), 200};
}
