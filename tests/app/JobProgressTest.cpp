// A job's progress and its cancelling: in the plain job, through the window's
// progress dialog, and on the batch command's terminal.

#include "app/BatchCommand.h"
#include "app/ConversionJob.h"
#include "app/DropSource.h"
#include "app/Unit1.h"
#include "platform/Exception.h"
#include "report/PReport.h"

#include "AppTestSupport.h"
#include "support/JpegFixtures.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Writes count small 96x64 JPEGs named p0.jpg, p1.jpg and so on, and returns their paths in index
// order. The varying quality repeats every 30 files.
std::vector<std::string> MakeJpegs(const TempDir& dir, int count) {
    std::vector<std::string> paths;
    testsupport::JpegFixture fixture;
    fixture.Width = 96;
    fixture.Height = 64;
    for (int i = 0; i < count; ++i) {
        fixture.Quality = 60 + i % 30; // files of different sizes
        paths.push_back(dir.file("p" + std::to_string(i) + ".jpg"));
        testsupport::WriteJpeg(paths.back(), fixture);
    }
    return paths;
}

// Names are sorted so that two listings compare equal whatever order the folder is read in; the
// tests use this to prove that no temporary file was left.
std::vector<std::string> FolderContent(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The arguments of one progress call; the defaulted == lets whole steps be compared and used as a
// stop point.
struct TStep {
    TJobStage Stage;
    int Done;
    int Total;
    bool operator==(const TStep&) const = default;
};

// Records every step; answers false at the step it is told to stop at.
class TRecordingProgress final : public TJobProgress {
public:
    // The step is recorded before it is compared, so the step that stops the job is itself the
    // last entry in Steps.
    bool Progress(TJobStage stage, int done, int total) override {
        Steps.push_back({stage, done, total});
        return !(StopAt && *StopAt == Steps.back());
    }
    std::vector<TStep> Steps;
    // Left empty, the job is never stopped.
    std::optional<TStep> StopAt;
};

// True while the job still owns a component under either of these names; after a failed job it
// must own neither.
bool HoldsBuiltPages(const TConversionJob& job) {
    return job.FindComponent("PDF_P0") || job.FindComponent("PDF_J0");
}

} // namespace

TEST(JobProgress, TellsEveryFileReadAndThePagesWrittenInOrder) {
    TempDir dir;
    std::vector<std::string> paths = MakeJpegs(dir, 5);
    // Reading counts all six paths, so there are seven reading steps, 0/6 through 6/6. Writing
    // counts five pages, because the missing file yields no page.
    paths.insert(paths.begin() + 2, dir.file("gone.jpg")); // left out: 6 files, 5 pages
    TConversionJob job;
    TRecordingProgress progress;
    job.CreatePdf(paths, dir.file("out.pdf"), &progress);

    std::vector<TStep> reading, writing;
    for (const TStep& step : progress.Steps)
        (step.Stage == TJobStage::jsReading ? reading : writing).push_back(step);
    ASSERT_EQ(reading.size(), 7u);
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(reading[i], (TStep{TJobStage::jsReading, i, 6}));
    // The first seven steps are all reading steps, so no writing step is mixed in among them.
    EXPECT_TRUE(std::all_of(progress.Steps.begin(), progress.Steps.begin() + 7, [](const TStep& s) {
        return s.Stage == TJobStage::jsReading;
    })) << "every file is read before the first page is written";
    ASSERT_GE(writing.size(), 3u) << "the start, pages on the way, the end";
    EXPECT_EQ(writing.front(), (TStep{TJobStage::jsWriting, 0, 5}));
    EXPECT_EQ(writing.back(), (TStep{TJobStage::jsWriting, 5, 5}));
    // Writing steps strictly increase, but not every page needs its own step.
    for (std::size_t i = 1; i < writing.size(); ++i)
        EXPECT_GT(writing[i].Done, writing[i - 1].Done);
    EXPECT_EQ(ReadFile(dir.file("out.pdf")).substr(0, 8), "%PDF-1.2");
}

TEST(JobProgress, CancellingHalfwayLeavesThePreviousFileAndNoTemporaryFile) {
    TempDir dir;
    const std::vector<std::string> paths = MakeJpegs(dir, 8);
    // Stops at the start, middle and end of reading (8/8, with every file read) and at the start
    // and middle of writing.
    const TStep stops[] = {{TJobStage::jsReading, 0, 8},
                           {TJobStage::jsReading, 4, 8},
                           {TJobStage::jsReading, 8, 8},
                           {TJobStage::jsWriting, 0, 8},
                           {TJobStage::jsWriting, 4, 8}};
    // One job is reused for every stop, so each cancelled run must leave it ready for the next;
    // the final run checks this.
    TConversionJob job;
    for (const TStep& stop : stops) {
        const std::string name = stop.Stage == TJobStage::jsReading ? "reading" : "writing";
        // Rewritten each round so that "previous" always means the content from before this run.
        WriteFile(dir.file("out.pdf"), "the previous PDF");
        const auto before = FolderContent(dir.path());
        TRecordingProgress progress;
        progress.StopAt = stop;
        EXPECT_THROW(job.CreatePdf(paths, dir.file("out.pdf"), &progress), EJobCancelled)
            << name << " " << stop.Done;
        EXPECT_EQ(progress.Steps.back(), stop) << "nothing is told after the stop";
        EXPECT_EQ(ReadFile(dir.file("out.pdf")), "the previous PDF") << name << " " << stop.Done;
        EXPECT_EQ(FolderContent(dir.path()), before) << name << " " << stop.Done;
        EXPECT_FALSE(HoldsBuiltPages(job));
        // The report's document is released as well as the built pages.
        EXPECT_EQ(job.PReport1->Doc(), nullptr);
    }
    // The next job runs as if nothing had happened.
    TRecordingProgress progress;
    EXPECT_TRUE(job.CreatePdf(paths, dir.file("out.pdf"), &progress).empty());
    // /Count is the page count a PDF keeps in its page tree, so all eight pages were written.
    EXPECT_NE(ReadFile(dir.file("out.pdf")).find("/Count 8"), std::string::npos);
    EXPECT_STREQ(EJobCancelled().what(), "The job was cancelled; no PDF was written");
}

// The pictures' bytes are copied from their files only when the PDF is written;
// a file edited after it was read must not end up in the PDF half old, half new.
TEST(JobProgress, AFileChangedBeforeItIsWrittenEndsTheJobNamingItAndLeavesThePreviousFile) {
    TempDir dir;
    const std::vector<std::string> paths = MakeJpegs(dir, 3);
    WriteFile(dir.file("out.pdf"), "the previous PDF");
    const auto before = FolderContent(dir.path());
    // Appends bytes to the second file at the first writing step, after every file was read and
    // before any page is written; the job must notice the change and throw EReadError naming that
    // path.
    class TEditingProgress final : public TJobProgress {
    public:
        explicit TEditingProgress(std::string path) : Path(std::move(path)) {}
        bool Progress(TJobStage stage, int done, int) override {
            if (stage == TJobStage::jsWriting && done == 0)
                WriteFile(Path, ReadFile(Path) + "appended");
            return true;
        }
        std::string Path;
    } progress(paths[1]);
    TConversionJob job;
    try {
        job.CreatePdf(paths, dir.file("out.pdf"), &progress);
        // Reached only if CreatePdf returns normally, which fails the test.
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot read file \"" + paths[1] + "\": the file has changed since it was loaded");
    }
    EXPECT_EQ(ReadFile(dir.file("out.pdf")), "the previous PDF");
    EXPECT_EQ(FolderContent(dir.path()), before);
    EXPECT_FALSE(HoldsBuiltPages(job));
}

namespace {

// Dir and Shell are declared before Form so they are built before it, because Form's constructor
// uses both the shell and a settings path inside Dir.
class ProgressWindow : public testing::Test {
protected:
    ProgressWindow() : Form(Shell, Dir.file("pictobind.ini"), {}) {}
    TempDir Dir;
    TRecordingShell Shell;
    TForm1 Form;
};

} // namespace

TEST_F(ProgressWindow, ALongJobShowsItsProgressAndTheWindowWaitsForIt) {
    const auto paths = MakeJpegs(Dir, 12);
    // Hands the paths to the window as if they had been dropped on it.
    Form.FileDrop1FileDrop(Form.FileDrop1.get(), int(paths.size()), paths, 0, 0);
    Form.ProgressDelay = 0; // as if every step took long
    Form.show();
    std::vector<QString> labels;
    bool windowBlocked = true;
    bool closeRefused = true;
    QTimer timer;
    // A zero-interval timer fires only when the event loop runs, so labels fill up only if the
    // window keeps processing events while the job runs. Each time it fires, it checks the
    // dialog's title, its cancel button text, that it is window-modal over Form, and that Form
    // refuses to close.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(widget);
            if (!dialog || !dialog->isVisible()) continue;
            labels.push_back(dialog->labelText());
            EXPECT_EQ(dialog->windowTitle(), "Pictobind");
            EXPECT_EQ(dialog->findChild<QPushButton*>()->text(), "キャンセル");
            windowBlocked = windowBlocked && dialog->windowModality() == Qt::WindowModal &&
                            dialog->parentWidget() == &Form;
            closeRefused = closeRefused && !Form.close();
        }
    });
    timer.start(0);
    // Runs the job and returns only after it ends; the timer is stopped afterwards.
    Form.SpeedButton1->click();
    timer.stop();

    ASSERT_FALSE(labels.empty()) << "the dialog was shown and events went through";
    EXPECT_TRUE(windowBlocked);
    EXPECT_TRUE(closeRefused) << "closing the window waits for the job";
    EXPECT_TRUE(Form.isVisible());
    // Each stage must show its own label with a count over 12.
    const bool reading = std::any_of(labels.begin(), labels.end(), [](const QString& label) {
        return label.startsWith("画像を読み込んでいます (") && label.endsWith(" / 12)");
    });
    const bool writing = std::any_of(labels.begin(), labels.end(), [](const QString& label) {
        return label.startsWith("PDF を書き出しています (") && label.endsWith(" / 12)");
    });
    EXPECT_TRUE(reading && writing) << labels.front().toStdString();
    // The PDF is named after the first file, with .pdf in place of .jpg.
    EXPECT_EQ(ReadFile(Dir.file("p0.pdf")).substr(0, 8), "%PDF-1.2");
    // After success, the drag source holds just the written PDF.
    EXPECT_EQ(Form.DropFileSource1->Files, std::vector<std::string>{Dir.file("p0.pdf")});
}

TEST_F(ProgressWindow, CancelWritesNothingAndSaysNothing) {
    const int files = 200; // a long job, as a book of scans would be
    const auto paths = MakeJpegs(Dir, files);
    WriteFile(Dir.file("p0.pdf"), "the previous PDF");
    Form.FileDrop1FileDrop(Form.FileDrop1.get(), int(paths.size()), paths, 0, 0);
    Form.ProgressDelay = 0;
    // Launching is switched on so that the empty Shell.Calls proves the cancelled job opened
    // nothing even when asked to.
    Form.Settings.DoLaunch = 1;
    Form.show();
    int cancels = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(widget);
            // Clicks Cancel once the dialog reaches 100 of 200. Afterwards the dialog is no longer
            // visible, so the click should happen exactly once, which is checked below.
            if (!dialog || !dialog->isVisible() || dialog->value() < files / 2) continue;
            dialog->findChild<QPushButton*>()->click(); // halfway through the files
            ++cancels;
        }
    });
    timer.start(0);
    // Collects any error the window would show; cancelling must show none.
    TErrorCatcher errors;
    Form.SpeedButton1->click();
    timer.stop();

    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(errors.Texts.empty());
    EXPECT_EQ(ReadFile(Dir.file("p0.pdf")), "the previous PDF");
    // The 200 JPEGs plus the untouched p0.pdf, and nothing else.
    EXPECT_EQ(FolderContent(Dir.path()).size(), paths.size() + 1) << "no temporary file";
    EXPECT_TRUE(Form.DropFileSource1->Files.empty());
    EXPECT_TRUE(Shell.Calls.empty()) << "nothing is opened";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog is gone";

    // The window works on: the next job writes the file.
    Form.SpeedButton1->click();
    EXPECT_EQ(ReadFile(Dir.file("p0.pdf")).substr(0, 8), "%PDF-1.2");
}

TEST(BatchProgress, ShownOnATerminalUnlessQuietAndClearedAtTheEnd) {
    TempDir dir;
    const auto paths = MakeJpegs(dir, 3);
    // Puts the JPEG paths after the given options, runs the command, and returns what it wrote to
    // err, where the progress goes.
    const auto run = [&](std::vector<std::string> arguments, bool terminal) {
        arguments.insert(arguments.end(), paths.begin(), paths.end());
        std::ostringstream out, err;
        EXPECT_EQ(RunBatchCommand(arguments, out, err, terminal), 0) << err.str();
        return err.str();
    };
    const std::string shown = run({"-o", dir.file("a.pdf")}, true);
    // rfind with position 0 tests the start of the text. Each line begins with a carriage return
    // and ends with ESC [K, which erases to the end of the line, so each step overwrites the last.
    EXPECT_EQ(shown.rfind("\rpictobind: reading files 0/3\x1b[K", 0), 0u) << shown;
    EXPECT_NE(shown.find("\rpictobind: reading files 3/3\x1b[K"), std::string::npos);
    EXPECT_NE(shown.find("\rpictobind: writing pages 3/3\x1b[K"), std::string::npos);
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << "the line is cleared";
    EXPECT_EQ(run({"-o", dir.file("b.pdf"), "--quiet"}, true), "");
    EXPECT_EQ(run({"-q", "-o", dir.file("c.pdf")}, true), "");
    // Progress is suppressed by --quiet, by -q, and when the output is not a terminal.
    EXPECT_EQ(run({"-o", dir.file("d.pdf")}, false), "") << "not a terminal";
}
