// Photos turned upright by their Exif orientation in the window: the setting
// that turns it off, its check box, and the preview.

#include "app/ConversionJob.h"
#include "app/Preview.h"
#include "app/Rw_ini.h"
#include "app/Unit1.h"

#include "AppTestSupport.h"
#include "support/JpegFixtures.h"
#include "support/TestSupport.h"
#include "support/UprightImage.h"

#include <QCheckBox>
#include <QFontMetrics>

#include <gtest/gtest.h>

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Qt pads each scanline to a multiple of four bytes, so copying only width × 3 bytes per row gives
// a tightly packed buffer the fixture helpers can compare; for a width of 17, each row copies 51
// of its 52 bytes.
testsupport::RgbImage ToRgb(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    testsupport::RgbImage result;
    result.Width = rgb.width();
    result.Height = rgb.height();
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = rgb.constScanLine(y);
        result.Pixels.insert(result.Pixels.end(), row, row + std::size_t(rgb.width()) * 3);
    }
    return result;
}

} // namespace

// Reading leaves AutoRotate at 1 unless an [App] entry parses to zero. The cases show section and
// key names matched regardless of case, spaces around them trimmed, and a hex 0x0 read as zero. An
// unparsable or empty value keeps the default, and the same key under [Pos] is ignored.
TEST(AutoRotateSetting, IsOnUnlessTheFileSaysZero) {
    const struct {
        const char* Text;
        int Expected;
    } cases[] = {
        {"", 1},
        {"[App]\nDoLaunch=1\n", 1},
        {"[App]\nAutoRotate=0\n", 0},
        {"[App]\nAutoRotate=1\n", 1},
        {"[app]\n autorotate = 0x0 \n", 0},
        {"[App]\nAutoRotate=abc\n", 1},
        {"[App]\nAutoRotate=\n", 1},
        {"[Pos]\nAutoRotate=0\n", 1},
    };
    // Streaming the text into the failure message shows which case broke, since all the cases run
    // inside one test.
    for (const auto& c : cases)
        EXPECT_EQ(ReadSettingsText(c.Text).AutoRotate, c.Expected) << c.Text;
}

// With an empty file and AutoRotate 1, no AutoRotate line appears, so only a value other than 1,
// or a key already present, gets written. An existing line is rewritten where it stands, sections
// keep their order, and a value such as 7 goes out unchanged.
TEST(AutoRotateSetting, IsWrittenWhenOffOrAlreadyInTheFile) {
    const struct {
        const char* Text;
        int AutoRotate;
        const char* Expected;
    } cases[] = {
        {"", 1, "[Pos]\nTop=1\nLeft=2\n\n[App]\nDoLaunch=0\n"},
        {"", 0, "[Pos]\nTop=1\nLeft=2\n\n[App]\nDoLaunch=0\nAutoRotate=0\n"},
        {"[App]\nAutoRotate=0\n[Pos]\n", 1,
         "[App]\nAutoRotate=1\nDoLaunch=0\n[Pos]\nTop=1\nLeft=2\n"},
        {"[App]\nAutoRotate=7\n", 7, "[App]\nAutoRotate=7\nDoLaunch=0\n\n[Pos]\nTop=1\nLeft=2\n"},
    };
    for (const auto& c : cases) {
        // The braces fill Top, Left, DoLaunch and AutoRotate in that order, which is why every
        // expected text holds Top=1, Left=2 and DoLaunch=0.
        TSettingsValues values{1, 2, 0, c.AutoRotate};
        EXPECT_EQ(WriteSettingsText(c.Text, values), c.Expected) << c.Text;
    }
}

TEST(AutoRotateSetting, CheckBoxFollowsTheFileAndIsWrittenBack) {
    TempDir dir;
    TRecordingShell shell;
    {
        // The settings path does not exist yet, so the form starts from the defaults and the box
        // must be ticked to match AutoRotate 1.
        TForm1 form(shell, dir.file("p.ini"), {});
        EXPECT_TRUE(form.CheckBox2->isChecked()) << "ticked without a settings file";
        EXPECT_EQ(form.CheckBox2->text(), "写真の向きを自動で補正する");
        EXPECT_EQ(form.CheckBox2->parentWidget(), form.TabSheet2);
        EXPECT_EQ(form.CheckBox2->geometry(), QRect(16, 40, 249, 17));
        const QFontMetrics metrics(form.CheckBox2->font());
        // Adding 20 to the caption's width keeps room for the box itself, so a font whose text
        // runs wider fails here instead of clipping the caption.
        EXPECT_LE(metrics.horizontalAdvance(form.CheckBox2->text()) + 20, 249)
            << "the caption fits beside the box";
        // Unticking changes form.Settings at once, before any save, so the value is checked while
        // the form is still open.
        form.CheckBox2->setChecked(false);
        EXPECT_EQ(form.Settings.AutoRotate, 0);
        // Closing writes the settings file. The block ends the form's life before the file is
        // read, and AutoRotate=0 appears in it only because the box was cleared.
        form.close();
    }
    EXPECT_EQ(ReadFile(dir.file("p.ini")),
              "[Pos]\nTop=0\nLeft=0\n\n[App]\nDoLaunch=0\nAutoRotate=0\n");
    // A second form over the same file must read AutoRotate=0 back and start unticked; ticking
    // again sets the value to 1.
    TForm1 again(shell, dir.file("p.ini"), {});
    EXPECT_FALSE(again.CheckBox2->isChecked());
    again.CheckBox2->setChecked(true);
    EXPECT_EQ(again.Settings.AutoRotate, 1);
}

// The parameter is the raw Orientation tag from 0 to 9, so two of the values fall outside 1 to 8.
class UprightPreview : public testing::TestWithParam<int> {};

// The preview shows each orientation as a viewer shows it, and the preview's
// box takes the turned picture's proportions.
TEST_P(UprightPreview, TurnsThePictureAsTheTagSays) {
    const int tag = GetParam();
    TempDir dir;
    testsupport::JpegFixture fixture;
    fixture.Width = 48;
    fixture.Height = 32;
    fixture.Orientation = tag;
    const std::string path = dir.file("p.jpg");
    testsupport::WriteJpeg(path, fixture);
    // Tags outside 1 to 8 are expected to show as tag 1, untouched: tag 9 gives shown 1 and a 48 ×
    // 32 reference.
    const int shown = tag >= 1 && tag <= 8 ? tag : 1;
    const auto stored = testsupport::DecodeJpegFile(path);

    // Without its third argument the loader turns the picture; the later call passing false keeps
    // it as stored.
    const TPreviewPicture upright = LoadPreviewPicture(path, 200);
    const auto difference =
        testsupport::CompareImages(ToRgb(upright.Image), testsupport::TurnUpright(stored, shown));
    ASSERT_TRUE(difference.SameSize);
    // The comparison accepts a mean difference below 2.0 rather than demanding equal pixels.
    EXPECT_LT(difference.Mean, 2.0);
    // Tags 5 to 8 include a quarter turn, so width and height trade places: 48 × 32 stored shows
    // as 32 × 48, while tags 0 to 4 and 9 keep 48 × 32.
    const bool swaps = shown >= 5;
    EXPECT_EQ(QSize(upright.Width, upright.Height), swaps ? QSize(32, 48) : QSize(48, 32));

    const TPreviewPicture asStored = LoadPreviewPicture(path, 200, false);
    EXPECT_LT(testsupport::CompareImages(ToRgb(asStored.Image), stored).Mean, 2.0);
    EXPECT_EQ(QSize(asStored.Width, asStored.Height), QSize(48, 32));
}

// Range excludes its end, giving tags 0 through 9.
INSTANTIATE_TEST_SUITE_P(Tags, UprightPreview, testing::Range(0, 10));

// A 400 × 300 picture with tag 6 shows as 300 × 400, so the image box is 150 × 200 when turned and
// 200 × 150 when not. Toggling the box refits the shown picture without dropping the file again.
TEST(UprightPreview, TheWindowShowsAPortraitPhotoUprightUntilTheBoxIsCleared) {
    TempDir dir;
    testsupport::JpegFixture fixture;
    fixture.Width = 400;
    fixture.Height = 300;
    fixture.Orientation = 6;
    testsupport::WriteJpeg(dir.file("phone.jpg"), fixture);
    TRecordingShell shell;
    TForm1 form(shell, dir.file("p.ini"), {});
    // Calling the drop handler directly loads the file as a drop onto the window would.
    form.FileDrop1FileDrop(form.FileDrop1.get(), 1, {dir.file("phone.jpg")}, 0, 0);
    EXPECT_EQ(form.Image1->geometry(), QRect(1, 1, 150, 200));
    form.CheckBox2->setChecked(false);
    EXPECT_EQ(form.Image1->geometry(), QRect(1, 1, 200, 150));
    form.CheckBox2->setChecked(true);
    EXPECT_EQ(form.Image1->geometry(), QRect(1, 1, 150, 200));
}

// ------------------------------------------------------------ the job

namespace {

// Pure turns (tags 3, 6 and 8) go into the page's Rotate entry with a plain placement. The
// mirrored tags 2, 4, 5 and 7 are drawn through a flipping or axis-swapping cm matrix, with 5 and
// 7 on a 32 × 48 box. Tags 0 and 9 come out as tag 1.
struct TJobCase {
    int Tag;
    const char* MediaBox;  // as laid out, before the turn
    const char* Rotate;    // the page's Rotate entry, or "" for none
    const char* Placement; // the image's cm line
};

// A stored picture of 48 × 32 pixels, small enough for no scaling. Negative
// numbers in content are cut toward zero at the second decimal (-48 reads -47.99).
const TJobCase kJobCases[] = {
    {1, "[0 0 48 32 ]", "", "48 0 0 32 0 0 cm"},
    {2, "[0 0 48 32 ]", "", "-47.99 0 0 32 48 0 cm"},
    {3, "[0 0 48 32 ]", "/Rotate 180", "48 0 0 32 0 0 cm"},
    {4, "[0 0 48 32 ]", "", "48 0 0 -31.99 0 32 cm"},
    {5, "[0 0 32 48 ]", "", "0 -47.99 -31.99 0 32 48 cm"},
    {6, "[0 0 48 32 ]", "/Rotate 90", "48 0 0 32 0 0 cm"},
    {7, "[0 0 32 48 ]", "", "0 48 32 0 0 0 cm"},
    {8, "[0 0 48 32 ]", "/Rotate 270", "48 0 0 32 0 0 cm"},
    {0, "[0 0 48 32 ]", "", "48 0 0 32 0 0 cm"},
    {9, "[0 0 48 32 ]", "", "48 0 0 32 0 0 cm"},
};

// Returns the text from the first occurrence of from, included, up to the next occurrence of to
// after it, or an empty string when from is absent. If to is absent, npos minus start makes substr
// run to the end of the text.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const auto start = text.find(from);
    if (start == std::string::npos) return "";
    return text.substr(start, text.find(to, start) - start);
}

} // namespace

class UprightJob : public testing::TestWithParam<TJobCase> {};

TEST_P(UprightJob, PageRotateOrImageMatrixAndTheRenderingMatchTheTag) {
    const TJobCase& c = GetParam();
    TempDir dir;
    testsupport::JpegFixture fixture;
    fixture.Width = 48;
    fixture.Height = 32;
    fixture.Orientation = c.Tag;
    // Even tags get big-endian Exif data and odd ones little-endian, so across the table both byte
    // orders are read.
    fixture.ExifBigEndian = c.Tag % 2 == 0; // both byte orders of the Exif data
    testsupport::WriteJpeg(dir.file("p.jpg"), fixture);
    TConversionJob job;
    job.CreatePdf({dir.file("p.jpg")}, dir.file("p.pdf"));
    const std::string pdf = ReadFile(dir.file("p.pdf"));

    // Requiring CRLF right after /Type /Page keeps the match off a /Type /Pages dictionary.
    const std::string page = Between(pdf, "/Type /Page\r\n", "endobj");
    EXPECT_NE(page.find("/MediaBox " + std::string(c.MediaBox)), std::string::npos) << page;
    const std::string tail = page.substr(page.find("/Contents"));
    // Contents must be the last entry apart from Rotate, which gets its own CRLF only when the
    // case has one; an empty Rotate leaves just the closing >>.
    EXPECT_EQ(tail, "/Contents 5 0 R\r\n" + std::string(*c.Rotate ? c.Rotate : "") +
                        (*c.Rotate ? "\r\n" : "") + ">>\r\n");
    // The placement sits inside a q … Q pair, directly before the image XObject is painted.
    EXPECT_NE(pdf.find("q\n" + std::string(c.Placement) + "\n/PDF_J0 Do\nQ\n"), std::string::npos);
    const std::string jpeg = ReadFile(dir.file("p.jpg"));
    // The file's bytes, Exif data included, must appear verbatim between stream and endstream.
    EXPECT_NE(pdf.find("stream\r\n" + jpeg + "\nendstream"), std::string::npos)
        << "the JPEG bytes are embedded unchanged";

    // Without pdftoppm only the PDF text checks run, and everything below is skipped.
    if (!testsupport::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
    const int shown = c.Tag >= 1 && c.Tag <= 8 ? c.Tag : 1;
    // The reference decodes the exact embedded bytes and turns them by the shown tag; rendered
    // pages get a looser mean bound of 8.0.
    const auto expected = testsupport::TurnUpright(testsupport::DecodeJpeg(jpeg), shown);
    const auto rendered = testsupport::RenderPage("pdftoppm", dir.file("p.pdf"));
    const auto difference = testsupport::CompareImages(rendered.Image, expected);
    ASSERT_TRUE(difference.SameSize)
        << rendered.Output << rendered.Image.Width << "x" << rendered.Image.Height;
    EXPECT_LT(difference.Mean, 8.0);

    // With the setting off every picture is drawn as stored.
    job.AutoRotate = false;
    // The same job object is reused, so only AutoRotate differs from the first run. Every tag must
    // now give the stored box and matrix, with no Rotate key.
    job.CreatePdf({dir.file("p.jpg")}, dir.file("stored.pdf"));
    const std::string stored = ReadFile(dir.file("stored.pdf"));
    EXPECT_EQ(stored.find("/Rotate"), std::string::npos);
    EXPECT_NE(stored.find("/MediaBox [0 0 48 32 ]"), std::string::npos);
    EXPECT_NE(stored.find("q\n48 0 0 32 0 0 cm\n/PDF_J0 Do\nQ\n"), std::string::npos);
    const auto asStored = testsupport::RenderPage("pdftoppm", dir.file("stored.pdf"));
    EXPECT_LT(testsupport::CompareImages(asStored.Image, testsupport::DecodeJpeg(jpeg)).Mean, 8.0);
}

// Names become tag0 to tag9; each tag appears once in the table, so the names are unique.
INSTANTIATE_TEST_SUITE_P(Tags, UprightJob, testing::ValuesIn(kJobCases),
                         [](const testing::TestParamInfo<TJobCase>& info) {
                             return "tag" + std::to_string(info.param.Tag);
                         });

// The expected plan holds the page size as laid out, the page's Rotate, and the tag still to be
// drawn. That tag becomes 1 when Rotate does the whole turn, and a 0 × 0 picture still gets a 0 ×
// 0 page with the 90 turn.
TEST(PlanPage, FitsThePictureAsShownIntoA4) {
    const struct {
        int W, H, Tag;
        TPagePlan Expected;
    } cases[] = {
        // A phone photo held upright: a portrait page, laid out as stored and turned.
        {4032, 3024, 6, {{794, 595}, 90, 1}}, {4032, 3024, 8, {{794, 595}, 270, 1}},
        {4032, 3024, 1, {{595, 446}, 0, 1}},  {4032, 3024, 3, {{595, 446}, 180, 1}},
        {4032, 3024, 5, {{595, 794}, 0, 5}},  {4032, 3024, 7, {{595, 794}, 0, 7}},
        {4032, 3024, 2, {{595, 446}, 0, 2}},  {4032, 3024, 0, {{595, 446}, 0, 1}},
        {640, 480, 6, {{640, 480}, 90, 1}}, // 480 × 640 shown fits A4 unscaled
        {640, 480, 4, {{597, 448}, 0, 4}},    {0, 0, 6, {{0, 0}, 90, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlanPage(c.W, c.H, c.Tag), c.Expected) << c.W << "x" << c.H << " tag " << c.Tag;
        // Tags 5 and up swap the picture's sides before fitting. For 4032 × 3024 with tag 6, that
        // fits 3024 × 4032 into A4, which the tag-5 row shows as 595 × 794.
        const TPageSize shown = FitToA4(c.Tag >= 5 ? c.H : c.W, c.Tag >= 5 ? c.W : c.H);
        const TPagePlan plan = PlanPage(c.W, c.H, c.Tag);
        // A 90 or 270 turn shows the laid-out page sideways, so its sides are swapped back: 794 ×
        // 595 rotated 90 shows as 595 × 794, the fitted size.
        const bool turnedSideways = plan.Rotate == 90 || plan.Rotate == 270;
        const TPageSize asShown =
            turnedSideways ? TPageSize{plan.Size.Height, plan.Size.Width} : plan.Size;
        EXPECT_EQ(asShown, shown) << "the page as shown is the picture as shown, fitted";
    }
}
