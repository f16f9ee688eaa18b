#include "platform/Orientation.h"

int UprightOrientation(int tag) {
    return tag >= 1 && tag <= 8 ? tag : 1;
}

bool SwapsSides(int orientation) {
    return UprightOrientation(orientation) >= 5;
}

bool IsMirrored(int orientation) {
    const int o = UprightOrientation(orientation);
    return o == 2 || o == 4 || o == 5 || o == 7;
}

int ClockwiseTurn(int orientation) {
    switch (UprightOrientation(orientation)) {
    case 3:
        return 180;
    case 6:
        return 90;
    case 8:
        return 270;
    default:
        return 0;
    }
}

TOrientedPlacement OrientedPlacement(int orientation, float x, float y, float w, float h) {
    // Each case sends the unit square's corners to the box corners where the
    // tag shows the stored picture's corners; a negative factor flips an axis and
    // the offset brings the flipped square back into the box.
    switch (UprightOrientation(orientation)) {
    case 2:
        return {-w, 0, 0, h, x + w, y};
    case 3:
        return {-w, 0, 0, -h, x + w, y + h};
    case 4:
        return {w, 0, 0, -h, x, y + h};
    case 5:
        return {0, -h, -w, 0, x + w, y + h};
    case 6:
        return {0, -h, w, 0, x, y + h};
    case 7:
        return {0, h, w, 0, x, y};
    case 8:
        return {0, h, -w, 0, x + w, y};
    default:
        return {w, 0, 0, h, x, y};
    }
}
