#pragma once
// The base of the graphics a picture can hold: a JPEG picture (platform/Jpeg.h)
// or a bitmap (platform/Bitmap.h).

#include <memory>

class TGraphic {
public:
    virtual ~TGraphic() = default;

    // Size in pixels; 0 × 0 for an empty graphic.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const = 0;

    // A copy of the same kind. Copies share whatever is read-only and costly to
    // duplicate (a JPEG's stored bytes).
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

protected:
    TGraphic() = default;
    TGraphic(const TGraphic&) = default;
    TGraphic& operator=(const TGraphic&) = default;
};
