// Writes the sample photos of the README: small landscapes, each with its
// number in large block digits, so that the order of the pages shows.
//
//   make_samples OUTDIR

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace {

// One sample picture: its file name, its size in pixels, the digit (1 to 3) drawn on it, and the
// base RGB colours of sky and land.
struct TSample {
    const char* Name;
    int Width;
    int Height;
    int Digit;
    std::uint8_t Sky[3];
    std::uint8_t Land[3];
};

// Digits 1 to 3 on a 5 × 7 grid, one row a string.
const char* const kDigits[3][7] = {
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {"####.", "....#", "....#", ".###.", "....#", "....#", "####."},
};

std::uint8_t Mix(std::uint8_t a, std::uint8_t b, double t)
{
    // (b - a) is computed as int, so a negative difference works; for example, Mix(200, 255, 0.3)
    // gives 200 + 16.5, which lround rounds to 217.
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

bool InDigit(const TSample& sample, int x, int y)
{
    // For 640 × 480, each cell is 30 pixels, so the 5 × 7 digit is 150 × 210 pixels and starts at
    // (53, 48).
    const int cell = sample.Height / 16;
    const int left = sample.Width / 12;
    const int top = sample.Height / 10;
    const int col = (x - left) / cell;
    const int row = (y - top) / cell;
    // x and y are checked against left and top here because integer division truncates toward
    // zero, so a pixel just left of the digit would still give col 0.
    if (x < left || y < top || col >= 5 || row >= 7) return false;
    return kDigits[sample.Digit - 1][row][col] == '#';
}

void Pixel(const TSample& s, int x, int y, std::uint8_t* rgb)
{
    // The horizon waves by ±8% around 62% of the height, over 1.5 sine periods across the width.
    const double horizon = s.Height * (0.62 + 0.08 * std::sin(x * 6.283 / s.Width * 1.5));
    const double sunX = s.Width * 0.72;
    const double sunY = s.Height * 0.28;
    const double sunR = s.Height * 0.11;
    // The digit is drawn over the sun, and the sun over the sky and land.
    if (InDigit(s, x, y)) {
        rgb[0] = rgb[1] = rgb[2] = 250;
    } else if (std::hypot(x - sunX, y - sunY) < sunR) {
        rgb[0] = 255, rgb[1] = 214, rgb[2] = 92;
    } else if (y < horizon) {
        const double t = y / horizon;
        for (int c = 0; c < 3; ++c) rgb[c] = Mix(s.Sky[c], 255, t * 0.6);
    } else {
        const double t = (y - horizon) / (s.Height - horizon);
        for (int c = 0; c < 3; ++c) rgb[c] = Mix(s.Land[c], 20, t * 0.7);
    }
}

bool Write(const TSample& sample, const std::string& folder)
{
    const std::string path = folder + "/" + sample.Name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    // With jpeg_std_error's default handler, a fatal libjpeg error exits the process instead of
    // returning false.
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    jpeg_stdio_dest(&compressor, file);
    compressor.image_width = static_cast<JDIMENSION>(sample.Width);
    compressor.image_height = static_cast<JDIMENSION>(sample.Height);
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must come after that field is set.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 80, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(sample.Width) * 3);
    for (int y = 0; y < sample.Height; ++y) {
        for (int x = 0; x < sample.Width; ++x) Pixel(sample, x, y, &row[std::size_t(x) * 3]);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&compressor, rows, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    // The fclose result is returned so that a failed final flush counts as a failure; a partial
    // file stays on disk.
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A usage error exits with 2, and a failed write exits with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples OUTDIR\n");
        return 2;
    }
    const TSample samples[] = {
        {"sample-1.jpg", 640, 480, 1, {70, 130, 200}, {60, 140, 70}},
        {"sample-2.jpg", 480, 640, 2, {230, 120, 80}, {120, 100, 60}},
        {"sample-3.jpg", 894, 600, 3, {40, 60, 120}, {30, 90, 100}},
    };
    for (const auto& sample : samples)
        if (!Write(sample, argv[1])) return 1;
    return 0;
}
