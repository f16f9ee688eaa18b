#pragma once
// The Exif orientation of a photo: how the stored picture must be turned or
// mirrored to stand upright, as the camera was held. The values are the tag's:
//
//   1 as stored         2 mirrored left to right   3 turned 180°   4 mirrored top to bottom
//   5 transposed        6 turned 90° clockwise     7 transversed   8 turned 90° anticlockwise
//
// (5 puts the stored top row on the left, 7 puts it on the right with the
// first column at the bottom.)

// The tag's value when it is 1 to 8; anything else (no tag, 0, out of range) is 1.
int UprightOrientation(int tag);

// True for 5 to 8: the picture shown is as wide as the stored one is high.
bool SwapsSides(int orientation);

// True for the mirrored orientations 2, 4, 5 and 7.
bool IsMirrored(int orientation);

// The clockwise turn in degrees of the pure rotations: 180 for 3, 90 for 6,
// 270 for 8, and 0 for every other orientation.
int ClockwiseTurn(int orientation);

// A transformation matrix [A B C D E F] in PDF's sense: x' = A x + C y + E,
// y' = B x + D y + F.
struct TOrientedPlacement {
    float A, B, C, D, E, F;
};

// The matrix that puts an image's unit square (its top row at y = 1, as PDF
// draws images) upright into the box whose lower-left corner is (x, y), of
// width × height units as shown.
TOrientedPlacement OrientedPlacement(int orientation, float x, float y, float width, float height);
