// A document writing Shift-JIS text in composite fonts is a valid PDF whose
// Japanese a real renderer draws.

#include "pdf/PdfDoc.h"
#include "pdf/PdfJpFonts.h"

#include "FontsTestSupport.h"
#include "support/JpegFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using fontstest::TCodePageGuard;

namespace {

// 日本語のテキスト、あいう in Shift-JIS.
const std::string kJapaneseLine = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83"
                                  "\x67\x81\x41\x82\xA0\x82\xA2\x82\xA4";

// The leftmost and rightmost columns with a dark pixel between two rows, or
// {-1, -1} when the band is blank.
std::pair<int, int> InkExtent(const testsupport::RgbImage& image, int top, int bottom) {
    int left = -1;
    int right = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.Width; ++x)
            if (image.At(x, y)[1] < 128) {
                if (left < 0 || x < left) left = x;
                right = std::max(right, x);
            }
    return {left, right};
}

// The text operators of one line: baseline at y, starting at x = 40.
std::string TextLine(int y, const std::string& shiftJIS) {
    std::string hex;
    for (const unsigned char byte : shiftJIS) {
        static const char digits[] = "0123456789ABCDEF";
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return "BT\n40 " + std::to_string(y) + " Td\n<" + hex + "> Tj\nET\n";
}

TEST(CompositeFontDocument, JapaneseLinesPassQpdfAndRender) {
    if (!testsupport::HaveTool("qpdf") || !testsupport::HaveTool("pdftoppm"))
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    TCodePageGuard shiftJIS(TCodePage::cpShiftJIS);

    TPdfDoc doc;
    doc.NewDocument();
    doc.AddPage();
    TPdfCanvas& canvas = *doc.GetCanvas();
    canvas.SetFont("Gothic", 24);
    canvas.WriteString(TextLine(760, kJapaneseLine));
    canvas.SetFont("PMincyo", 24);
    canvas.WriteString(TextLine(700, kJapaneseLine));
    // Measuring agrees with the fonts: full width in Gothic, proportional kana in PMincyo.
    EXPECT_EQ(doc.GetFont("Gothic")->GetCharWidth(kJapaneseLine, 1), 1000);
    EXPECT_EQ(doc.GetFont("PMincyo")->GetCharWidth(kJapaneseLine, 19), 941);

    TMemoryStream pdf;
    doc.SaveToStream(pdf);
    testsupport::TempDir dir;
    const std::string file = dir.file("japanese.pdf");
    testsupport::WriteFile(file, pdf.ToString());

    const auto check = testsupport::RunCommand({"qpdf", "--check", file});
    EXPECT_EQ(check.ExitCode, 0) << check.Output;

    const auto render = testsupport::RenderPage("pdftoppm", file);
    ASSERT_GT(render.Image.Width, 0) << render.Output;
    EXPECT_EQ(render.Output.find("Error"), std::string::npos) << render.Output;
    const testsupport::RgbImage& page = render.Image;
    ASSERT_EQ(page.Height, 842);

    // Baselines at 760 and 700 from the bottom: rows 82 and 142 from the top.
    // Twelve characters of 24 points span far more than 150 pixels.
    for (const auto& [name, baselineRow] : {std::pair{"Gothic", 82}, std::pair{"PMincyo", 142}}) {
        const auto [left, right] = InkExtent(page, baselineRow - 24, baselineRow + 6);
        EXPECT_GE(left, 36) << name;
        EXPECT_LT(left, 60) << name;
        EXPECT_GT(right - left, 150) << name;
    }
    // Nothing else is drawn.
    EXPECT_EQ(InkExtent(page, 160, page.Height).first, -1);
}

} // namespace
