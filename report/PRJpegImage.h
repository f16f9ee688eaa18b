#pragma once
// The report item that prints JPEG pictures: their file bytes go into the PDF
// unchanged, through the "Pdf-Jpeg" converter.

#include "report/PReport.h"

class TPRJpegImage : public TPRImage {
public:
    std::string ClassName() const override { return "TPRJpegImage"; }

    // A graphic that is not a JPEG picture fails with "only jpeg image is allowed.".
    void SetPicture(const TPicture* value) override;
    // Prints nothing when the item is not Printable.
    void Print(TPRCanvas& ACanvas, const TRect& Rect) override;

protected:
    bool IsOwnKind(const TGraphic& graphic) const override;
    std::string ConverterName() const override { return "Pdf-Jpeg"; }
    // Every candidate number is drawn afresh.
    std::string NewImageName(const TPdfDoc& doc) const override;
};
