// Files of the writer checked by real PDF tools: structure (qpdf), rendering
// (pdftoppm), outline listing (mutool) and document properties (pdfinfo).

#include "pdf/PdfDoc.h"

#include "platform/CodePage.h"
#include "support/PdfLayout.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::RunCommand;

// Writes the whole document to a file at path and closes it, so the external tools that run next
// read a complete file.
void SaveTo(TPdfDoc& doc, const std::string& path) {
    auto file = TFileStream::Create(path);
    doc.SaveToStream(file);
    file.Close();
}

// Requires three signs of a clean qpdf structure check: exit code 0, its no-errors line, and no
// WARNING anywhere in the output; the output is attached to each failure.
void ExpectQpdfClean(const std::string& path) {
    const auto result = RunCommand({"qpdf", "--check", path});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_NE(result.Output.find("No syntax or stream encoding errors found"), std::string::npos)
        << result.Output;
    EXPECT_EQ(result.Output.find("WARNING"), std::string::npos) << result.Output;
}

// Emits one text object at x, y. SetFont must come first, because the resource name used before Tf
// is read from the "Name" entry of the font the canvas attribute holds at that moment.
void WriteText(TPdfCanvas& canvas, const std::string& font, float size, int x, int y,
               const std::string& text) {
    canvas.SetFont(font, size);
    const TPdfFont* selected = canvas.Attribute().Font();
    const std::string resource = selected->Data()->LookupName("Name")->Value();
    canvas.WriteString("BT\n/" + resource + " " + FormatPdfReal(size) + " Tf\n" +
                       std::to_string(x) + " " + std::to_string(y) + " Td\n(" +
                       EscapeLiteral(text) + ") Tj\nET\n");
}

class PdfReaders : public testing::Test {
protected:
    // GTEST_SKIP inside SetUp skips the test body, so a machine missing any of the four tools
    // reports these tests as skipped rather than failed.
    void SetUp() override {
        for (const char* tool : {"qpdf", "pdftoppm", "mutool", "pdfinfo"}) {
            if (!testsupport::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
        }
    }
    testsupport::TempDir Dir;
};

TEST_F(PdfReaders, SmallFileWithStreamPassesQpdf) {
    TPdfDoc doc;
    doc.NewDocument();
    doc.AddPage();
    doc.GetCanvas()->WriteString("0 0 m 100 100 l S\n");
    const std::string path = Dir.file("small.pdf");
    SaveTo(doc, path);
    EXPECT_EQ(testsupport::PdfLayoutFault(testsupport::ReadFile(path)), "");
    ExpectQpdfClean(path);
}

TEST_F(PdfReaders, MultiPageTextInThreeFontsWithTwoLevelOutline) {
    TPdfDoc doc;
    doc.SetUseOutlines(true);
    doc.NewDocument();
    TPdfOutlineRoot* root = doc.GetOutlineRoot();
    const std::vector<std::string> fonts = {"Arial", "Times-Bold", "FixedWidth-Italic"};
    for (int page = 0; page < 3; ++page) {
        doc.AddPage();
        TPdfCanvas& canvas = *doc.GetCanvas();
        for (int line = 0; line < 3; ++line) {
            // Each of the three lines uses another font and sits 20 units below the one before: y
            // is 720, 700, then 680.
            WriteText(canvas, fonts[static_cast<std::size_t>(line)], 12, 72, 720 - 20 * line,
                      "Hello (page " + std::to_string(page + 1) + ")");
        }
        // The chapter gets a default destination and is passed true; the section under it gets a
        // FitH destination whose Top is 700.
        TPdfOutlineEntry* chapter =
            root->AddChild("Chapter " + std::to_string(page + 1), doc.CreateDestination(), true);
        TPdfDestination* fit = doc.CreateDestination();
        fit->SetDestinationType(dtFitH);
        fit->SetElement(TPdfDestination::Top, 700);
        chapter->AddChild("Section " + std::to_string(page + 1) + ".1", fit);
    }
    const std::string path = Dir.file("multi.pdf");
    SaveTo(doc, path);
    EXPECT_EQ(testsupport::PdfLayoutFault(testsupport::ReadFile(path)), "");
    ExpectQpdfClean(path);

    // With three pages pdftoppm names its files page-1.png to page-3.png, so the last one existing
    // shows every page was rendered; any output at all counts as a warning.
    const auto render = RunCommand({"pdftoppm", "-r", "20", "-png", path, Dir.file("page")});
    EXPECT_EQ(render.ExitCode, 0) << render.Output;
    EXPECT_EQ(render.Output, "") << "pdftoppm printed warnings";
    EXPECT_TRUE(std::filesystem::exists(Dir.file("page-3.png")));

    const auto outline = RunCommand({"mutool", "show", path, "outline"});
    EXPECT_EQ(outline.ExitCode, 0) << outline.Output;
    for (const char* title : {"Chapter 1", "Section 1.1", "Chapter 3", "Section 3.1"})
        EXPECT_NE(outline.Output.find(title), std::string::npos) << outline.Output;
    // The sections sit one level below their chapters.
    EXPECT_LT(outline.Output.find("Chapter 2"), outline.Output.find("Section 2.1"));
}

class CodePageScope {
public:
    // Saves the current code page before switching, so the destructor puts it back even when the
    // test fails.
    explicit CodePageScope(TCodePage codePage) : Saved(ActiveCodePage()) {
        SetActiveCodePage(codePage);
    }
    ~CodePageScope() { SetActiveCodePage(Saved); }

private:
    TCodePage Saved;
};

// Returns the text after "Title:" (six characters) up to the line end, with leading spaces
// removed; when pdfinfo prints no title line it returns a marker plus the whole output, so the
// failing comparison shows what pdfinfo said.
std::string PdfInfoTitle(const std::string& path) {
    const auto info = RunCommand({"pdfinfo", "-enc", "UTF-8", path});
    const auto at = info.Output.find("Title:");
    if (at == std::string::npos) return "(no title) " + info.Output;
    const auto end = info.Output.find('\n', at);
    std::string title = info.Output.substr(at + 6, end - at - 6);
    title.erase(0, title.find_first_not_of(' '));
    return title;
}

struct TitleCase {
    const char* Name;
    TCodePage CodePage;
    const char* Title; // in the code page
};

// Deriving from PdfReaders gives each case the tool check and the temporary directory.
class JapaneseTitle : public PdfReaders, public testing::WithParamInterface<TitleCase> {};

TEST_P(JapaneseTitle, ShowsInDocumentProperties) {
    // The scope stays active through SaveTo, and the type tests show text is converted by the
    // active code page when it is written, not when it is set.
    CodePageScope scope(GetParam().CodePage);
    TPdfDoc doc;
    doc.SetUseOutlines(true);
    doc.NewDocument();
    doc.AddPage();
    doc.GetInfo()->SetTitle(GetParam().Title);
    doc.GetOutlineRoot()->AddChild(GetParam().Title, doc.CreateDestination());
    const std::string path = Dir.file("title.pdf");
    SaveTo(doc, path);
    ExpectQpdfClean(path);
    // Both cases, the UTF-8 bytes and the Shift-JIS bytes, must come out of pdfinfo and mutool as
    // this same UTF-8 title.
    const std::string expected = "\xE5\x86\x99\xE7\x9C\x9F\xE9\x9B\x86 2024"; // 写真集 2024
    EXPECT_EQ(PdfInfoTitle(path), expected);
    const auto outline = RunCommand({"mutool", "show", path, "outline"});
    EXPECT_NE(outline.Output.find("\"" + expected + "\""), std::string::npos) << outline.Output;
}

// The last argument names each instance after its case's Name, so the test names end in Utf8 and
// ShiftJis.
INSTANTIATE_TEST_SUITE_P(CodePages, JapaneseTitle,
                         testing::Values(TitleCase{"Utf8", TCodePage::cpUTF8,
                                                   "\xE5\x86\x99\xE7\x9C\x9F\xE9\x9B\x86 2024"},
                                         TitleCase{"ShiftJis", TCodePage::cpShiftJIS,
                                                   "\x8E\xCA\x90\x5E\x8F\x57 2024"}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
