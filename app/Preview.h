#pragma once
// The preview's picture: a JPEG decoded at about the size it is shown at.

#include <QImage>
#include <QSize>

#include <string>

struct TPreviewPicture {
    QImage Image;  // decoded at a fraction of its size, never smaller than fitted into the box
    int Width = 0; // the picture's size in pixels as shown, from the file's header
    int Height = 0;
};

// Loads the file for a preview box of `box` × `box` pixels. With `upright` the
// picture is turned as its Exif orientation says, and Width and Height are
// those of the turned picture. Throws EFOpenError when the file cannot be read
// and EInvalidGraphic when it is no valid picture.
TPreviewPicture LoadPreviewPicture(const std::string& path, int box, bool upright = true);

// The image turned or mirrored as an Exif orientation value says
// (platform/Orientation.h); values outside 1 to 8 leave it as it is.
QImage UprightImage(const QImage& image, int orientation);

// The preview's size for a picture of w × h pixels: the longer side becomes 200
// and the other trunc(quotient × 200), the quotient taken first, in extended
// precision (40 × 21 gives 200 × 104).
QSize PreviewSize(int width, int height);
