#include "app/Preview.h"

#include "platform/Exception.h"

#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <cstdio>

namespace {

constexpr long double kPreviewSide = 200;

} // namespace

TPreviewPicture LoadPreviewPicture(const std::string& path, int box) {
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) throw EFOpenError("Cannot open file \"" + path + "\". " + SystemReason(errno));
    std::fclose(probe);

    QImageReader reader(QFile::decodeName(QByteArray::fromStdString(path)), "jpeg");
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        throw EInvalidGraphic("JPEG error: \"" + path + "\" is not a valid JPEG picture");
    // The reader decodes a smaller picture straight from the DCT data when asked
    // for one, so a large photo is never decoded at full size for the preview.
    if (size.width() > box || size.height() > box)
        reader.setScaledSize(size.scaled(box, box, Qt::KeepAspectRatioByExpanding));
    TPreviewPicture picture;
    picture.Image = reader.read();
    if (picture.Image.isNull())
        throw EInvalidGraphic("JPEG error: \"" + path + "\" is not a valid JPEG picture");
    picture.Width = size.width();
    picture.Height = size.height();
    return picture;
}

QSize PreviewSize(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const long double w = width;
    const long double h = height;
    if (w > h) return {200, static_cast<int>(h / w * kPreviewSide)};
    return {static_cast<int>(w / h * kPreviewSide), 200};
}
