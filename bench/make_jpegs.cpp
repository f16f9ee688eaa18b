// Writes deterministic JPEG test sets with content that compresses like the real
// thing: paper-white pages with lines of "text" and scanner noise, or photos
// made of gradients, soft shapes and sensor noise.
//
//   make_jpegs KIND COUNT WIDTH HEIGHT OUTDIR [SEED]
//   KIND: scan | photo

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace {

// Linear congruential generator on a 64-bit state. The same starting state always gives the same
// sequence, which is what makes each output file repeatable from its seed.
struct Rng {
    std::uint64_t state;
    std::uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Only the top 31 bits are returned, because the low bits of a power-of-two generator like
        // this one repeat with short periods.
        return static_cast<std::uint32_t>(state >> 33);
    }
    // Gives 0..n-1 by taking the remainder, so n must be positive.
    int range(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

std::uint8_t clamp(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Fills one RGB row of a scanned page. Rows are drawn top to bottom and share one generator, so
// the noise in each row depends on the rows drawn before it.
void DrawScanRow(std::vector<std::uint8_t>& row, int y, int width, int height, Rng& rng,
                 std::uint32_t pageSeed)
{
    const int margin = width / 10;
    const int lineHeight = 42;
    const int line = (y - margin) / lineHeight;
    const int inLine = (y - margin) % lineHeight;
    const bool textBand = y > margin && y < height - margin && inLine > 8 && inLine < 30;
    for (int x = 0; x < width; ++x) {
        // Paper brightness falls in 241..249 before any strokes are added, which gives the scanner
        // noise.
        int v = 245 + rng.range(9) - 4;
        if (textBand && x > margin && x < width - margin) {
            // Words: runs of glyph-like strokes separated by spaces, varying per line.
            const std::uint32_t h = (static_cast<std::uint32_t>(line) * 2654435761U) ^ pageSeed;
            // Words are 40..159 pixels long, and each is followed by 18 pixels of space.
            const int wordLen = 40 + static_cast<int>((h >> 3) % 120);
            const int pos = (x - margin + static_cast<int>(h % 97)) % (wordLen + 18);
            // Inside a word, 4 of every 11 values of the diagonal pattern become dark strokes.
            if (pos < wordLen && ((x * 7 + inLine * 3 + static_cast<int>(h)) % 11) < 4) v = 30;
        }
        // Blue is lowered most and red least, so the paper is slightly tinted rather than neutral
        // grey.
        row[static_cast<std::size_t>(x) * 3 + 0] = clamp(v);
        row[static_cast<std::size_t>(x) * 3 + 1] = clamp(v - 2);
        row[static_cast<std::size_t>(x) * 3 + 2] = clamp(v - 6);
    }
}

void DrawPhotoRow(std::vector<std::uint8_t>& row, int y, int width, int height, Rng& rng,
                  std::uint32_t seed)
{
    // The centre of the bright area moves with the seed, from 0.30 to 0.69 of the width.
    const double cx = width * (0.3 + (seed % 40) / 100.0);
    const double cy = height * 0.5;
    for (int x = 0; x < width; ++x) {
        // Distance from that centre, measured in image widths. As it grows, red falls and green
        // rises.
        const double d = std::hypot(x - cx, y - cy) / width;
        const double wave = std::sin(x * 0.01 + seed) * 30 + std::cos(y * 0.013) * 25;
        // The same noise value is added to all three channels of a pixel.
        const int noise = rng.range(25) - 12;
        row[static_cast<std::size_t>(x) * 3 + 0] = clamp(static_cast<int>(120 + 100 * (1 - d) + wave) + noise);
        row[static_cast<std::size_t>(x) * 3 + 1] = clamp(static_cast<int>(90 + 60 * d + y * 80.0 / height) + noise);
        row[static_cast<std::size_t>(x) * 3 + 2] = clamp(static_cast<int>(60 + x * 120.0 / width - wave) + noise);
    }
}

bool WriteJpeg(const std::string& path, const std::string& kind, int width, int height,
               std::uint32_t seed)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Scans are compressed at quality 85 and photos at 92.
    jpeg_set_quality(&cinfo, kind == "scan" ? 85 : 92, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Each seed starts the generator differently. main passes seed plus the file index, so every
    // file differs, yet a rerun with the same seed reproduces them.
    Rng rng{seed * 7919ULL + 1};
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        if (kind == "scan")
            DrawScanRow(row, y, width, height, rng, seed);
        else
            DrawPhotoRow(row, y, width, height, rng, seed);
        // One row buffer is reused: each row is handed to the compressor before the next row is
        // drawn.
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: make_jpegs scan|photo COUNT WIDTH HEIGHT OUTDIR [SEED]\n");
        return 2;
    }
    const std::string kind = argv[1];
    const int count = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    const std::string dir = argv[5];
    // The seed defaults to 1 when it is not given.
    const std::uint32_t seed = argc > 6 ? static_cast<std::uint32_t>(std::atoi(argv[6])) : 1;
    for (int i = 0; i < count; ++i) {
        char name[64];
        // Example: kind scan with i = 7 gives "/scan0007.jpg", which is appended to the output
        // directory.
        std::snprintf(name, sizeof name, "/%s%04d.jpg", kind.c_str(), i);
        // The first file that fails stops the whole run, and perror names its path.
        if (!WriteJpeg(dir + name, kind, width, height, seed + static_cast<std::uint32_t>(i))) {
            std::perror((dir + name).c_str());
            return 1;
        }
    }
    return 0;
}
