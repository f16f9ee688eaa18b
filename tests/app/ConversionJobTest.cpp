/*
 * Tests the job that turns a list of JPEG files into one PDF, and the form's create button that
 * drives it. FitToA4 is checked on a table of edge sizes. Job tests check which files are left out
 * and why, and that pages and images it built are freed after every job. They also check that a
 * failed or refused job leaves the output alone and the same job object still works afterwards.
 * Form tests drop paths onto the list, click SpeedButton1, then inspect messages caught by
 * TErrorCatcher, the drag source's files and the calls TRecordingShell records.
 */
#include "app/ConversionJob.h"

#include "AppTestSupport.h"
#include "app/DropSource.h"
#include "app/Unit1.h"
#include "report/PReport.h"
#include "support/JpegFixtures.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QListWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Writes a fixture picture of the given size under the name in `dir` and returns its full path;
// 64x48 fits inside A4, so its page keeps that size.
std::string Jpeg(const TempDir& dir, const std::string& name, int width = 64, int height = 48) {
    testsupport::JpegFixture fixture;
    fixture.Width = width;
    fixture.Height = height;
    testsupport::WriteJpeg(dir.file(name), fixture);
    return dir.file(name);
}

// True while the job still holds a component under any of these names; tests use it to see that
// what a job built was freed, whether it succeeded or failed.
bool HoldsBuiltPages(const TConversionJob& job) {
    for (const char* name : {"PDF_P0", "PDF_L0", "PDF_J0", "pdf_p1"})
        if (job.FindComponent(name)) return true;
    return false;
}

} // namespace

// Sizes up to 597x844 pass unchanged, while 598x845 is brought to 595x842. 3000x2000 is bound by
// its width: 2000*595/3000 = 396.7, expected 396. 2000x3000 is bound by its height: 2000*842/3000
// = 561.3, expected 561.
TEST(FitToA4, PageSizesOfTheEdgeCases) {
    const struct {
        int W, H;
        TPageSize Expected;
    } cases[] = {
        {595, 842, {595, 842}},
        {597, 844, {597, 844}},
        {598, 845, {595, 842}},
        {640, 480, {597, 448}},
        {3000, 2000, {595, 396}},
        {2000, 3000, {561, 842}},
        {2592, 1944, {595, 446}},
        {894, 600, {595, 399}},
        {64, 48, {64, 48}},
        {0, 0, {0, 0}},
        // A side that the scale would make 0 keeps one unit.
        {1, 65000, {1, 841}},
        {65000, 1, {595, 1}},
        {2, 30000, {1, 841}},
        {65000, 65000, {595, 595}},
    };
    // The WxH printed on failure names the failing row of the table.
    for (const auto& c : cases)
        EXPECT_EQ(FitToA4(c.W, c.H), c.Expected) << c.W << "x" << c.H;
}

// A readable file, a non-JPEG, a missing path and a second readable file: only the middle two come
// back, in list order, each with its own reason.
TEST(ConversionJob, LeavesOutUnreadableFilesAndFreesWhatItBuilt) {
    TempDir dir;
    const std::string a = Jpeg(dir, "a.jpg");
    WriteFile(dir.file("b.jpg"), "not a picture");
    const std::string c = Jpeg(dir, "c.jpg", 32, 32);
    TConversionJob job;
    const auto leftOut =
        job.CreatePdf({a, dir.file("b.jpg"), dir.file("gone.jpg"), c}, dir.file("out.pdf"));
    ASSERT_EQ(leftOut.size(), 2u);
    EXPECT_EQ(leftOut[0].Path, dir.file("b.jpg"));
    EXPECT_EQ(leftOut[0].Reason, "Cannot read JPEG file \"" + dir.file("b.jpg") +
                                     "\": Not a JPEG file: starts with 0x6e 0x6f");
    EXPECT_EQ(leftOut[1].Path, dir.file("gone.jpg"));
    EXPECT_EQ(leftOut[1].Reason,
              "Cannot open file \"" + dir.file("gone.jpg") + "\": No such file or directory");
    const std::string pdf = ReadFile(dir.file("out.pdf"));
    // Each embedded picture gets a page its own size; a refused file adds no page, not even an
    // empty one.
    EXPECT_NE(pdf.find("/MediaBox [0 0 64 48 ]"), std::string::npos);
    EXPECT_NE(pdf.find("/MediaBox [0 0 32 32 ]"), std::string::npos);
    EXPECT_EQ(pdf.find("/MediaBox [0 0 0 0 ]"), std::string::npos);
    // With two pictures embedded, no image is named PDF_J2, so the refused files added no image.
    EXPECT_NE(pdf.find("/PDF_J1 Do"), std::string::npos);
    EXPECT_EQ(pdf.find("/PDF_J2"), std::string::npos);
    // The report has released its document but keeps the output name it was last given.
    EXPECT_FALSE(HoldsBuiltPages(job));
    EXPECT_EQ(job.ComponentCount(), 2u) << "only the report and the container remain";
    EXPECT_EQ(job.PReport1->Doc(), nullptr);
    EXPECT_EQ(job.PReport1->FileName(), dir.file("out.pdf"));
}

// An empty file and a missing one: nothing is readable, so the job throws and the exception
// carries both files instead of returning them.
TEST(ConversionJob, NoReadableFileWritesNothing) {
    TempDir dir;
    WriteFile(dir.file("b.jpg"), "");
    TConversionJob job;
    try {
        job.CreatePdf({dir.file("b.jpg"), dir.file("gone.jpg")}, dir.file("out.pdf"));
        FAIL() << "no error";
    } catch (const ENoReadableFile& e) {
        EXPECT_STREQ(e.what(), "No PDF written: none of the files could be read");
        ASSERT_EQ(e.Files().size(), 2u);
        EXPECT_EQ(e.Files()[1].Path, dir.file("gone.jpg"));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));
    EXPECT_FALSE(HoldsBuiltPages(job));
}

// The output's folder is a regular file, so creating the PDF fails and the job throws.
TEST(ConversionJob, AFailedJobLeavesNothingBehindAndTheNextOneWorks) {
    TempDir dir;
    const std::string a = Jpeg(dir, "a.jpg");
    WriteFile(dir.file("file"), "");
    TConversionJob job;
    EXPECT_THROW(job.CreatePdf({a, a}, dir.file("file") + "/out.pdf"), Exception);
    EXPECT_FALSE(HoldsBuiltPages(job));
    EXPECT_EQ(job.PReport1->Doc(), nullptr);

    // The same job then overwrites "old"; listing `a` twice gives two pages, and the next job's
    // one page shows pages never carry over between jobs.
    WriteFile(dir.file("out.pdf"), "old");
    EXPECT_TRUE(job.CreatePdf({a, a}, dir.file("out.pdf")).empty());
    const std::string first = ReadFile(dir.file("out.pdf"));
    EXPECT_EQ(first.substr(0, 8), "%PDF-1.2");
    EXPECT_NE(first.find("/Count 2"), std::string::npos);
    job.CreatePdf({a}, dir.file("out.pdf"));
    EXPECT_NE(ReadFile(dir.file("out.pdf")).find("/Count 1"), std::string::npos);
}

// Each output is another name of `b`: itself, a hard link, a symbolic link, or a path through
// sub/... Each is refused with EFCreateError before anything is built or written, and the message
// quotes the output as it was given.
TEST(ConversionJob, AnOutputThatIsOneOfThePicturesIsRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    const std::string a = Jpeg(dir, "a.jpg");
    const std::string b = Jpeg(dir, "b.jpg", 32, 32);
    const std::string bytesOfB = ReadFile(b);
    std::filesystem::create_hard_link(b, dir.file("hard.pdf"));
    std::filesystem::create_symlink(b, dir.file("soft.pdf"));
    std::filesystem::create_directory(dir.file("sub"));
    // Another name of the same file is the same file.
    for (const std::string& output :
         {b, dir.file("hard.pdf"), dir.file("soft.pdf"), dir.file("sub/../b.jpg")}) {
        TConversionJob job;
        try {
            job.CreatePdf({a, b}, output);
            FAIL() << output << ": no error";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + output +
                                                 "\": it would overwrite the picture \"" + b +
                                                 "\"");
        }
        EXPECT_EQ(ReadFile(b), bytesOfB) << output;
        EXPECT_FALSE(HoldsBuiltPages(job));
        EXPECT_EQ(job.PReport1->Doc(), nullptr);
    }
    // A name that is not taken yet, or taken by another file, is fine.
    TConversionJob job;
    // An existing unrelated file is simply replaced: its new content equals a freshly made PDF,
    // apart from dates.
    WriteFile(dir.file("old.pdf"), "old");
    EXPECT_TRUE(job.CreatePdf({a, b}, dir.file("new.pdf")).empty());
    EXPECT_TRUE(job.CreatePdf({a, b}, dir.file("old.pdf")).empty());
    EXPECT_EQ(testsupport::MaskDates(ReadFile(dir.file("old.pdf"))),
              testsupport::MaskDates(ReadFile(dir.file("new.pdf"))));
}

// Dropping the last 40 bytes leaves a file that is still embedded (three pages) but listed once in
// IncompleteFiles; `a`, though listed twice, is not.
TEST(ConversionJob, TellsWhichFilesEndBeforeTheirPictureDoes) {
    TempDir dir;
    const std::string a = Jpeg(dir, "a.jpg");
    const std::string whole = ReadFile(a);
    WriteFile(dir.file("cut.jpg"), whole.substr(0, whole.size() - 40));
    TConversionJob job;
    EXPECT_TRUE(job.CreatePdf({a, dir.file("cut.jpg"), a}, dir.file("out.pdf")).empty());
    EXPECT_EQ(job.IncompleteFiles, std::vector<std::string>{dir.file("cut.jpg")});
    EXPECT_NE(ReadFile(dir.file("out.pdf")).find("/Count 3"), std::string::npos);
    // A second job on the same object clears the list before filling it again.
    job.CreatePdf({a}, dir.file("out.pdf"));
    EXPECT_TRUE(job.IncompleteFiles.empty()) << "each job tells of its own files";
}

// An empty list returns no left-out files, creates no output and leaves the report at its default
// file name.
TEST(ConversionJob, AnEmptyListDoesNothing) {
    TempDir dir;
    TConversionJob job;
    EXPECT_TRUE(job.CreatePdf({}, dir.file("out.pdf")).empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));
    EXPECT_EQ(job.PReport1->FileName(), "default.pdf");
}

namespace {

// Dir and Shell are declared before Form, so they are built first and can be handed to its
// constructor; the form's settings file lives in the temporary folder.
class CreateButton : public testing::Test {
protected:
    CreateButton() : Form(Shell, Dir.file("pictobind.ini"), {}) {}
    // Fills the list as if these paths were dropped together at point 0,0.
    void List(const std::vector<std::string>& paths) {
        Form.FileDrop1FileDrop(Form.FileDrop1.get(), static_cast<int>(paths.size()), paths, 0, 0);
    }
    TempDir Dir;
    TRecordingShell Shell;
    TForm1 Form;
};

} // namespace

// The upper-case .JPEG extension is still replaced, giving a.pdf beside the first listed file.
TEST_F(CreateButton, WritesBesideTheFirstFileAndOffersItForDragging) {
    const std::string a = Jpeg(Dir, "a.JPEG");
    const std::string b = Jpeg(Dir, "b.jpg");
    List({a, b});
    Form.SpeedButton1->click();
    EXPECT_TRUE(std::filesystem::exists(Dir.file("a.pdf")));
    EXPECT_EQ(Form.DropFileSource1->Files, std::vector<std::string>{Dir.file("a.pdf")});
    EXPECT_TRUE(Shell.Calls.empty()) << "DoLaunch is 0";
    EXPECT_EQ(Form.windowTitle(), "Pictobind");

    // Row 1 is selected and SpeedButton2 moves it up. With CheckBox1 checked, each of the two
    // clicks opens b.pdf through the shell once, owned by the form.
    Form.ListBox1->setCurrentRow(1);
    Form.SpeedButton2->click(); // b.jpg first now
    Form.CheckBox1->setChecked(true);
    Form.SpeedButton1->click();
    Form.SpeedButton1->click();
    EXPECT_EQ(Form.DropFileSource1->Files, std::vector<std::string>{Dir.file("b.pdf")});
    ASSERT_EQ(Shell.Calls.size(), 2u) << "opened once per job";
    for (const auto& call : Shell.Calls) {
        EXPECT_EQ(call.Kind, "ShellExecute");
        EXPECT_EQ(call.Owner, &Form);
        EXPECT_EQ(call.Verb, "Open");
        EXPECT_EQ(call.Files, std::vector<std::string>{Dir.file("b.pdf")});
    }
}

// The files change after they were listed: `b` is no longer a JPEG and `c` is gone. One message
// names each left-out file with its reason indented by four spaces, and a.pdf is still written
// from `a`.
TEST_F(CreateButton, TellsWhichFilesWereLeftOutInOneMessage) {
    const std::string a = Jpeg(Dir, "a.jpg");
    const std::string b = Jpeg(Dir, "b.jpg");
    const std::string c = Jpeg(Dir, "c.jpg");
    List({a, b, c});
    WriteFile(b, "no");
    std::filesystem::remove(c);
    TErrorCatcher messages;
    Form.SpeedButton1->click();
    ASSERT_EQ(messages.Texts.size(), 1u);
    EXPECT_EQ(messages.Texts[0], "次のファイルは読み込めないため、PDF に入れませんでした。\n\n" +
                                     b + "\n    Cannot read JPEG file \"" + b +
                                     "\": Not a JPEG file: starts with 0x6e 0x6f\n" + c +
                                     "\n    Cannot open file \"" + c +
                                     "\": No such file or directory");
    EXPECT_EQ(Form.DropFileSource1->Files, std::vector<std::string>{Dir.file("a.pdf")});
}

// With CheckBox1 checked but nothing readable, no PDF is written, offered or opened, and the
// message's reason ends with a full stop.
TEST_F(CreateButton, WithNoReadableFileNoPdfIsWrittenAndTheUserIsTold) {
    const std::string a = Jpeg(Dir, "a.jpg");
    List({a});
    std::filesystem::remove(a);
    Form.CheckBox1->setChecked(true);
    TErrorCatcher messages;
    Form.SpeedButton1->click();
    EXPECT_EQ(messages.Texts,
              std::vector<std::string>{
                  "読み込めるファイルがないため、PDF を作成しませんでした。\n\n" + a +
                  "\n    Cannot open file \"" + a + "\": No such file or directory."});
    EXPECT_FALSE(std::filesystem::exists(Dir.file("a.pdf")));
    EXPECT_TRUE(Form.DropFileSource1->Files.empty());
    EXPECT_TRUE(Shell.Calls.empty());
}

// A folder named a.pdf blocks the write. The user gets one message, nothing is offered or opened,
// and the form's job has freed its pages.
TEST_F(CreateButton, AnOutputThatCannotBeWrittenIsReportedAndChangesNothing) {
    const std::string a = Jpeg(Dir, "a.jpg");
    std::filesystem::create_directory(Dir.file("a.pdf")); // a folder in the way
    List({a});
    Form.CheckBox1->setChecked(true);
    TErrorCatcher messages;
    Form.SpeedButton1->click();
    EXPECT_EQ(messages.Texts.size(), 1u);
    EXPECT_TRUE(Form.DropFileSource1->Files.empty());
    EXPECT_TRUE(Shell.Calls.empty());
    EXPECT_FALSE(HoldsBuiltPages(*Form.Job));
}

// a.pdf is a link to `b`; the job's refusal text is shown as it is and `b` keeps its bytes.
TEST_F(CreateButton, AnOutputThatIsAnotherNameOfAPictureIsRefusedAndThePictureKept) {
    const std::string a = Jpeg(Dir, "a.jpg");
    const std::string b = Jpeg(Dir, "b.jpg");
    const std::string bytesOfB = ReadFile(b);
    std::filesystem::create_symlink(b, Dir.file("a.pdf"));
    List({a, b});
    TErrorCatcher messages;
    Form.SpeedButton1->click();
    EXPECT_EQ(messages.Texts,
              std::vector<std::string>{"Cannot create file \"" + Dir.file("a.pdf") +
                                       "\": it would overwrite the picture \"" + b + "\""});
    EXPECT_EQ(ReadFile(b), bytesOfB);
    EXPECT_TRUE(Form.DropFileSource1->Files.empty());
}

TEST_F(CreateButton, NamesFilesLeftOutAndFilesCutShortSafelyInOneNotice) {
    const std::string a = Jpeg(Dir, "a.jpg");
    const std::string whole = ReadFile(a);
    const std::string cut = Dir.file("cut\nshort.jpg");
    const std::string bad = Dir.file("bad\x1B[2J.jpg");
    WriteFile(cut, whole.substr(0, whole.size() - 40));
    WriteFile(bad, "no");
    List({a, cut, bad});
    TErrorCatcher messages;
    Form.SpeedButton1->click();
    const std::string shownBad = Dir.file("bad\\u001B[2J.jpg");
    EXPECT_EQ(messages.Texts,
              std::vector<std::string>{
                  "次のファイルは読み込めないため、PDF に入れませんでした。\n\n" + shownBad +
                  "\n    Cannot read JPEG file \"" + shownBad +
                  "\": Not a JPEG file: starts with 0x6e 0x6f\n\n"
                  "次のファイルは途中で切れているため、届いた部分だけが表示されます。\n\n" +
                  Dir.file("cut\\nshort.jpg")});
    EXPECT_EQ(Form.DropFileSource1->Files, std::vector<std::string>{Dir.file("a.pdf")});
}

// Clicking with an empty list shows nothing and offers nothing.
TEST_F(CreateButton, WithAnEmptyListNothingHappens) {
    TErrorCatcher messages;
    Form.SpeedButton1->click();
    EXPECT_TRUE(messages.Texts.empty());
    EXPECT_TRUE(Form.DropFileSource1->Files.empty());
}
