#pragma once
// A decoded picture turned as an Exif orientation tag asks, written straight
// from the tag's definition (where the stored first row and first column end
// up), so that it checks the program's own turning rather than repeating it.

#include "support/JpegFixtures.h"

namespace testsupport {

// The picture as a viewer shows it for the tag (1 to 8; other values leave it as
// it is).
RgbImage TurnUpright(const RgbImage& stored, int orientation);

} // namespace testsupport
