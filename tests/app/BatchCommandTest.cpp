// The batch command as users run it: the built program on generated JPEG files,
// its PDF read back with qpdf and pdfinfo.

#include "support/JpegFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

using testsupport::CommandResult;
using testsupport::HaveTool;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Width and Height stay -1 when pdfinfo reports no MediaBox matching the box pattern in ReadPages
// for that page.
struct PdfPage {
    int Width = -1;
    int Height = -1;
    std::vector<std::string> Images; // names of the images the page draws
    std::string ImageObject;         // object number of its first image
    std::string ContentObject;       // object number of its first content stream
};

// Runs the built program with --batch placed before the given arguments, so each test lists only
// files and options.
CommandResult Batch(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {PICTOBIND_EXE, "--batch"});
    return RunCommand(arguments);
}

// Writes a generated JPEG of the given pixel size at quality 50 into the temporary folder and
// returns its full path.
std::string Jpeg(const TempDir& dir, const std::string& name, int width, int height) {
    testsupport::JpegFixture fixture;
    fixture.Width = width;
    fixture.Height = height;
    fixture.Quality = 50;
    testsupport::WriteJpeg(dir.file(name), fixture);
    return dir.file(name);
}

// Pages with their images and content streams ("qpdf --show-pages --with-images")
// and their MediaBox ("pdfinfo -box").
std::vector<PdfPage> ReadPages(const std::string& pdf) {
    // Pages are built from the qpdf listing first; pdfinfo then fills in the sizes of the pages
    // already found.
    std::vector<PdfPage> pages;
    const CommandResult shown = RunCommand({"qpdf", "--show-pages", "--with-images", pdf});
    std::istringstream lines(shown.Output);
    std::string line, section;
    // An image line is indented four spaces, starts with a name beginning with a slash, then an
    // object number followed by "0 R,"; match[1] is the name and match[2] the object number.
    const std::regex image(R"(^    (/\S+): (\d+) 0 R, .*)");
    // A content line holds only an object reference, so match[1] is its object number.
    const std::regex object(R"(^    (\d+) 0 R$)");
    std::smatch match;
    while (std::getline(lines, line)) {
        // Each line starting with "page " opens a new entry; the later checks on !pages.empty()
        // drop any image or content line that comes before the first page.
        if (line.rfind("page ", 0) == 0) {
            pages.emplace_back();
        } else if (line == "  images:" || line == "  content:") {
            // A section header decides which pattern the following indented lines are tried
            // against, until the next header.
            section = line;
        } else if (!pages.empty() && section == "  images:" &&
                   std::regex_match(line, match, image)) {
            pages.back().Images.push_back(match[1]);
            // Only the first image's object is kept, which is enough because every test expects
            // one image per page.
            if (pages.back().ImageObject.empty()) pages.back().ImageObject = match[2];
        } else if (!pages.empty() && section == "  content:" &&
                   std::regex_match(line, match, object) && pages.back().ContentObject.empty()) {
            pages.back().ContentObject = match[1];
        }
    }
    const CommandResult info =
        RunCommand({"pdfinfo", "-f", "1", "-l", std::to_string(pages.size()), "-box", pdf});
    // Only a box starting at 0 0 with whole-number corners matches: a line such as "Page    1
    // MediaBox:     0.00     0.00   595.00   842.00" gives page 1 a width of 595 and a height of
    // 842.
    const std::regex box(R"(Page +(\d+) MediaBox: +0\.00 +0\.00 +(\d+)\.00 +(\d+)\.00)");
    for (auto it = std::sregex_iterator(info.Output.begin(), info.Output.end(), box);
         it != std::sregex_iterator(); ++it) {
        // pdfinfo counts pages from 1; a page number beyond the pages qpdf listed is skipped
        // rather than written out of range.
        const std::size_t n = std::stoul((*it)[1]) - 1;
        if (n >= pages.size()) continue;
        pages[n].Width = std::stoi((*it)[2]);
        pages[n].Height = std::stoi((*it)[3]);
    }
    return pages;
}

// --raw-stream-data prints the stream bytes as stored in the file, without undoing its filters, so
// an embedded JPEG can be compared byte for byte with its source file.
std::string RawStream(const std::string& pdf, const std::string& object) {
    return RunCommand({"qpdf", "--show-object=" + object, "--raw-stream-data", pdf}).Output;
}

class BatchCommand : public testing::Test {
protected:
    void SetUp() override {
        // The tests read the PDF back with these two tools, so without them there is nothing to
        // check.
        if (!HaveTool("qpdf") || !HaveTool("pdfinfo")) GTEST_SKIP() << "qpdf or pdfinfo missing";
    }
    TempDir Dir;
};

} // namespace

// Each row gives a picture size and the MediaBox expected for its page: the first two rows keep
// their own size, the others are scaled keeping their proportions, for example 3000 x 2000 becomes
// 595 x 396.
TEST_F(BatchCommand, FitsEachPageToA4DrawsThePicturesInOrderAndEmbedsTheBytesUnchanged) {
    const struct {
        int W, H, PageW, PageH;
    } sizes[] = {
        {595, 842, 595, 842},   {597, 844, 597, 844},   {598, 845, 595, 842},
        {640, 480, 597, 448},   {3000, 2000, 595, 396}, {2000, 3000, 561, 842},
        {2592, 1944, 595, 446}, {894, 600, 595, 399},
    };
    // Files are named p0.JPG, p1.JPG and so on; the exit code of 0 checked below shows the
    // upper-case extension is accepted.
    std::vector<std::string> files;
    for (const auto& size : sizes)
        files.push_back(Jpeg(Dir, "p" + std::to_string(files.size()) + ".JPG", size.W, size.H));

    const CommandResult result = Batch(files);
    // Without -o the PDF takes the first file's name with the .pdf extension, in the same folder,
    // and its path is the only output line.
    const std::string pdf = Dir.file("p0.pdf");
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(result.Output, pdf + "\n");

    const CommandResult check = RunCommand({"qpdf", "--check", pdf});
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    const std::vector<PdfPage> pages = ReadPages(pdf);
    ASSERT_EQ(pages.size(), std::size(sizes));
    for (std::size_t n = 0; n < pages.size(); ++n) {
        // Images are expected to be named PDF_J followed by the page index counted from 0, one per
        // page.
        const std::string name = "PDF_J" + std::to_string(n);
        EXPECT_EQ(pages[n].Width, sizes[n].PageW) << "page " << n;
        EXPECT_EQ(pages[n].Height, sizes[n].PageH) << "page " << n;
        EXPECT_EQ(pages[n].Images, std::vector<std::string>{"/" + name});
        // The stored image stream equals the JPEG file, so the picture is embedded without being
        // decoded or encoded again.
        EXPECT_TRUE(RawStream(pdf, pages[n].ImageObject) == ReadFile(files[n])) << name;
        // The content stream must paint the image by name with the Do operator, not merely list
        // it.
        EXPECT_NE(RawStream(pdf, pages[n].ContentObject).find("/" + name + " Do"),
                  std::string::npos);
    }
}

TEST_F(BatchCommand, AnUnreadableFileInTheMiddleIsLeftOutAndReported) {
    const std::string a = Jpeg(Dir, "a.jpg", 64, 48);
    WriteFile(Dir.file("b.jpg"), "not a picture");
    const std::string c = Jpeg(Dir, "c.jpeg", 48, 64);
    const std::string out = Dir.file("out.pdf");
    const CommandResult result = Batch({"-o", out, a, Dir.file("b.jpg"), c});
    EXPECT_EQ(result.ExitCode, 0);
    // The report names the file twice: once as the one left out and once inside the reader's own
    // message.
    EXPECT_NE(result.Output.find("pictobind: left out " + Dir.file("b.jpg") +
                                 ": Cannot read JPEG file \"" + Dir.file("b.jpg") +
                                 "\": Not a JPEG file: starts with 0x6e 0x6f\n"),
              std::string::npos)
        << result.Output;
    EXPECT_NE(result.Output.find(out + "\n"), std::string::npos);
    const std::vector<PdfPage> pages = ReadPages(out);
    ASSERT_EQ(pages.size(), 2u);
    // Image numbering goes on without a gap after the dropped file, so the picture from c.jpeg is
    // PDF_J1.
    EXPECT_EQ(pages[0].Images, std::vector<std::string>{"/PDF_J0"});
    EXPECT_EQ(pages[1].Images, std::vector<std::string>{"/PDF_J1"});
    // A width of 48 shows the second page comes from c.jpeg (48 x 64), not from the dropped b.jpg.
    EXPECT_EQ(pages[1].Width, 48);
    EXPECT_TRUE(RawStream(out, pages[1].ImageObject) == ReadFile(c));
}

TEST_F(BatchCommand, SkipsWhatIsNoJpegFileAndWritesNothingWithoutOne) {
    WriteFile(Dir.file("notes.txt"), "x");
    std::filesystem::create_directory(Dir.file("folder.jpg"));
    const CommandResult result =
        Batch({Dir.file("notes.txt"), Dir.file("folder.jpg"), Dir.file("gone.jpg")});
    // Exit code 1 means no PDF was written; each skip reason is printed in argument order before
    // the final line.
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Output,
              "pictobind: skipped " + Dir.file("notes.txt") +
                  ": not a .jpg or .jpeg file\n"
                  "pictobind: skipped " +
                  Dir.file("folder.jpg") +
                  ": a folder, not a file\n"
                  "pictobind: skipped " +
                  Dir.file("gone.jpg") +
                  ": no such file\n"
                  "pictobind: no PDF written: no JPEG file (.jpg or .jpeg) was given\n");
}

TEST_F(BatchCommand, NoReadableFileMeansNoPdfAndAFailure) {
    // An empty file has the right extension but cannot be read, so it is left out rather than
    // skipped.
    WriteFile(Dir.file("b.jpg"), "");
    const CommandResult result = Batch({Dir.file("b.jpg")});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Output.find("pictobind: left out " + Dir.file("b.jpg") + ": "),
              std::string::npos);
    EXPECT_NE(result.Output.find("pictobind: No PDF written: none of the files could be read\n"),
              std::string::npos);
    // No PDF named after the only argument may appear when every file was left out.
    EXPECT_FALSE(std::filesystem::exists(Dir.file("b.pdf")));
}

TEST_F(BatchCommand, AnOutputThatCannotBeWrittenFailsAndKeepsTheOldFile) {
    const std::string a = Jpeg(Dir, "a.jpg", 16, 16);
    WriteFile(Dir.file("file"), "old");
    // The output path lies below a regular file, so the folder cannot exist and the PDF cannot be
    // created.
    const CommandResult result = Batch({"--output=" + Dir.file("file") + "/x.pdf", a});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Output.rfind("pictobind: no PDF written: ", 0), 0u) << result.Output;
    // The regular file on the path must keep its content after the failed write.
    EXPECT_EQ(ReadFile(Dir.file("file")), "old");
}

TEST_F(BatchCommand, AnOutputThatIsOneOfTheFilesIsRefusedAndTheFileKept) {
    const std::string a = Jpeg(Dir, "a.jpg", 16, 16);
    const std::string b = Jpeg(Dir, "b.jpg", 16, 16);
    const std::string bytesOfA = ReadFile(a);
    // "./a.jpg" names the same file as a under another spelling; the refusal must still detect it,
    // and the message quotes both spellings.
    const CommandResult result = Batch({"-o", Dir.file("./a.jpg"), a, b});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Output, "pictobind: no PDF written: Cannot create file \"" +
                                 Dir.file("./a.jpg") + "\": it would overwrite the picture \"" + a +
                                 "\"\n");
    EXPECT_EQ(ReadFile(a), bytesOfA);
}

TEST_F(BatchCommand, RunsWithoutADisplayAndRelativeNamesResolveFromTheCurrentFolder) {
    Jpeg(Dir, "a.jpg", 16, 16);
    // The display variables are removed while the xcb platform is still requested, so the run
    // fails if batch mode needed a display; the paths are passed as $1 and $2, with "sh" filling
    // $0, so they need no quoting inside the script.
    const CommandResult result = RunCommand(
        {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb", "sh", "-c",
         "cd \"$1\" && exec \"$2\" --batch -q ./a.jpg", "sh", Dir.path().string(), PICTOBIND_EXE});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    // -q makes a successful run print nothing, not even the PDF's name.
    EXPECT_EQ(result.Output, "");
    EXPECT_TRUE(std::filesystem::exists(Dir.file("a.pdf")));
}

// A PDF that replaces another reaches the disk before it takes the old one's
// place, so that a crash of the system cannot leave neither; a new PDF has
// nothing to protect and is not waited for.
TEST_F(BatchCommand, SyncsTheNewFileOnlyWhenItReplacesOne) {
    if (!HaveTool("strace")) GTEST_SKIP() << "strace is not installed";
    const std::string a = Jpeg(Dir, "a.jpg", 16, 16);
    const std::string out = Dir.file("out.pdf");
    // The leak checker of a sanitizer build cannot run under a tracer.
    const auto syncs = [&] {
        return RunCommand({"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-e",
                           "trace=fsync,fdatasync,rename,renameat,renameat2", PICTOBIND_EXE,
                           "--batch", "-q", "-o", out, a});
    };
    // The first run creates out.pdf, so no sync call is expected.
    const CommandResult created = syncs();
    // A run without any rename in the trace means strace could not trace the program here, and the
    // sync checks would prove nothing.
    if (created.ExitCode != 0 || created.Output.find("rename") == std::string::npos)
        GTEST_SKIP() << "strace cannot trace here: " << created.Output;
    EXPECT_EQ(created.Output.find("sync("), std::string::npos) << created.Output;
    const CommandResult replaced = syncs();
    ASSERT_EQ(replaced.ExitCode, 0) << replaced.Output;
    // "sync(" matches both fsync( and fdatasync( in the trace.
    const std::size_t synced = replaced.Output.find("sync(");
    ASSERT_NE(synced, std::string::npos) << replaced.Output;
    // On replacing, the first sync must come before the rename that puts the new file in place.
    EXPECT_LT(synced, replaced.Output.find("rename")) << replaced.Output;
}

TEST(CommandLine, HelpVersionAndWrongOptions) {
    const CommandResult help = RunCommand({PICTOBIND_EXE, "--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Output.rfind("Usage: pictobind [FILE.jpg...]\n", 0), 0u);
    const CommandResult batchHelp = RunCommand({PICTOBIND_EXE, "--batch", "--help"});
    EXPECT_EQ(batchHelp.Output, help.Output);
    const CommandResult version = RunCommand({PICTOBIND_EXE, "--version"});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Output, "pictobind " PICTOBIND_VERSION "\n");
    const CommandResult unknown = RunCommand({PICTOBIND_EXE, "--batch", "-x", "a.jpg"});
    // Usage errors exit with 2, unlike the 1 of a batch that wrote no PDF.
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_EQ(unknown.Output, "pictobind: unknown option '-x'\nTry 'pictobind --help'.\n");
    const CommandResult missing = RunCommand({PICTOBIND_EXE, "--batch", "a.jpg", "-o"});
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_EQ(missing.Output,
              "pictobind: option '-o' needs a file name\nTry 'pictobind --help'.\n");
}

// The command answers without the windowing toolkit, whose libraries take longer
// to load than a small batch job takes, and hands the window to the window
// program.
TEST(CommandLine, TheCommandLoadsNoWindowLibrariesAndStartsTheWindowProgram) {
    if (!HaveTool("readelf")) GTEST_SKIP() << "readelf is not installed";
    // readelf -d lists the shared libraries the executable names as needed, which is what the
    // dynamic loader loads at start.
    const CommandResult needed = RunCommand({"readelf", "-d", PICTOBIND_EXE});
    ASSERT_EQ(needed.ExitCode, 0) << needed.Output;
    EXPECT_NE(needed.Output.find("libjpeg"), std::string::npos) << needed.Output;
    EXPECT_EQ(needed.Output.find("libQt"), std::string::npos) << needed.Output;

    // The window program is the one that looks for a platform plugin.
    const CommandResult window =
        RunCommand({"env", "QT_QPA_PLATFORM=no-such-platform", PICTOBIND_EXE});
    EXPECT_NE(window.ExitCode, 0);
    EXPECT_NE(window.Output.find("\"no-such-platform\""), std::string::npos) << window.Output;

    testsupport::TempDir dir;
    // A copy alone in an empty folder cannot find the window program, so starting it must fail
    // with exit code 127.
    const std::string alone = dir.file("pictobind");
    std::filesystem::copy_file(PICTOBIND_EXE, alone);
    // Gives the owner execute permission so the copy can be run.
    std::filesystem::permissions(alone, std::filesystem::perms::owner_all);
    const CommandResult missing = RunCommand({alone});
    EXPECT_EQ(missing.ExitCode, 127);
    EXPECT_EQ(missing.Output.rfind("pictobind: cannot start the window program \"", 0), 0u)
        << missing.Output;
    EXPECT_NE(missing.Output.find("\": No such file or directory\n"), std::string::npos)
        << missing.Output;
}
