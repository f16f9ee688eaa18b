/*
 * Limits a report image to JPEG pictures and names each printed image using numbers drawn at
 * random.
 */
#include "report/PRJpegImage.h"

#include "platform/Jpeg.h"

void TPRJpegImage::SetPicture(const TPicture* value) {
    AssignPicture(value, "only jpeg image is allowed.");
}

void TPRJpegImage::Print(TPRCanvas& ACanvas, const TRect& Rect) {
    if (!Printable()) return;
    TPRImage::Print(ACanvas, Rect);
}

bool TPRJpegImage::IsOwnKind(const TGraphic& graphic) const {
    return dynamic_cast<const TJPEGImage*>(&graphic) != nullptr;
}

std::string TPRJpegImage::NewImageName(const TPdfDoc& doc) const {
    std::string name;
    for (int k = 0; k < kNameNumbers; ++k) {
        // Draws a fresh number on each attempt, so a number can repeat. Up to kNameNumbers
        // attempts are made before giving up.
        if (IsFreeName(doc, RandomBelow(kNameNumbers), name)) return name;
    }
    throw Exception("image count over max value..");
}
