#include "app/ConversionJob.h"

#include "platform/Controls.h"
#include "report/PRJpegImage.h"
#include "report/PReport.h"

#include <algorithm>
#include <cmath>

namespace {

const std::string kPagePrefix = "PDF_P";
const std::string kPanelPrefix = "PDF_L";
const std::string kItemPrefix = "PDF_J";

constexpr long double kPointsPerInch = 72;
constexpr long double kMillimetresPerInch = 25.4L;
constexpr long double kA4WidthMm = 210;
constexpr long double kA4HeightMm = 297;

// The scale that brings `mm` millimetres down to `limit`, stored as a double.
double ScaleFor(long double mm, long double limit) {
    return mm > limit ? static_cast<double>(limit / mm) : 1.0;
}

template <class T> void Place(T& control, const std::string& prefix, int n, TWinControl* parent) {
    control.SetParent(parent);
    control.SetName(prefix + std::to_string(n));
    control.SetTag(n);
}

void SizeControl(TControl& control, const TPageSize& size) {
    control.SetHeight(size.Height);
    control.SetWidth(size.Width);
}

} // namespace

TPageSize FitToA4(int width, int height) {
    const long double w = width;
    const long double h = height;
    const long double mmH = std::trunc(h / kPointsPerInch * kMillimetresPerInch);
    const long double mmW = std::trunc(w / kPointsPerInch * kMillimetresPerInch);
    const double scale = std::min(ScaleFor(mmH, kA4HeightMm), ScaleFor(mmW, kA4WidthMm));
    const long double extendedScale = scale;
    return {static_cast<int>(std::trunc(w * extendedScale)),
            static_cast<int>(std::trunc(h * extendedScale))};
}

ENoReadableFile::ENoReadableFile(std::vector<TLeftOutFile> files)
    : Exception("No PDF written: none of the files could be read"), LeftOut(std::move(files)) {}

TConversionJob::TConversionJob() {
    PReport1 = CreateComponent<TPReport>();
    PReport1->SetName("PReport1");
    PReport1->SetFileName("default.pdf");
    PReport1->SetUseOutlines(false);
    PReport1->SetViewerPreference({});
    ScrollBox1 = CreateComponent<TWinControl>();
    ScrollBox1->SetName("ScrollBox1");
    ScrollBox1->SetVisible(false);
}

TConversionJob::~TConversionJob() = default;

std::vector<TLeftOutFile> TConversionJob::CreatePdf(const std::vector<std::string>& paths,
                                                    const std::string& path) {
    std::vector<TLeftOutFile> leftOut;
    if (paths.empty()) return leftOut;
    PReport1->SetFileName(path);
    try {
        const int pages = BuildPages(paths, leftOut);
        if (pages == 0) throw ENoReadableFile(leftOut);
        PReport1->BeginDocument();
        for (int n = 0; n < pages; ++n) {
            auto* page = dynamic_cast<TPRPage*>(FindComponent(kPagePrefix + std::to_string(n)));
            if (!page) break;
            PReport1->PrintPage(*page);
        }
        PReport1->EndDocument();
    } catch (...) {
        // The next job starts clean: no open document, no pages under its names.
        PReport1->AbortDocument();
        FreePages();
        throw;
    }
    FreePages();
    return leftOut;
}

int TConversionJob::BuildPages(const std::vector<std::string>& paths,
                               std::vector<TLeftOutFile>& leftOut) {
    int built = 0;
    for (const std::string& path : paths) {
        try {
            ImageScan.LoadFromFile(path);
        } catch (const EFOpenError& error) {
            leftOut.push_back({path, error.what()});
            continue;
        } catch (const EReadError& error) {
            leftOut.push_back({path, error.what()});
            continue;
        } catch (const EInvalidGraphic& error) {
            leftOut.push_back({path, error.what()});
            continue;
        }
        BuildPage(built++, FitToA4(ImageScan.Width(), ImageScan.Height()));
    }
    ImageScan.Clear();
    return built;
}

void TConversionJob::BuildPage(int n, const TPageSize& size) {
    auto* page = CreateComponent<TPRPage>();
    Place(*page, kPagePrefix, n, ScrollBox1);
    auto* panel = CreateComponent<TPRLayoutPanel>();
    Place(*panel, kPanelPrefix, n, page);
    auto* item = CreateComponent<TPRJpegImage>();
    Place(*item, kItemPrefix, n, panel);
    // A copy shares the bytes as read, so the file goes into the PDF unchanged.
    item->Picture() = ImageScan;
    panel->SetBounds(0, 0, panel->Width(), panel->Height());
    item->SetBounds(0, 0, item->Width(), item->Height());
    SizeControl(*page, size);
    SizeControl(*panel, size);
    SizeControl(*item, size);
}

void TConversionJob::FreeNumbered(const std::string& prefix) {
    for (int n = 0;; ++n) {
        TComponent* component = FindComponent(prefix + std::to_string(n));
        if (!component) return;
        FreeComponent(component);
    }
}

void TConversionJob::FreePages() {
    FreeNumbered(kItemPrefix);
    FreeNumbered(kPanelPrefix);
    FreeNumbered(kPagePrefix);
}
