// The batch command on what a real folder of photos holds: broken, hostile
// and odd files, and names that try to break a message or reach a shell. Each
// file is accepted or refused as the policy says, with one line naming it; a
// list with nothing to embed writes nothing; every PDF written passes qpdf and
// renders with Ghostscript without a warning.

#include "platform/SafeText.h"
#include "support/JpegFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::CommandResult;
using testsupport::HaveTool;
using testsupport::JpegFixture;
using testsupport::MakeJpeg;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

enum class TOutcome {
    Embedded,
    EmbeddedIncomplete, // embedded, and the user is told the file ends early
    LeftOut,            // read and refused by the job
    Skipped,            // never read: no regular .jpg or .jpeg file
};

struct TCase {
    std::string Name; // the file's name in its folder
    std::function<void(const std::string& path)> Make;
    TOutcome Expected;
    // Why the file is refused; "{}" stands for its path as the message shows it.
    std::string Reason;
    int PageWidth = 0; // checked when not 0
    int PageHeight = 0;
};

std::string Jpeg(const JpegFixture& fixture = {}) {
    return MakeJpeg(fixture);
}

JpegFixture Sized(int width, int height) {
    JpegFixture fixture;
    fixture.Width = width;
    fixture.Height = height;
    fixture.Quality = 50;
    return fixture;
}

// The frame header's marker code (0xC3 lossless, ...) or one of its payload
// bytes (0 the precision) set to another value.
std::string WithFrameMarker(int code) {
    std::string bytes = Jpeg();
    bytes[testsupport::FindJpegMarker(bytes, 0xC0) + 1] = static_cast<char>(code);
    return bytes;
}
std::string WithPrecision(int bits) {
    std::string bytes = Jpeg();
    bytes[testsupport::FindJpegMarker(bytes, 0xC0) + 4] = static_cast<char>(bits);
    return bytes;
}

auto Bytes(std::string bytes) {
    return [bytes = std::move(bytes)](const std::string& path) { WriteFile(path, bytes); };
}

std::string Format(const std::string& reason, const std::string& shown) {
    std::string text = reason;
    const auto at = text.find("{}");
    return at == std::string::npos ? text : text.replace(at, 2, shown);
}

const std::string kNotJpeg = "Cannot read JPEG file \"{}\": ";
const std::string kUnsupported = "Unsupported JPEG file \"{}\": ";

std::vector<TCase> Cases() {
    const std::string whole = Jpeg(Sized(96, 80));
    const std::size_t scan = testsupport::FindJpegMarker(whole, 0xDA);
    std::vector<TCase> cases = {
        {"plain.jpg", Bytes(whole), TOutcome::Embedded, "", 96, 80},
        {"zero bytes.jpg", Bytes(""), TOutcome::LeftOut, kNotJpeg + "Empty input file"},
        {"half downloaded.jpg", Bytes(whole.substr(0, scan + (whole.size() - scan) / 2)),
         TOutcome::EmbeddedIncomplete, ""},
        {"end marker lost.jpg", Bytes(whole.substr(0, whole.size() - 2)),
         TOutcome::EmbeddedIncomplete, ""},
        {"header only.jpg", Bytes(whole.substr(0, scan)), TOutcome::LeftOut,
         kNotJpeg + "Premature end of JPEG file"},
        {"png renamed.jpg", Bytes("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"), TOutcome::LeftOut,
         kNotJpeg + "Not a JPEG file: starts with 0x89 0x50"},
        {"start and end only.jpg", Bytes("\xFF\xD8\xFF\xD9"), TOutcome::LeftOut,
         kNotJpeg + "JPEG datastream contains no image"},
        {"garbage after start.jpeg", Bytes("\xFF\xD8 garbage garbage"), TOutcome::LeftOut,
         kNotJpeg + "Premature end of JPEG file"},
        {"twelve bit.jpg", Bytes(WithPrecision(12)), TOutcome::LeftOut,
         kUnsupported + "12-bit samples; only 8-bit JPEG can be put in a PDF"},
        {"lossless.jpg", Bytes(WithFrameMarker(0xC3)), TOutcome::LeftOut,
         kUnsupported + "lossless JPEG (SOF3) cannot be put in a PDF"},
        {"hierarchical.jpg", Bytes(WithFrameMarker(0xC5)), TOutcome::LeftOut,
         kUnsupported + "hierarchical JPEG (SOF5) cannot be put in a PDF"},
        {"grey progressive.JPEG", Bytes([] {
             JpegFixture fixture;
             fixture.Colour = testsupport::JpegColour::Gray;
             fixture.Progressive = true;
             return Jpeg(fixture);
         }()),
         TOutcome::Embedded, "", 64, 48},
        {"junk after the end.jpg", Bytes([] {
             JpegFixture fixture;
             fixture.Trailing = "junk after the end marker";
             return Jpeg(fixture);
         }()),
         TOutcome::Embedded, "", 64, 48},
        // The A4 rule would make the short side 0 units.
        {"long and thin.jpg", Bytes(Jpeg(Sized(1, 65000))), TOutcome::Embedded, "", 1, 841},
        {"wide and flat.jpg", Bytes(Jpeg(Sized(65000, 1))), TOutcome::Embedded, "", 595, 1},
        {"with spaces  and  more.jpg", Bytes(whole), TOutcome::Embedded, ""},
        {"quotes 'single' \"double\".jpg", Bytes(whole), TOutcome::Embedded, ""},
        {"$(touch pwned) `touch pwned`; touch pwned.jpg", Bytes(whole), TOutcome::Embedded, ""},
        {"new\nline.jpg", Bytes(whole), TOutcome::Embedded, ""},
        {"\x1B[2J\x1B[31mred.jpg", Bytes(whole), TOutcome::Embedded, ""},
        {"写真 ２０２４.jpg", Bytes(whole), TOutcome::Embedded, ""},
        {"latin1 caf\xE9.jpg", Bytes(whole), TOutcome::Embedded, ""},
        {"new\nline broken.jpg", Bytes("not a picture"), TOutcome::LeftOut,
         kNotJpeg + "Not a JPEG file: starts with 0x6e 0x6f"},
        {"link to a photo.jpg",
         [whole](const std::string& path) {
             WriteFile(path + ".target", whole);
             fs::create_symlink(path + ".target", path);
         },
         TOutcome::Embedded, ""},
        {"fifo.jpg", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         TOutcome::Skipped, "not a regular file"},
        {"photo.jpg", [](const std::string& path) { fs::create_directory(path); },
         TOutcome::Skipped, "a folder, not a file"},
        {"dangling.jpg", [](const std::string& path) { fs::create_symlink("nowhere.jpg", path); },
         TOutcome::Skipped, "a link to a file that does not exist"},
        {"notes.txt", Bytes(whole), TOutcome::Skipped, "not a .jpg or .jpeg file"},
        {"jpg", Bytes(whole), TOutcome::Skipped, "not a .jpg or .jpeg file"},
        {"never made.jpg", [](const std::string&) {}, TOutcome::Skipped, "no such file"},
    };
    // Root reads every file whatever its permission bits say.
    if (geteuid() != 0)
        cases.push_back({"unreadable.jpg",
                         [whole](const std::string& path) {
                             WriteFile(path, whole);
                             ASSERT_EQ(chmod(path.c_str(), 0), 0);
                         },
                         TOutcome::LeftOut, "Cannot open file \"{}\": Permission denied"});
    return cases;
}

bool Refused(TOutcome outcome) {
    return outcome == TOutcome::LeftOut || outcome == TOutcome::Skipped;
}

CommandResult Batch(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {PICTOBIND_EXE, "--batch"});
    return RunCommand(arguments);
}

std::string PdfBeside(const std::string& path) {
    return fs::path(path).replace_extension(".pdf").string();
}

// The line the batch command writes for a case, naming its file as shown.
std::string ExpectedLine(const TCase& c, const std::string& path) {
    switch (c.Expected) {
    case TOutcome::LeftOut:
        return "pictobind: left out " + ShownSafely(path) + ": " +
               Format(c.Reason, ShownSafely(path)) + "\n";
    case TOutcome::Skipped:
        return "pictobind: skipped " + ShownSafely(path) + ": " + c.Reason + "\n";
    case TOutcome::EmbeddedIncomplete:
        return "pictobind: incomplete " + ShownSafely(path) +
               ": the file ends before its picture does; only the part that arrived shows\n";
    case TOutcome::Embedded:
        break;
    }
    return "";
}

// The names under a folder with their sizes and modification times.
std::string Snapshot(const std::string& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat status {};
        lstat(entry.path().c_str(), &status);
        std::ostringstream line;
        line << entry.path().string() << ' ' << status.st_size << ' ' << status.st_mtim.tv_sec
             << '.' << status.st_mtim.tv_nsec;
        entries.push_back(line.str());
    }
    std::sort(entries.begin(), entries.end());
    std::string text;
    for (const auto& entry : entries)
        text += entry + "\n";
    return text;
}

// What is wrong with a PDF the batch command wrote; empty when nothing is.
// qpdf may find a damaged image only in a file whose picture ends early. The
// tools read a copy under a plain name (Ghostscript opens no name that is not
// UTF-8).
std::string PdfFaults(const std::string& written, bool incomplete, const TempDir& scratch) {
    const std::string pdf = scratch.file("checked.pdf");
    fs::copy_file(written, pdf, fs::copy_options::overwrite_existing);
    std::string faults;
    const CommandResult check = RunCommand({"qpdf", "--check", pdf});
    if (check.ExitCode != 0 && !(incomplete && check.ExitCode == 3))
        faults += "qpdf --check exit " + std::to_string(check.ExitCode) + ":\n" + check.Output;
    const CommandResult render =
        RunCommand({"gs", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=nullpage", pdf});
    std::istringstream lines(render.Output);
    for (std::string line; std::getline(lines, line);)
        if (line.find("****") != std::string::npos || line.find("rror") != std::string::npos ||
            line.find("arning") != std::string::npos)
            faults += "gs: " + line + "\n";
    if (render.ExitCode != 0) faults += "gs exit " + std::to_string(render.ExitCode) + "\n";
    fs::remove(pdf);
    return faults;
}

// The size of each page in points, as pdfinfo reports it ("Page size: 1 x 841 pts").
std::vector<std::string> PageSizes(const std::string& pdf) {
    const CommandResult info = RunCommand({"pdfinfo", "-l", "100000", pdf});
    std::vector<std::string> sizes;
    std::istringstream lines(info.Output);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find(" size: ");
        if (line.rfind("Page ", 0) == 0 && at != std::string::npos)
            sizes.push_back(line.substr(line.find_first_not_of(' ', at + 6)));
    }
    return sizes;
}

class BatchRobustness : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"qpdf", "gs", "pdfinfo"})
            if (!HaveTool(tool)) GTEST_SKIP() << tool << " missing";
    }
    // Makes each case's file in a folder of its own; returns the paths.
    std::vector<std::string> MakeFiles(const std::vector<TCase>& cases) {
        std::vector<std::string> paths;
        for (std::size_t n = 0; n < cases.size(); ++n) {
            const std::string folder = Dir.file(std::to_string(n));
            fs::create_directory(folder);
            paths.push_back(folder + "/" + cases[n].Name);
            cases[n].Make(paths.back());
        }
        return paths;
    }
    TempDir Dir;
    TempDir Scratch;
};

} // namespace

TEST_F(BatchRobustness, EachFileAloneIsTakenOrRefusedAsThePolicySays) {
    const std::vector<TCase> cases = Cases();
    const std::vector<std::string> paths = MakeFiles(cases);
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const TCase& c = cases[n];
        const std::string& path = paths[n];
        SCOPED_TRACE(ShownSafely(c.Name));
        const std::string folder = fs::path(path).parent_path().string();
        const std::string before = Snapshot(folder);
        const CommandResult result = Batch({path});
        const std::string line = ExpectedLine(c, path);
        if (Refused(c.Expected)) {
            EXPECT_EQ(result.ExitCode, 1);
            const std::string last =
                c.Expected == TOutcome::Skipped
                    ? "pictobind: no PDF written: no JPEG file (.jpg or .jpeg) was given\n"
                    : "pictobind: No PDF written: none of the files could be read\n";
            EXPECT_EQ(result.Output, line + last);
            EXPECT_EQ(Snapshot(folder), before) << "nothing is created or touched";
            continue;
        }
        const std::string pdf = PdfBeside(path);
        EXPECT_EQ(result.ExitCode, 0);
        // The written file's path goes to standard output as it is, for scripts.
        EXPECT_EQ(result.Output, line + pdf + "\n");
        ASSERT_TRUE(fs::is_regular_file(pdf));
        EXPECT_EQ(PdfFaults(pdf, c.Expected == TOutcome::EmbeddedIncomplete, Scratch), "");
        const std::vector<std::string> sizes = PageSizes(pdf);
        ASSERT_EQ(sizes.size(), 1u);
        if (c.PageWidth != 0) {
            EXPECT_EQ(sizes[0],
                      std::to_string(c.PageWidth) + " x " + std::to_string(c.PageHeight) + " pts");
        }
    }
    for (const auto& entry : fs::recursive_directory_iterator(Dir.path()))
        EXPECT_NE(entry.path().filename(), "pwned") << "a name reached a shell";
    EXPECT_FALSE(fs::exists("pwned")) << "a name reached a shell";
}

TEST_F(BatchRobustness, AllFilesTogetherGiveOnePageForEachTakenFileAndALineForEachOther) {
    const std::vector<TCase> cases = Cases();
    const std::vector<std::string> paths = MakeFiles(cases);
    const std::string pdf = Dir.file("all.pdf");
    std::vector<std::string> arguments = {"-o", pdf, "--"};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    const CommandResult all = Batch(arguments);
    EXPECT_EQ(all.ExitCode, 0);
    // Skipped files are named first (they are never read), then what the job
    // left out, then the incomplete ones, each in list order.
    std::string expected;
    for (const TOutcome kind :
         {TOutcome::Skipped, TOutcome::LeftOut, TOutcome::EmbeddedIncomplete}) {
        for (std::size_t n = 0; n < cases.size(); ++n)
            if (cases[n].Expected == kind) expected += ExpectedLine(cases[n], paths[n]);
    }
    EXPECT_EQ(all.Output, expected + pdf + "\n");
    std::size_t taken = 0;
    for (const TCase& c : cases)
        taken += Refused(c.Expected) ? 0 : 1;
    EXPECT_EQ(PageSizes(pdf).size(), taken);
    EXPECT_EQ(PdfFaults(pdf, true, Scratch), "");
}

TEST_F(BatchRobustness, AListWithNothingToEmbedLeavesTheOutputAlone) {
    std::vector<TCase> refused;
    for (TCase& c : Cases())
        if (Refused(c.Expected)) refused.push_back(std::move(c));
    const std::vector<std::string> paths = MakeFiles(refused);
    const std::string pdf = Dir.file("previous.pdf");
    WriteFile(pdf, "%PDF-1.2 the previous file\r\n");
    const std::string before = Snapshot(Dir.path().string());

    // Named or beside the first file that is read: the same.
    for (const bool named : {true, false}) {
        std::vector<std::string> arguments;
        if (named) arguments.push_back("--output=" + pdf);
        arguments.insert(arguments.end(), paths.begin(), paths.end());
        const CommandResult result = Batch(arguments);
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_NE(
            result.Output.find("pictobind: No PDF written: none of the files could be read\n"),
            std::string::npos)
            << result.Output;
        EXPECT_EQ(Snapshot(Dir.path().string()), before) << (named ? "named" : "beside");
    }
    EXPECT_EQ(ReadFile(pdf), "%PDF-1.2 the previous file\r\n");
}
