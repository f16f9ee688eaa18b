#include "platform/Orientation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>

namespace {

// The corners of the box shown, by name; the box is 30 × 20 at (100, 200).
constexpr float kX = 100, kY = 200, kW = 30, kH = 20;

std::string CornerAt(float x, float y) {
    const auto near = [](float a, float b) { return std::fabs(a - b) < 1e-4f; };
    const std::string vertical = near(y, kY + kH) ? "top" : near(y, kY) ? "bottom" : "?";
    const std::string horizontal = near(x, kX) ? "left" : near(x, kX + kW) ? "right" : "?";
    return vertical + "-" + horizontal;
}

// Where the matrix puts a point of the image's unit square.
std::string Maps(const TOrientedPlacement& m, float u, float v) {
    return CornerAt(m.A * u + m.C * v + m.E, m.B * u + m.D * v + m.F);
}

struct OrientationCase {
    int Tag;
    int Orientation;
    bool Swaps;
    bool Mirrored;
    int Turn;
    const char* StoredTopLeft;  // where the stored picture's top-left corner is shown
    const char* StoredTopRight; // and its top-right corner
};

// The tag's definition: 5 puts the stored top row down the left side, 6 down the
// right side (first column at the top), 7 up the right side, 8 up the left side.
const OrientationCase kCases[] = {
    {1, 1, false, false, 0, "top-left", "top-right"},
    {2, 2, false, true, 0, "top-right", "top-left"},
    {3, 3, false, false, 180, "bottom-right", "bottom-left"},
    {4, 4, false, true, 0, "bottom-left", "bottom-right"},
    {5, 5, true, true, 0, "top-left", "bottom-left"},
    {6, 6, true, false, 90, "top-right", "bottom-right"},
    {7, 7, true, true, 0, "bottom-right", "top-right"},
    {8, 8, true, false, 270, "bottom-left", "top-left"},
    {0, 1, false, false, 0, "top-left", "top-right"},
    {9, 1, false, false, 0, "top-left", "top-right"},
    {-3, 1, false, false, 0, "top-left", "top-right"},
    {65535, 1, false, false, 0, "top-left", "top-right"},
};

class Orientation : public testing::TestWithParam<OrientationCase> {};

TEST_P(Orientation, PlacesTheStoredCornersWhereTheTagSays) {
    const OrientationCase& c = GetParam();
    EXPECT_EQ(UprightOrientation(c.Tag), c.Orientation);
    EXPECT_EQ(SwapsSides(c.Tag), c.Swaps);
    EXPECT_EQ(IsMirrored(c.Tag), c.Mirrored);
    EXPECT_EQ(ClockwiseTurn(c.Tag), c.Turn);
    const TOrientedPlacement m = OrientedPlacement(c.Tag, kX, kY, kW, kH);
    EXPECT_EQ(Maps(m, 0, 1), c.StoredTopLeft);
    EXPECT_EQ(Maps(m, 1, 1), c.StoredTopRight);
    // The whole box is covered: the four corners land on four different corners.
    const std::set<std::string> corners{Maps(m, 0, 0), Maps(m, 1, 0), Maps(m, 0, 1), Maps(m, 1, 1)};
    EXPECT_EQ(corners,
              (std::set<std::string>{"bottom-left", "bottom-right", "top-left", "top-right"}));
}

INSTANTIATE_TEST_SUITE_P(Tags, Orientation, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OrientationCase>& info) {
                             const int tag = info.param.Tag;
                             return tag < 0 ? "minus" + std::to_string(-tag)
                                            : "tag" + std::to_string(tag);
                         });

TEST(OrientationPlacement, UprightIsThePlainScaling) {
    const TOrientedPlacement m = OrientedPlacement(1, 10, 20, 100, 50);
    EXPECT_EQ((std::array<float, 6>{m.A, m.B, m.C, m.D, m.E, m.F}),
              (std::array<float, 6>{100, 0, 0, 50, 10, 20}));
}

} // namespace
