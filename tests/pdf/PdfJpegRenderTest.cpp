// JPEG files of every kind embedded in real documents, checked by qpdf and shown
// by three renderers, each compared with the JPEG as libjpeg decodes it.

#include "pdf/PdfDoc.h"
#include "pdf/PdfJpegImage.h"
#include "platform/Jpeg.h"
#include "platform/Picture.h"
#include "support/JpegFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::JpegColour;
using testsupport::JpegFixture;

namespace {

// One parameter of the render test: the name used as the test's suffix, and the fixture the JPEG
// is written from.
struct RenderKind {
    std::string Name;
    JpegFixture Fixture;
};

// Lets gtest print a parameter by its name in failure messages instead of its raw bytes.
void PrintTo(const RenderKind& kind, std::ostream* out) {
    *out << kind.Name;
}

std::vector<RenderKind> RenderKinds() {
    // Every kind starts from the same 61 by 37 fixture and then applies its own change; the last
    // kind overrides the size as well.
    auto fixture = [](auto&& change) {
        JpegFixture s;
        s.Width = 61;
        s.Height = 37;
        change(s);
        return s;
    };
    // Names use only letters, digits and underscores because gtest accepts no other characters in
    // parameter names.
    return {
        {"baseline", fixture([](JpegFixture&) {})},
        {"progressive", fixture([](JpegFixture& s) { s.Progressive = true; })},
        {"gray", fixture([](JpegFixture& s) { s.Colour = JpegColour::Gray; })},
        {"adobe_cmyk", fixture([](JpegFixture& s) { s.Colour = JpegColour::AdobeCmyk; })},
        {"adobe_ycck", fixture([](JpegFixture& s) { s.Colour = JpegColour::AdobeYcck; })},
        {"restarts", fixture([](JpegFixture& s) { s.RestartInterval = 1; })},
        {"large_app_and_thumbnail", fixture([](JpegFixture& s) {
             s.AppBytes = 150000;
             s.Thumbnail = true;
             s.Comment = "a comment";
         })},
        {"trailing_bytes",
         fixture([](JpegFixture& s) { s.Trailing = std::string("\0\0\xFF\xD8xx", 6); })},
        {"exif_orientation", fixture([](JpegFixture& s) { s.Orientation = 6; })},
        {"large_progressive_gray", fixture([](JpegFixture& s) {
             s.Width = 300;
             s.Height = 200;
             s.Colour = JpegColour::Gray;
             s.Progressive = true;
         })},
    };
}

// A document of one page per JPEG, each page the picture's size with the picture
// drawn over all of it, as the program builds them.
void WriteDocument(const std::vector<std::string>& jpegPaths, const std::string& pdfPath) {
    TPdfDoc doc;
    doc.NewDocument();
    for (std::size_t i = 0; i < jpegPaths.size(); ++i) {
        TPicture picture;
        picture.LoadFromFile(jpegPaths[i]);
        doc.AddPage();
        TPdfCanvas* canvas = doc.GetCanvas();
        canvas->SetPageWidth(picture.Width());
        canvas->SetPageHeight(picture.Height());
        // Each page's image gets its own name, PDF_J0, PDF_J1 and so on, under which it is added
        // and then drawn. Drawing at 0,0 with the picture's size fills a page set to that same
        // size.
        const std::string name = "PDF_J" + std::to_string(i);
        doc.AddImage(name, ConvertImage(picture.Graphic(), "Pdf-Jpeg"));
        canvas->DrawXObject(name, 0, 0, static_cast<float>(picture.Width()),
                            static_cast<float>(picture.Height()));
    }
    // The stream is closed before returning so that callers read a finished file.
    auto file = TFileStream::Create(pdfPath);
    doc.SaveToStream(file);
    file.Close();
}

void ExpectQpdfAccepts(const std::string& pdfPath) {
    if (!testsupport::HaveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
    // The check needs both a zero exit code and qpdf's success message; on failure the output is
    // printed.
    const auto check = testsupport::RunCommand({"qpdf", "--check", pdfPath});
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    EXPECT_NE(check.Output.find("No syntax or stream encoding errors found"), std::string::npos)
        << check.Output;
}

struct Tolerance {
    // Mean and Max bound the average and the largest difference between a rendering and the
    // decoded JPEG.
    double Mean;
    int Max;
};

// Poppler decodes with a decoder of its own, off by a few levels here and there.
// CMYK goes through each renderer's own model of inks: MuPDF uses PDF's plain
// rule as the reference decoder does, poppler and Ghostscript differ widely in
// single colours but not on average; an inverted or mixed-up picture is off by
// more than 100 on average.
Tolerance ToleranceFor(const std::string& tool, bool cmyk) {
    // For example, a CMYK page rendered by pdftoppm or gs may differ anywhere by up to 255 but
    // must average within 40. mutool, and every renderer on non-CMYK pictures, gets a mean of 4
    // and a maximum of 16.
    if (cmyk && tool != "mutool") return {40, 255};
    return {4, 16};
}

void ExpectRendersAsDecoded(const std::string& pdfPath, int page, const std::string& jpegPath,
                            bool cmyk) {
    // The reference is the JPEG file decoded by the support code, not the PDF's stream.
    const testsupport::RgbImage expected = testsupport::DecodeJpegFile(jpegPath);
    for (const std::string tool : {"pdftoppm", "mutool", "gs"}) {
        SCOPED_TRACE(tool);
        // A renderer that is not installed is skipped without failing, so the check covers only
        // the tools present.
        if (!testsupport::HaveTool(tool)) continue;
        const auto rendered = testsupport::RenderPage(tool, pdfPath, page);
        // An ASSERT here ends the whole helper, so once one renderer fails or renders at another
        // size, the remaining ones are not tried.
        ASSERT_GT(rendered.Image.Width, 0) << rendered.Output;
        const auto difference = testsupport::CompareImages(rendered.Image, expected);
        ASSERT_TRUE(difference.SameSize)
            << rendered.Image.Width << "x" << rendered.Image.Height << " rendered";
        const Tolerance tolerance = ToleranceFor(tool, cmyk);
        EXPECT_LE(difference.Mean, tolerance.Mean);
        EXPECT_LE(difference.Max, tolerance.Max);
    }
}

bool IsCmyk(const JpegFixture& fixture) {
    // YCCK counts as CMYK because such pictures are declared DeviceCMYK as well.
    return fixture.Colour == JpegColour::AdobeCmyk || fixture.Colour == JpegColour::AdobeYcck;
}

} // namespace

class JpegInDocument : public testing::TestWithParam<RenderKind> {};

INSTANTIATE_TEST_SUITE_P(PdfJpegImage, JpegInDocument, testing::ValuesIn(RenderKinds()),
                         [](const auto& info) { return info.param.Name; });

TEST_P(JpegInDocument, PassesQpdfAndRendersAsLibjpegDecodesIt) {
    testsupport::TempDir dir;
    const std::string jpegPath = dir.file("photo.jpg");
    const std::string pdfPath = dir.file("photo.pdf");
    const std::string bytes = testsupport::WriteJpeg(jpegPath, GetParam().Fixture);
    WriteDocument({jpegPath}, pdfPath);

    const std::string pdf = testsupport::ReadFile(pdfPath);
    // Finding the whole file between the stream keywords shows that the stream is neither
    // re-encoded nor cut short, trailing and application data included.
    EXPECT_NE(pdf.find("stream\r\n" + bytes + "\nendstream"), std::string::npos)
        << "the file's bytes, all of them, are the stream data";
    ExpectQpdfAccepts(pdfPath);
    // Page numbers start at 1.
    ExpectRendersAsDecoded(pdfPath, 1, jpegPath, IsCmyk(GetParam().Fixture));
}

// Uses the fixture's default 64 by 48 CMYK picture. The /Name entry, absent from a converted image
// alone, must appear in the document right after Decode with nothing between.
TEST(PdfJpegImage, DecodeComesRightAfterBitsPerComponentAndBeforeTheName) {
    testsupport::TempDir dir;
    JpegFixture fixture;
    fixture.Colour = JpegColour::AdobeCmyk;
    const std::string bytes = testsupport::WriteJpeg(dir.file("cmyk.jpg"), fixture);
    WriteDocument({dir.file("cmyk.jpg")}, dir.file("cmyk.pdf"));
    const std::string pdf = testsupport::ReadFile(dir.file("cmyk.pdf"));
    EXPECT_NE(pdf.find("<<\r\n/Length " + std::to_string(bytes.size()) +
                       "\r\n/Filter [/DCTDecode ]\r\n/Type /XObject\r\n/Subtype /Image\r\n"
                       "/ColorSpace /DeviceCMYK\r\n/Width 64\r\n/Height 48\r\n"
                       "/BitsPerComponent 8\r\n/Decode [1 0 1 0 1 0 1 0 ]\r\n/Name /PDF_J0\r\n"
                       ">>\r\nstream\r\n"),
              std::string::npos);
}

TEST(PdfJpegImage, ColourGrayCmykAndProgressivePagesInOneDocument) {
    testsupport::TempDir dir;
    struct Page {
        std::string File;
        JpegColour Colour;
        bool Progressive;
        int Width, Height;
    };
    // Four pages of different sizes and kinds share one file, so each page's image must be found
    // under its own name at its own size.
    const Page pages[] = {{"colour.jpg", JpegColour::Rgb, false, 120, 80},
                          {"gray.jpg", JpegColour::Gray, false, 50, 90},
                          {"cmyk.jpg", JpegColour::AdobeCmyk, false, 70, 70},
                          {"progressive.jpg", JpegColour::Rgb, true, 99, 41}};
    std::vector<std::string> paths;
    for (const Page& page : pages) {
        JpegFixture fixture;
        fixture.Colour = page.Colour;
        fixture.Progressive = page.Progressive;
        fixture.Width = page.Width;
        fixture.Height = page.Height;
        paths.push_back(dir.file(page.File));
        testsupport::WriteJpeg(paths.back(), fixture);
    }
    WriteDocument(paths, dir.file("all.pdf"));
    ExpectQpdfAccepts(dir.file("all.pdf"));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        // Page i + 1 holds paths[i]; only the Adobe CMYK page gets the looser tolerances.
        ExpectRendersAsDecoded(dir.file("all.pdf"), static_cast<int>(i) + 1, paths[i],
                               pages[i].Colour == JpegColour::AdobeCmyk);
    }
}
