#pragma once
// The JPEG converter "Pdf-Jpeg": embeds the bytes of a JPEG picture unchanged,
// declared with the DCTDecode filter; nothing is decoded or re-encoded.

#include "pdf/PdfImages.h"

class TPdfJpegImage : public TPdfImageCreator {
public:
    // The image's data are the picture's stored bytes, shared, not copied. The
    // colour space follows the frame's components (1 DeviceGray, 3 DeviceRGB,
    // 4 DeviceCMYK); a 4-component picture with an Adobe marker, whose samples
    // are stored inverted, also gets Decode [1 0 1 0 1 0 1 0]. Anything but a
    // JPEG picture throws EPdfInvalidValue "only jpeg image is allowed.".
    std::unique_ptr<TPdfImage> MakeImage(const TGraphic* image) override;
};

void RegisterJpegImage(); // "Pdf-Jpeg"
void UnregisterJpegImage();
