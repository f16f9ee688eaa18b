// Times showing a photo in the preview (load the file, decode it to fit the
// preview's box) against decoding the same photo at full size, alternating the
// two, and prints the medians of wall-clock and processor time and their ratio.
// Processor time is the figure to trust on a machine that other work shares.
//
//   preview PHOTO.jpg [RUNS] [BOX]      (default 9 runs, a box of 200 pixels)

#include "platform/Bitmap.h"
#include "platform/Jpeg.h"
#include "platform/Picture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

struct TTimes {
    double Wall = 0; // seconds
    double Cpu = 0;
};

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

TTimes Time(const std::function<void()>& work)
{
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    work();
    TTimes times;
    times.Cpu = CpuSeconds() - cpuStart;
    times.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return times;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: preview PHOTO.jpg [RUNS] [BOX]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const int box = argc > 3 ? std::max(1, std::atoi(argv[3])) : 200;
    try {
        int previewWidth = 0, previewHeight = 0, fullWidth = 0, fullHeight = 0;
        std::vector<double> previewWall, previewCpu, fullWall, fullCpu;
        for (int run = 0; run < runs; ++run) {
            // As the window shows an entry: the file is loaded afresh each time.
            const TTimes preview = Time([&] {
                TPicture picture;
                picture.LoadFromFile(path);
                const auto bitmap = static_cast<const TJPEGImage*>(picture.Graphic())->Decode(box, box);
                previewWidth = bitmap->Width();
                previewHeight = bitmap->Height();
            });
            const TTimes full = Time([&] {
                TPicture picture;
                picture.LoadFromFile(path);
                const auto bitmap = static_cast<const TJPEGImage*>(picture.Graphic())->Decode();
                fullWidth = bitmap->Width();
                fullHeight = bitmap->Height();
            });
            previewWall.push_back(preview.Wall);
            previewCpu.push_back(preview.Cpu);
            fullWall.push_back(full.Wall);
            fullCpu.push_back(full.Cpu);
        }
        std::printf("%-8s %11s %10s %10s\n", "decode", "size", "wall_ms", "cpu_ms");
        std::printf("%-8s %5dx%-5d %10.1f %10.1f\n", "preview", previewWidth, previewHeight,
                    Median(previewWall) * 1e3, Median(previewCpu) * 1e3);
        std::printf("%-8s %5dx%-5d %10.1f %10.1f\n", "full", fullWidth, fullHeight,
                    Median(fullWall) * 1e3, Median(fullCpu) * 1e3);
        std::printf("preview / full: wall %.3f, cpu %.3f (%d runs, box %d)\n",
                    Median(previewWall) / Median(fullWall), Median(previewCpu) / Median(fullCpu),
                    runs, box);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "preview: %s\n", e.what());
        return 1;
    }
    return 0;
}
