#include "app/ConversionJob.h"

#include "platform/Controls.h"
#include "platform/Jpeg.h"
#include "platform/Orientation.h"
#include "report/PRJpegImage.h"
#include "report/PReport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sys/stat.h>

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

// A side that scaling would shrink to nothing, as the short side of a very long
// thin picture, keeps one unit: a page of no width or height shows nothing
// and is refused by viewers.
int FittedSide(int pixels, long double scale) {
    const int fitted = static_cast<int>(std::trunc(pixels * scale));
    return pixels > 0 ? std::max(fitted, 1) : fitted;
}

// The output file must not be one of the pictures: replacing it would destroy
// a photo before it is read. Files are compared by identity, so another name
// for the same file (a link, "./a.jpg") is caught too.
void RefuseOutputAmongInputs(const std::vector<std::string>& paths, const std::string& output) {
    struct stat target;
    if (::stat(output.c_str(), &target) != 0) return; // a new file cannot be a picture
    for (const std::string& path : paths) {
        struct stat input;
        if (::stat(path.c_str(), &input) == 0 && input.st_dev == target.st_dev &&
            input.st_ino == target.st_ino)
            throw EFCreateError("Cannot create file \"" + output +
                                "\": it would overwrite the picture \"" + path + "\"");
    }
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
    return {FittedSide(width, extendedScale), FittedSide(height, extendedScale)};
}

TPagePlan PlanPage(int width, int height, int orientation) {
    orientation = UprightOrientation(orientation);
    const bool swaps = SwapsSides(orientation);
    const TPageSize shown = swaps ? FitToA4(height, width) : FitToA4(width, height);
    TPagePlan plan;
    plan.Rotate = ClockwiseTurn(orientation);
    if (plan.Rotate == 0) {
        plan.Size = shown;
        plan.Orientation = orientation;
    } else {
        // The turned page is laid out as the picture is stored.
        plan.Size = swaps ? TPageSize{shown.Height, shown.Width} : shown;
    }
    return plan;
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
                                                    const std::string& path,
                                                    TJobProgress* progress) {
    std::vector<TLeftOutFile> leftOut;
    IncompleteFiles.clear();
    if (paths.empty()) return leftOut;
    RefuseOutputAmongInputs(paths, path);
    PReport1->SetFileName(path);
    try {
        const int pages = BuildPages(paths, leftOut, progress);
        if (pages == 0) throw ENoReadableFile(leftOut);
        PrintPages(pages, progress);
    } catch (...) {
        // The next job starts clean: no open document, no pages under its names.
        PReport1->OnWriteProgress = nullptr;
        PReport1->AbortDocument();
        FreePages();
        throw;
    }
    PReport1->OnWriteProgress = nullptr;
    FreePages();
    return leftOut;
}

void TConversionJob::PrintPages(int pages, TJobProgress* progress) {
    // Nearly all of the file is the pictures' bytes, written page after page:
    // a page counts as written once the bytes up to its picture's end are.
    std::vector<std::int64_t> pageEnds;
    std::int64_t end = 0;
    PReport1->BeginDocument();
    for (int n = 0; n < pages; ++n) {
        auto* page = dynamic_cast<TPRPage*>(FindComponent(kPagePrefix + std::to_string(n)));
        if (!page) break;
        PReport1->PrintPage(*page);
        if (const auto* item =
                dynamic_cast<TPRJpegImage*>(FindComponent(kItemPrefix + std::to_string(n))))
            if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(item->Picture().Graphic()))
                end += jpeg->DataSize();
        pageEnds.push_back(end);
    }
    const int total = static_cast<int>(pageEnds.size());
    const auto tell = [progress, total](int done) {
        if (!progress->Progress(TJobStage::jsWriting, done, total)) throw EJobCancelled();
    };
    if (progress) {
        tell(0);
        auto written = std::make_shared<int>(0);
        PReport1->OnWriteProgress = [pageEnds, written, tell](TPReport&, std::int64_t position) {
            int done = *written;
            while (done < static_cast<int>(pageEnds.size()) && position >= pageEnds[done])
                ++done;
            // The last page counts once the whole file is written.
            done = std::min(done, static_cast<int>(pageEnds.size()) - 1);
            if (done == *written) return;
            *written = done;
            tell(done);
        };
    }
    PReport1->EndDocument();
    if (progress) progress->Progress(TJobStage::jsWriting, total, total);
}

int TConversionJob::BuildPages(const std::vector<std::string>& paths,
                               std::vector<TLeftOutFile>& leftOut, TJobProgress* progress) {
    int built = 0;
    const int total = static_cast<int>(paths.size());
    int read = 0;
    for (const std::string& path : paths) {
        if (progress && !progress->Progress(TJobStage::jsReading, read, total))
            throw EJobCancelled();
        ++read;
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
        const auto* jpeg = dynamic_cast<const TJPEGImage*>(ImageScan.Graphic());
        if (jpeg && jpeg->Incomplete()) IncompleteFiles.push_back(path);
        const int orientation = AutoRotate && jpeg ? jpeg->FrameInfo().Orientation : 1;
        BuildPage(built++, PlanPage(ImageScan.Width(), ImageScan.Height(), orientation));
    }
    ImageScan.Clear();
    if (progress && !progress->Progress(TJobStage::jsReading, total, total)) throw EJobCancelled();
    return built;
}

void TConversionJob::BuildPage(int n, const TPagePlan& plan) {
    auto* page = CreateComponent<TPRPage>();
    Place(*page, kPagePrefix, n, ScrollBox1);
    auto* panel = CreateComponent<TPRLayoutPanel>();
    Place(*panel, kPanelPrefix, n, page);
    auto* item = CreateComponent<TPRJpegImage>();
    Place(*item, kItemPrefix, n, panel);
    // A copy shares the bytes as read, so the file goes into the PDF unchanged.
    item->Picture() = ImageScan;
    item->SetOrientation(plan.Orientation);
    page->SetRotate(plan.Rotate);
    panel->SetBounds(0, 0, panel->Width(), panel->Height());
    item->SetBounds(0, 0, item->Width(), item->Height());
    SizeControl(*page, plan.Size);
    SizeControl(*panel, plan.Size);
    SizeControl(*item, plan.Size);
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
