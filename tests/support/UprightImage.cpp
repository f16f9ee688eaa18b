#include "support/UprightImage.h"

#include <cstring>
#include <utility>

namespace testsupport {

namespace {

// The shown position of stored pixel (column, row) of a w × h picture.
std::pair<int, int> ShownAt(int orientation, int column, int row, int w, int h) {
    switch (orientation) {
    case 2:
        return {w - 1 - column, row}; // first column on the right
    case 3:
        return {w - 1 - column, h - 1 - row}; // first row at the bottom, column on the right
    case 4:
        return {column, h - 1 - row}; // first row at the bottom
    case 5:
        return {row, column}; // first row on the left, column at the top
    case 6:
        return {h - 1 - row, column}; // first row on the right, column at the top
    case 7:
        return {h - 1 - row, w - 1 - column}; // first row on the right, column at the bottom
    case 8:
        return {row, w - 1 - column}; // first row on the left, column at the bottom
    default:
        return {column, row};
    }
}

} // namespace

RgbImage TurnUpright(const RgbImage& stored, int orientation) {
    const bool swap = orientation >= 5 && orientation <= 8;
    RgbImage shown;
    shown.Width = swap ? stored.Height : stored.Width;
    shown.Height = swap ? stored.Width : stored.Height;
    shown.Pixels.resize(stored.Pixels.size());
    for (int row = 0; row < stored.Height; ++row) {
        for (int column = 0; column < stored.Width; ++column) {
            const auto [x, y] = ShownAt(orientation, column, row, stored.Width, stored.Height);
            std::memcpy(&shown.Pixels[(std::size_t(y) * shown.Width + x) * 3],
                        stored.At(column, row), 3);
        }
    }
    return shown;
}

} // namespace testsupport
