#pragma once
// The conversion job: one PDF from an ordered list of JPEG files, one page per
// file, each page as large as its picture fitted into A4. The window's create
// button and the batch command run the same job.

#include "platform/Component.h"
#include "platform/Exception.h"
#include "platform/Picture.h"

#include <string>
#include <vector>

class TPReport;
class TWinControl;

struct TPageSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const TPageSize&) const = default;
};

// The page size of a picture of width × height pixels, one pixel a PDF unit:
// scaled down, never up, so that its millimetres (truncated) fit 210 × 297,
// in extended precision as the job has always computed it.
TPageSize FitToA4(int width, int height);

// A file that could not be read, with the reason.
struct TLeftOutFile {
    std::string Path;
    std::string Reason;
};

// No file of the list could be read, so no PDF was written.
class ENoReadableFile : public Exception {
public:
    explicit ENoReadableFile(std::vector<TLeftOutFile> files);
    const std::vector<TLeftOutFile>& Files() const { return LeftOut; }

private:
    std::vector<TLeftOutFile> LeftOut;
};

// Owns the report component, the hidden container of the pages and, while a
// job runs, the pages it builds (found again by name: "PDF_P0", "PDF_L0",
// "PDF_J0", ...).
class TConversionJob : public TComponent {
public:
    TConversionJob();
    ~TConversionJob() override;

    TPReport* PReport1;
    TWinControl* ScrollBox1;
    TPicture ImageScan;

    // Writes the PDF of `paths`, in order, to `path`, replacing the file whole.
    // Files that cannot be read are left out and returned with their reasons;
    // when none can be read nothing is written (ENoReadableFile). After any
    // error nothing built is left behind and the output file is as it was.
    std::vector<TLeftOutFile> CreatePdf(const std::vector<std::string>& paths,
                                        const std::string& path);
    // Builds a page, a layout panel and a JPEG item for each readable file,
    // numbered 0, 1, ... in list order; returns how many were built.
    int BuildPages(const std::vector<std::string>& paths, std::vector<TLeftOutFile>& leftOut);
    // Frees the items, then the panels, then the pages.
    void FreePages();

private:
    void BuildPage(int n, const TPageSize& size);
    void FreeNumbered(const std::string& prefix);
};
