// Turned pages and turned or mirrored pictures: the bytes the page and the
// item write, and renderings of every orientation against the decoded JPEG
// turned the way the orientation says.

#include "report/PRJpegImage.h"

#include "platform/Jpeg.h"
#include "support/JpegFixtures.h"
#include "support/TestSupport.h"
#include "support/UprightImage.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::TempDir;

namespace {

// Page, layout panel and item at (0, 0), all width × height.
TPRJpegImage* MakeImagePage(TComponent& owner, int width, int height)
{
    // Like MakeImagePage in the image item tests, with n fixed at 0 and no page returned.
    auto* page = owner.CreateComponent<TPRPage>();
    page->SetName("PDF_P0");
    auto* panel = owner.CreateComponent<TPRLayoutPanel>();
    panel->SetParent(page);
    panel->SetName("PDF_L0");
    auto* item = owner.CreateComponent<TPRJpegImage>();
    item->SetParent(panel);
    item->SetName("PDF_J0");
    for (TControl* node : std::initializer_list<TControl*>{page, panel, item}) {
        node->SetHeight(height);
        node->SetWidth(width);
    }
    return item;
}

TPicture LoadJpeg(const std::string& path, const testsupport::JpegFixture& fixture)
{
    testsupport::WriteJpeg(path, fixture);
    TPicture picture;
    picture.LoadFromFile(path);
    return picture;
}

std::string PageContent(TPReport& report)
{
    std::string content = report.Doc()->GetCanvas()->Contents()->StreamData().ToString();
    // Drops everything up to the first line break; with no line break, npos + 1 wraps to 0 and the
    // whole content is kept.
    return content.substr(content.find('\n') + 1); // without the default font line
}

std::string PageDictionary(TPReport& report)
{
    TMemoryStream stream;
    // The page object is written as PDF text, so the tests can search it for /MediaBox and
    // /Rotate.
    report.Doc()->GetCanvas()->GetPage()->WriteValue(stream);
    return stream.ToString();
}

} // namespace

TEST(PageRotate, TakesMultiplesOfNinetyAndTurnsThePrintedPage)
{
    TPRPage page;
    EXPECT_EQ(page.Rotate(), 0);
    const struct {
        int Value;
        int Stored;
    } accepted[] = {{90, 90}, {180, 180}, {270, 270}, {-90, 270}, {450, 90}, {360, 0}, {0, 0}};
    for (const auto& c : accepted) {
        page.SetRotate(c.Value);
        EXPECT_EQ(page.Rotate(), c.Stored) << c.Value;
    }
    page.SetRotate(90);
    // Values that are not multiples of 90 are refused, and the 90 set before stays.
    for (int wrong : {45, 1, -30}) {
        try {
            page.SetRotate(wrong);
            ADD_FAILURE() << wrong;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "invalid rotate");
        }
        EXPECT_EQ(page.Rotate(), 90);
    }

    TComponent owner;
    TPRJpegImage* item = MakeImagePage(owner, 30, 40);
    TPRPage* printed = item->Page();
    TPReport report;
    report.BeginDocument();
    report.PrintPage(*printed);
    const std::string plain = PageDictionary(report);
    // A page at rotation 0 writes no /Rotate entry.
    EXPECT_EQ(plain.find("/Rotate"), std::string::npos);
    printed->SetRotate(270);
    report.PrintPage(*printed);
    const std::string turned = PageDictionary(report);
    // The MediaBox keeps the unturned 30×40 size; the turn is written only as a /Rotate entry,
    // after /Contents.
    EXPECT_NE(turned.find("/MediaBox [0 0 30 40 ]"), std::string::npos) << turned;
    EXPECT_EQ(turned.substr(turned.find("/Contents")), "/Contents 8 0 R\r\n/Rotate 270\r\n>>");
}

TEST(ImageOrientation, OutOfRangeValuesAreStoredAsOne)
{
    TPRJpegImage item;
    EXPECT_EQ(item.Orientation(), 1);
    const struct {
        int Value;
        int Stored;
    } cases[] = {{6, 6}, {8, 8}, {0, 1}, {9, 1}, {-1, 1}, {2, 2}};
    for (const auto& c : cases) {
        item.SetOrientation(c.Value);
        EXPECT_EQ(item.Orientation(), c.Stored) << c.Value;
    }
}

TEST(ImageOrientation, TurnedPicturesAreDrawnUnderTheirMatrix)
{
    TempDir dir;
    testsupport::JpegFixture fixture;
    fixture.Width = 200;
    fixture.Height = 100;
    const TPicture picture = LoadJpeg(dir.file("p.jpg"), fixture);
    const struct {
        int Orientation;
        bool Stretch;
        std::string Content;
    } cases[] = {
        {1, true, "q\n400 0 0 300 0 0 cm\n/PDF_J0 Do\nQ\n"},
        {7, true, "q\n0 300 400 0 0 0 cm\n/PDF_J0 Do\nQ\n"},
        // Negative numbers in content are cut toward zero at the second decimal.
        {6, true, "q\n0 -299.99 400 0 0 300 cm\n/PDF_J0 Do\nQ\n"},
        // At its own size the picture is shown 100 wide and 200 high from the top.
        {6, false, "q\n0 0 400 300 re\nW\nn\nq\n0 -199.99 100 0 0 300 cm\n/PDF_J0 Do\nQ\nQ\n"},
        {1, false, "q\n0 0 400 300 re\nW\nn\n200 0 0 100 0 200 cm\n/PDF_J0 Do\nQ\n"},
    };
    for (const auto& c : cases) {
        // A new owner and report for each case, so PDF_J0 is registered afresh every time.
        TComponent owner;
        TPRJpegImage* item = MakeImagePage(owner, 400, 300);
        item->Picture() = picture;
        item->SetOrientation(c.Orientation);
        item->SetStretch(c.Stretch);
        TPReport report;
        report.BeginDocument();
        report.PrintPage(*item->Page());
        EXPECT_EQ(PageContent(report), c.Content) << c.Orientation << " " << c.Stretch;
    }
}

class ImageOrientationRendering : public testing::TestWithParam<int> {};

// Every orientation drawn stretched over a page of the turned picture's size
// shows what a viewer shows for the tag; so does a turned page of the stored size.
TEST_P(ImageOrientationRendering, MatchesTheDecodedPictureTurned)
{
    if (!testsupport::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
    const int orientation = GetParam();
    TempDir dir;
    testsupport::JpegFixture fixture;
    fixture.Width = 48;
    fixture.Height = 32;
    const TPicture picture = LoadJpeg(dir.file("p.jpg"), fixture);
    // Tags 5 to 8 swap width and height, so the item's page is made 32×48 and the turned picture
    // fills it.
    const bool swaps = orientation >= 5;
    TComponent owner;
    TPRJpegImage* item = MakeImagePage(owner, swaps ? 32 : 48, swaps ? 48 : 32);
    item->Picture() = picture;
    item->SetOrientation(orientation);
    TComponent turnedOwner;
    TPRJpegImage* turnedItem = MakeImagePage(turnedOwner, 48, 32);
    turnedItem->Picture() = picture;
    // For each tag, indexed by tag − 1, the page rotation whose page 2 must match the turned
    // picture; a 0 other than for tag 1 means page 2 is not compared.
    const int turns[] = {0, 0, 180, 0, 0, 90, 0, 270};
    turnedItem->Page()->SetRotate(turns[orientation - 1]);

    TPReport report;
    report.SetFileName(dir.file("turned.pdf"));
    report.BeginDocument();
    report.PrintPage(*item->Page());
    report.PrintPage(*turnedItem->Page());
    report.EndDocument();

    // The expected image is the decoded JPEG turned as the tag says; page 1 is the item drawn with
    // that orientation.
    const auto expected = testsupport::TurnUpright(testsupport::DecodeJpegFile(dir.file("p.jpg")),
                                                   orientation);
    const auto rendered = testsupport::RenderPage("pdftoppm", dir.file("turned.pdf"), 1);
    const auto difference = testsupport::CompareImages(rendered.Image, expected);
    ASSERT_TRUE(difference.SameSize) << rendered.Output;
    EXPECT_LT(difference.Mean, 8.0);
    if (turns[orientation - 1] != 0 || orientation == 1) {
        const auto page2 = testsupport::RenderPage("pdftoppm", dir.file("turned.pdf"), 2);
        const auto second = testsupport::CompareImages(page2.Image, expected);
        ASSERT_TRUE(second.SameSize) << page2.Output;
        EXPECT_LT(second.Mean, 8.0);
    }
}

// Range is end-exclusive, so tags 1 through 8 are each tested.
INSTANTIATE_TEST_SUITE_P(Tags, ImageOrientationRendering, testing::Range(1, 9));
