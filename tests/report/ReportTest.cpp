// The report component: its guarded settings, the document it opens, prints
// into and writes, and what happens to the file when writing fails.

#include "report/PReport.h"

#include "ReportTestSupport.h"
#include "platform/Exception.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using reporttest::Describe;
using reporttest::TLog;
using reporttest::TRecordingItem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// A page of the given size holding a layout panel holding a recording item.
TPRPage* MakePage(TComponent& owner, TLog& log, int width, int height) {
    // The panel sits at 10,20 and the item keeps its own default position. A printed page
    // therefore logs the item at 10,20,110,50.
    auto* page = owner.CreateComponent<TPRPage>();
    page->SetBounds(0, 0, width, height);
    auto* panel = owner.CreateComponent<TPRLayoutPanel>();
    panel->SetParent(page);
    panel->SetBounds(10, 20, 100, 100);
    auto* item = owner.CreateComponent<TRecordingItem>(log);
    item->SetName("I");
    item->SetParent(panel);
    return page;
}

// Names are sorted because directory iteration order is unspecified, which keeps comparisons with
// expected lists stable.
std::vector<std::string> FolderContent(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Message is the exact text the setter throws while a document is open. Unchanged reports whether
// the value still equals its default. The same check therefore confirms both that a refused call
// kept the value and that a later accepted call changed it.
struct TGuardedSetter {
    std::string Message;
    std::function<void(TPReport&)> Set;
    std::function<bool(const TPReport&)> Unchanged;
};

const TGuardedSetter kGuardedSetters[] = {
    {"SetAuthor --invalid operation.", [](TPReport& r) { r.SetAuthor("a"); },
     [](const TPReport& r) { return r.Author().empty(); }},
    {"SetCreationDate --invalid operation.", [](TPReport& r) { r.SetCreationDate(1.5); },
     [](const TPReport& r) { return r.CreationDate() != 1.5; }},
    {"SetCreator --invalid operation.", [](TPReport& r) { r.SetCreator("c"); },
     [](const TPReport& r) { return r.Creator().empty(); }},
    {"SetKeyWords --invalid operation.", [](TPReport& r) { r.SetKeywords("k"); },
     [](const TPReport& r) { return r.Keywords().empty(); }},
    {"SetModDate --invalid operation.", [](TPReport& r) { r.SetModDate(2.5); },
     [](const TPReport& r) { return r.ModDate() == 0; }},
    {"SetSubject --invalid operation.", [](TPReport& r) { r.SetSubject("s"); },
     [](const TPReport& r) { return r.Subject().empty(); }},
    {"SetTitle --invalid operation.", [](TPReport& r) { r.SetTitle("t"); },
     [](const TPReport& r) { return r.Title().empty(); }},
    {"SetPageLayout --invalid operation.", [](TPReport& r) { r.SetPageLayout(plOneColumn); },
     [](const TPReport& r) { return r.PageLayout() == plSinglePage; }},
    {"SetPageMode --invalid operation.", [](TPReport& r) { r.SetPageMode(pmUseThumbs); },
     [](const TPReport& r) { return r.PageMode() == pmUseNone; }},
    {"SetNonFullScreenPageMode --invalid operation.",
     [](TPReport& r) { r.SetNonFullScreenPageMode(pmUseOutlines); },
     [](const TPReport& r) { return r.NonFullScreenPageMode() == pmUseNone; }},
    {"SetUseOutlines --invalid operation.", [](TPReport& r) { r.SetUseOutlines(true); },
     [](const TPReport& r) { return !r.UseOutlines(); }},
    {"SetViewerPreference --invalid operation.",
     [](TPReport& r) { r.SetViewerPreference({vpFitWindow}); },
     [](const TPReport& r) { return r.ViewerPreference().Empty(); }},
};

} // namespace

// The creation date is read from the clock during construction. The fixed clock is therefore set
// just around the constructor and cleared right after, so no later code sees it.
TEST(Report, InitialSettings) {
    SetFixedClock(TCivilTime{2024, 5, 6, 7, 8, 9});
    TPReport report;
    SetFixedClock(std::nullopt);
    EXPECT_EQ(report.FileName(), "default.pdf");
    EXPECT_EQ(report.CreationDate(), CivilToDateTime({2024, 5, 6, 7, 8, 9}));
    EXPECT_EQ(report.ModDate(), 0);
    EXPECT_EQ(report.PageLayout(), plSinglePage);
    EXPECT_EQ(report.PageMode(), pmUseNone);
    EXPECT_EQ(report.NonFullScreenPageMode(), pmUseNone);
    EXPECT_EQ(report.CompressionMethod(), cmNone);
    EXPECT_FALSE(report.UseOutlines());
    EXPECT_TRUE(report.ViewerPreference().Empty());
    // Before BeginDocument there is neither a document nor a PDF canvas.
    EXPECT_EQ(report.Doc(), nullptr);
    EXPECT_EQ(report.Canvas().PdfCanvas(), nullptr);
}

// Each setter throws EPdfInvalidOperation while a document is open. After AbortDocument the same
// call must take effect, which shows that the refusal came from the open document.
TEST(Report, GuardedSettersRefuseWhileOpenAndKeepTheValue) {
    for (const auto& setter : kGuardedSetters) {
        TPReport report;
        report.BeginDocument();
        try {
            setter.Set(report);
            ADD_FAILURE() << "no error: " << setter.Message;
        } catch (const EPdfInvalidOperation& e) {
            EXPECT_EQ(e.what(), setter.Message);
        }
        EXPECT_TRUE(setter.Unchanged(report)) << setter.Message;
        report.AbortDocument();
        setter.Set(report);
        EXPECT_FALSE(setter.Unchanged(report)) << setter.Message;
    }
}

// File name and compression are not guarded. The name set just before EndDocument is the one
// written, and no file appears under the first name.
TEST(Report, FileNameAndCompressionMayChangeWhileOpenAndTheNewNameIsWritten) {
    TempDir dir;
    TComponent owner;
    TLog log;
    TPReport report;
    report.SetFileName(dir.file("first.pdf"));
    report.BeginDocument();
    report.PrintPage(*MakePage(owner, log, 300, 200));
    report.SetFileName(dir.file("second.pdf"));
    report.SetCompressionMethod(cmNone);
    report.EndDocument();
    EXPECT_EQ(FolderContent(dir.path()), std::vector<std::string>{"second.pdf"});
    // A successful EndDocument closes the document.
    EXPECT_EQ(report.Doc(), nullptr);
}

// Full-screen is not kept as the non-full-screen mode: it reads back as UseNone. With no other
// preference set, the written file contains no ViewerPreferences dictionary.
TEST(Report, NonFullScreenFullScreenReadsBackAsUseNoneAndWritesNoEntry) {
    TempDir dir;
    TComponent owner;
    TLog log;
    TPReport report;
    report.SetNonFullScreenPageMode(pmFullScreen);
    EXPECT_EQ(report.NonFullScreenPageMode(), pmUseNone);
    report.SetFileName(dir.file("out.pdf"));
    report.BeginDocument();
    report.PrintPage(*MakePage(owner, log, 300, 200));
    report.EndDocument();
    const std::string pdf = ReadFile(dir.file("out.pdf"));
    EXPECT_FALSE(Contains(pdf, "NonFullScreenPageMode"));
    EXPECT_FALSE(Contains(pdf, "ViewerPreferences"));
}

TEST(Report, SettingsReachCatalogAndInformationInTheirOrder) {
    TempDir dir;
    TComponent owner;
    TLog log;
    TPReport report;
    report.SetFileName(dir.file("out.pdf"));
    report.SetPageLayout(plTwoColumnLeft);
    report.SetPageMode(pmUseThumbs);
    report.SetNonFullScreenPageMode(pmUseOutlines);
    report.SetViewerPreference({vpHideToolbar, vpCenterWindow});
    report.SetTitle("T");
    report.SetCreationDate(0); // a stored date has no effect: the time of BeginDocument is written
    report.BeginDocument();
    report.PrintPage(*MakePage(owner, log, 300, 200));
    report.EndDocument();
    const std::string pdf = testsupport::MaskDates(ReadFile(dir.file("out.pdf")));
    // The catalog entries appear in a fixed order with CRLF line ends. NonFullScreenPageMode is
    // written inside ViewerPreferences, ahead of the preference flags.
    EXPECT_TRUE(Contains(pdf, "/Type /Catalog\r\n/Pages 3 0 R\r\n/PageMode /UseThumbs\r\n"
                              "/PageLayout /TwoColumnLeft\r\n/ViewerPreferences <<\r\n"
                              "/NonFullScreenPageMode /UseOutlines\r\n/HideToolbar true\r\n"
                              "/CenterWindow true\r\n>>\r\n"))
        << pdf;
    // Information entries follow in the order Author, CreationDate, Creator, Keywords, Subject,
    // Title, ModDate. Empty values are written as empty strings, and dates are compared in their
    // masked form.
    EXPECT_TRUE(Contains(pdf, "/Author ()\r\n/CreationDate (D:00000000000000)\r\n/Creator ()\r\n"
                              "/Keywords ()\r\n/Subject ()\r\n/Title (T)\r\n"
                              "/ModDate (D:00000000000000)\r\n"))
        << pdf;
}

// Each PrintPage sizes the PDF page to the page bounds before OnPrintPage runs. The handler
// therefore sees a four-number MediaBox of 0 0 300 200, and the panel's item prints after the
// event.
TEST(Report, PrintingAPageSizesItFiresTheEventThenPrintsPanels) {
    TComponent owner;
    TLog log;
    TPReport report;
    TPRPage* page = MakePage(owner, log, 300, 200);
    page->OnPrintPage = [&](TComponent& sender, TPRCanvas& canvas) {
        EXPECT_EQ(&sender, page);
        EXPECT_EQ(&canvas, &report.Canvas());
        TPdfArray* box = canvas.PdfCanvas()->GetPage()->LookupArray("MediaBox");
        log.push_back("page " + std::to_string(box->ItemCount()));
        TMemoryStream text;
        box->WriteValue(text);
        log.push_back(text.ToString());
    };
    report.BeginDocument();
    report.PrintPage(*page);
    report.PrintPage(*page);
    EXPECT_EQ(report.PageCount(), 2);
    // The log of one page; the second print must repeat it exactly.
    const TLog once{"page 4", "[0 0 300 200 ]", "item I 10,20,110,50"};
    TLog twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(log, twice);

    report.BeginDocument(); // discards the open document
    EXPECT_EQ(report.PageCount(), 0);
}

// Without an open document, each action throws its own message, from either of two exception
// types. Nothing is printed or written, and AbortDocument does not throw.
TEST(Report, OperationsThatNeedAnOpenDocument) {
    TempDir dir;
    TComponent owner;
    TLog log;
    TPReport report;
    report.SetFileName(dir.file("out.pdf"));
    TPRPage* page = MakePage(owner, log, 300, 200);
    const struct {
        std::function<void()> Action;
        std::string Message;
    } cases[] = {
        {[&] { report.EndDocument(); }, "document is null.."},
        {[&] { report.PrintPage(*page); }, "PrintPage --there is no open document."},
        {[&] { report.CreateDestination(); }, "CreateDestination --invalid operation."},
        {[&] { report.SetOpenAction(nullptr); }, "SetOpenAction --invalid operation."},
    };
    for (const auto& c : cases) {
        try {
            c.Action();
            ADD_FAILURE() << "no error: " << c.Message;
        } catch (const EInvalidOperation& e) {
            EXPECT_EQ(e.what(), c.Message);
        } catch (const EPdfInvalidOperation& e) {
            EXPECT_EQ(e.what(), c.Message);
        }
    }
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(FolderContent(dir.path()).empty());
    EXPECT_NO_THROW(report.AbortDocument());
}

// With no page, EndDocument throws the page lookup error before the target is touched. The old
// file keeps its text, no other file appears, and the document stays open.
TEST(Report, DocumentWithoutPagesIsNotWrittenAndStaysOpen) {
    TempDir dir;
    TPReport report;
    report.SetFileName(dir.file("out.pdf"));
    WriteFile(dir.file("out.pdf"), "old");
    report.BeginDocument();
    try {
        report.EndDocument();
        FAIL() << "no error";
    } catch (const EPdfInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "GetPage --the Page is nil");
    }
    EXPECT_NE(report.Doc(), nullptr);
    EXPECT_EQ(ReadFile(dir.file("out.pdf")), "old");
    EXPECT_EQ(FolderContent(dir.path()), std::vector<std::string>{"out.pdf"});
}

TEST(Report, DestinationsInReportCoordinatesAndTheOpenAction) {
    TempDir dir;
    TComponent owner;
    TLog log;
    TPReport report;
    report.SetFileName(dir.file("out.pdf"));
    report.BeginDocument();
    report.PrintPage(*MakePage(owner, log, 596, 842));
    TPRDestination* destination = report.CreateDestination();
    EXPECT_EQ(destination->Data()->GetElement(TPdfDestination::Top), 852);
    EXPECT_EQ(destination->Zoom(), 1);
    EXPECT_EQ(destination->Data()->Wrapper(), destination);

    // Setters take report coordinates, measured from the top. Top 40 on the 842-high page becomes
    // 842 - 40 = 802, while Left and Right pass through unchanged.
    destination->SetDestinationType(dtFitR);
    destination->SetLeft(10);
    destination->SetTop(40);
    destination->SetRight(300);
    destination->SetBottom(900); // below the page: a negative PDF value is stored as -1
    EXPECT_EQ(destination->Data()->GetElement(TPdfDestination::Left), 10);
    EXPECT_EQ(destination->Data()->GetElement(TPdfDestination::Top), 802);
    EXPECT_EQ(destination->Data()->GetElement(TPdfDestination::Right), 300);
    EXPECT_EQ(destination->Data()->GetElement(TPdfDestination::Bottom), -1);
    // A zoom of 10.5 is refused with EPdfInvalidValue.
    EXPECT_THROW(destination->SetZoom(10.5f), EPdfInvalidValue);

    report.SetOpenAction(destination);
    EXPECT_EQ(report.OpenAction(), destination);
    report.EndDocument();
    // EndDocument clears the open action. The written array shows the stored -1 bottom as null,
    // with the order left, bottom, right, top.
    EXPECT_EQ(report.OpenAction(), nullptr);
    EXPECT_TRUE(
        Contains(ReadFile(dir.file("out.pdf")), "/OpenAction [4 0 R /FitR 10 null 300 802 ]"));
}

// With UseOutlines on, BeginDocument creates the outline root. Each wrapper and its data point to
// each other, and EndDocument drops the root. The file is also checked with qpdf when that tool is
// installed.
TEST(Report, OutlinesThroughTheWrappers) {
    TempDir dir;
    TComponent owner;
    TLog log;
    TPReport report;
    report.SetFileName(dir.file("out.pdf"));
    report.SetUseOutlines(true);
    report.BeginDocument();
    ASSERT_NE(report.OutlineRoot(), nullptr);
    EXPECT_EQ(report.OutlineRoot()->Data()->Wrapper(), report.OutlineRoot());
    report.PrintPage(*MakePage(owner, log, 596, 842));
    TPROutlineEntry* entry = report.OutlineRoot()->AddChild("Chapter", report.CreateDestination());
    EXPECT_EQ(entry->Data()->Wrapper(), entry);
    EXPECT_EQ(entry->Data()->Title(), "Chapter");
    report.EndDocument();
    EXPECT_EQ(report.OutlineRoot(), nullptr);
    const std::string pdf = ReadFile(dir.file("out.pdf"));
    EXPECT_TRUE(Contains(pdf, "/Title (Chapter)")) << pdf;
    if (testsupport::HaveTool("qpdf")) {
        const auto check = testsupport::RunCommand({"qpdf", "--check", dir.file("out.pdf")});
        EXPECT_EQ(check.ExitCode, 0) << check.Output;
    }
}

// One report can produce several documents in turn. Printing the same page into two files must
// give equal content apart from the masked dates.
TEST(Report, PrintedTwiceWritesTwoCompleteFiles) {
    TempDir dir;
    TComponent owner;
    TLog log;
    TPReport report;
    TPRPage* page = MakePage(owner, log, 300, 200);
    for (const char* name : {"one.pdf", "two.pdf"}) {
        report.SetFileName(dir.file(name));
        report.BeginDocument();
        report.PrintPage(*page);
        EXPECT_EQ(report.PageCount(), 1);
        report.EndDocument();
    }
    EXPECT_EQ(testsupport::MaskDates(ReadFile(dir.file("one.pdf"))),
              testsupport::MaskDates(ReadFile(dir.file("two.pdf"))));
}

// ---------------------------------------------------------------- failed writes

namespace {

// A report with one page printed, aimed at `path`.
struct TOpenReport {
    TComponent Owner;
    TLog Log;
    TPReport Report;

    // Leaves the report open with one page printed, so EndDocument has something to write.
    explicit TOpenReport(const std::string& path) {
        Report.SetFileName(path);
        Report.BeginDocument();
        Report.PrintPage(*MakePage(Owner, Log, 300, 200));
    }
};

// Returns the message EndDocument threw, or an empty string when the write succeeded.
std::string EndDocumentError(TPReport& report) {
    try {
        report.EndDocument();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

// Runs `body` in a forked child and returns what it returned, or the text of
// what it threw.
std::string InChildProcess(const std::function<std::string()>& body) {
    // The child writes its result to the pipe and leaves through _exit, which runs no atexit
    // handlers or static destructors in the copied process. The parent closes its write end, so
    // the read below ends once the child has closed the pipe.
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(channel[0]);
        std::string result;
        try {
            result = body();
        } catch (const std::exception& e) {
            result = std::string("failed: ") + e.what();
        }
        [[maybe_unused]] auto written = ::write(channel[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal gets a note appended, so the comparison fails with a hint.
    if (!WIFEXITED(status)) result += " (child ended abnormally)";
    return result;
}

// The document survives a failed write: it can still be written elsewhere.
void ExpectStillWritable(TPReport& report, const TempDir& dir) {
    // ASSERT inside a void helper only returns from the helper; the calling test then continues.
    ASSERT_NE(report.Doc(), nullptr);
    report.SetFileName(dir.file("rescued.pdf"));
    report.EndDocument();
    EXPECT_EQ(ReadFile(dir.file("rescued.pdf")).substr(0, 8), "%PDF-1.2");
}

} // namespace

// The failed create names the path and the system error text. Nothing is created in the temporary
// folder, and the document can still be written elsewhere.
TEST(ReportWrite, MissingFolderFailsNamingTheFile) {
    TempDir dir;
    const std::string path = dir.file("missing/out.pdf");
    TOpenReport open(path);
    EXPECT_EQ(EndDocumentError(open.Report),
              "Cannot create file \"" + path + "\": No such file or directory");
    EXPECT_TRUE(FolderContent(dir.path()).empty());
    ExpectStillWritable(open.Report, dir);
}

TEST(ReportWrite, UnwritableFolderLeavesTheExistingFile) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0); // reachable for the unprivileged child
    const fs::path folder = dir.path() / "locked";
    fs::create_directory(folder);
    const std::string path = (folder / "out.pdf").string();
    WriteFile(path, "old");
    // The folder becomes read and execute only, so no new file can be created in it.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);

    // Folder permissions do not stop root: as root, the write runs as nobody.
    const std::string result = InChildProcess([&] {
        // The group is dropped before the user, because after setuid an unprivileged process can
        // no longer change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return std::string("cannot drop privileges");
        }
        TOpenReport open(path);
        return EndDocumentError(open.Report);
    });
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(result, "Cannot create file \"" + path + "\": Permission denied");
    // The existing file keeps its content, and no second file is left beside it.
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(FolderContent(folder), std::vector<std::string>{"out.pdf"});
}

TEST(ReportWrite, FolderUnwritableEvenForRoot) {
    TempDir dir;
    // Creating a file under /sys is expected to fail with Permission denied even for root.
    TOpenReport open("/sys/pictobind-report-test.pdf");
    EXPECT_EQ(EndDocumentError(open.Report),
              "Cannot create file \"/sys/pictobind-report-test.pdf\": Permission denied");
    ExpectStillWritable(open.Report, dir);
}

TEST(ReportWrite, FullDiskLeavesTheExistingFileAndNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.file("out.pdf");
    const std::string old(5000, 'o'); // larger than the limit below: the old file is not rewritten
    WriteFile(path, old);

    // The file size limit stands for a full disk; it is set in a child process
    // so that it binds nothing else.
    const std::string result = InChildProcess([&] {
        // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring the
        // signal makes the write fail with EFBIG ("File too large") instead.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TOpenReport open(path);
        std::string error = EndDocumentError(open.Report);
        // The appended note would show whether a failed write closed the document; the expected
        // text has none, so it must stay open.
        if (open.Report.Doc() == nullptr) error += " (document closed)";
        return error;
    });

    EXPECT_EQ(result, "Cannot write file \"" + path + "\": File too large");
    // The old content survives and the folder holds no temporary file.
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(FolderContent(dir.path()), std::vector<std::string>{"out.pdf"});
}

// On a printed page, margins move only the aligned panel. Its item prints at the default margin of
// 32,32, while the loose panel's item stays at 0,0.
TEST(Report, PageMarginsMoveOnlyAlignedPanelsInThePrintedPage) {
    TComponent owner;
    TLog log;
    auto* page = owner.CreateComponent<TPRPage>();
    auto* loose = owner.CreateComponent<TPRLayoutPanel>();
    loose->SetParent(page);
    auto* docked = owner.CreateComponent<TPRLayoutPanel>();
    docked->SetAlign(alTop);
    docked->SetHeight(40);
    docked->SetParent(page);
    for (auto [name, panel] : {std::pair{"Loose", loose}, std::pair{"Docked", docked}}) {
        auto* item = owner.CreateComponent<TRecordingItem>(log);
        item->SetName(name);
        item->SetParent(panel);
    }
    TPReport report;
    report.BeginDocument();
    report.PrintPage(*page);
    EXPECT_EQ(log, (TLog{"item Loose 0,0,100,30", "item Docked 32,32,132,62"}));
}

// OnWriteProgress receives the byte count written so far. The counts never decrease, and the last
// equals the size of the finished file.
TEST(Report, WriteProgressIsToldAndCanStopTheWriteLeavingTheOldFile) {
    TempDir dir;
    TComponent owner;
    TLog log;
    TPReport report;
    TPRPage* page = MakePage(owner, log, 300, 200);
    report.SetFileName(dir.file("watched.pdf"));
    report.BeginDocument();
    report.PrintPage(*page);
    std::vector<std::int64_t> told;
    report.OnWriteProgress = [&](TPReport& sender, std::int64_t written) {
        EXPECT_EQ(&sender, &report);
        told.push_back(written);
    };
    report.EndDocument();
    const std::string pdf = ReadFile(dir.file("watched.pdf"));
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), static_cast<std::int64_t>(pdf.size()));

    // Stopped halfway: the old file stays and no temporary file is left.
    WriteFile(dir.file("out.pdf"), "old");
    report.SetFileName(dir.file("out.pdf"));
    report.BeginDocument();
    report.PrintPage(*page);
    report.OnWriteProgress = [&](TPReport&, std::int64_t written) {
        // The threshold is half the size of the first file, which writing the same page again will
        // pass.
        if (written > static_cast<std::int64_t>(pdf.size() / 2)) throw Exception("stop");
    };
    // The handler's exception passes out of EndDocument, and the document stays open, so it is
    // aborted explicitly.
    EXPECT_THROW(report.EndDocument(), Exception);
    EXPECT_EQ(ReadFile(dir.file("out.pdf")), "old");
    EXPECT_EQ(FolderContent(dir.path()), (std::vector<std::string>{"out.pdf", "watched.pdf"}));
    EXPECT_NE(report.Doc(), nullptr);
    report.AbortDocument();
}
