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
// in extended precision as the job has always computed it. A side of a
// picture is never fitted to less than one unit.
TPageSize FitToA4(int width, int height);

// How a page shows a photo upright, for a picture of width × height pixels
// stored with an Exif orientation (platform/Orientation.h). The A4 rule fits
// the picture as it is shown, so a portrait phone photo gets a portrait page.
// A pure turn (3, 6, 8) turns the page through its Rotate entry and lays the
// page out in the stored picture's shape; a mirrored orientation (2, 4, 5, 7)
// is drawn through the image's matrix on a page of the shown shape.
struct TPagePlan {
    TPageSize Size;      // of page, panel and item, as laid out before any turn
    int Rotate = 0;      // the page's clockwise turn in degrees
    int Orientation = 1; // how the item draws its picture
    bool operator==(const TPagePlan&) const = default;
};
TPagePlan PlanPage(int width, int height, int orientation);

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

// The job was stopped through its progress; nothing was written and the file
// of that name is as it was.
class EJobCancelled : public Exception {
public:
    EJobCancelled() : Exception("The job was cancelled; no PDF was written") {}
};

enum class TJobStage {
    jsReading, // files read of all files
    jsWriting, // pages written of all pages
};

// What the job tells while it runs, between files and while the PDF is being
// written. Returning false stops the job (EJobCancelled).
class TJobProgress {
public:
    virtual ~TJobProgress() = default;
    virtual bool Progress(TJobStage stage, int done, int total) = 0;

protected:
    TJobProgress() = default;
    TJobProgress(const TJobProgress&) = default;
    TJobProgress& operator=(const TJobProgress&) = default;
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
    // Photos are turned upright by their Exif orientation; false keeps every
    // picture as stored.
    bool AutoRotate = true;
    // The files of the last job that were put in although their data end
    // early (a download cut short): viewers show only the part that arrived.
    std::vector<std::string> IncompleteFiles;

    // Writes the PDF of `paths`, in order, to `path`, replacing the file whole.
    // Files that cannot be read are left out and returned with their reasons;
    // when none can be read nothing is written (ENoReadableFile). An output
    // file that is one of the pictures is refused (EFCreateError) before
    // anything is read or written. After any error nothing built is left
    // behind and the output file is as it was.
    // `progress`, when given, hears of every file read and every page written,
    // and may stop the job (EJobCancelled).
    std::vector<TLeftOutFile> CreatePdf(const std::vector<std::string>& paths,
                                        const std::string& path, TJobProgress* progress = nullptr);
    // Builds a page, a layout panel and a JPEG item for each readable file,
    // numbered 0, 1, ... in list order; returns how many were built.
    int BuildPages(const std::vector<std::string>& paths, std::vector<TLeftOutFile>& leftOut,
                   TJobProgress* progress = nullptr);
    // Frees the items, then the panels, then the pages.
    void FreePages();

private:
    void BuildPage(int n, const TPagePlan& plan);
    void PrintPages(int pages, TJobProgress* progress);
    void FreeNumbered(const std::string& prefix);
};
