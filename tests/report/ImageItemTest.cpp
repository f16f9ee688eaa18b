// Image items: the names their images get in the document, how they draw,
// which pictures they accept; and a whole report of JPEG pages written to a file.

#include "report/PRJpegImage.h"

#include "pdf/PdfImages.h"
#include "platform/Bitmap.h"
#include "platform/Clock.h"
#include "platform/Jpeg.h"
#include "support/JpegFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

using testsupport::TempDir;

namespace {

// dir and its file are removed when this returns; the pictures made here go only into tests that
// never call EndDocument.
TPicture JpegPicture(int width, int height) {
    TempDir dir;
    const std::string path = dir.file("picture.jpg");
    testsupport::JpegFixture fixture;
    fixture.Width = width;
    fixture.Height = height;
    testsupport::WriteJpeg(path, fixture);
    TPicture picture;
    picture.LoadFromFile(path);
    return picture;
}

// A picture holding a 24-bit TBitmap; width and height 0 give a picture with an empty graphic.
TPicture BitmapPicture(int width, int height) {
    TPicture picture;
    picture.SetGraphic(std::make_unique<TBitmap>(width, height, pf24bit));
    return picture;
}

// A page as the application builds it: page, layout panel and item, all at
// (0, 0) and all of the same size.
template <class TItem = TPRJpegImage>
TItem* MakeImagePage(TComponent& owner, int n, int width, int height, TPRPage** pageOut = nullptr) {
    // Names follow n, so page n is PDF_P<n> and the item is PDF_J<n>, the name its image gets in
    // the document.
    auto* page = owner.CreateComponent<TPRPage>();
    page->SetName("PDF_P" + std::to_string(n));
    auto* panel = owner.CreateComponent<TPRLayoutPanel>();
    panel->SetParent(page);
    panel->SetName("PDF_L" + std::to_string(n));
    auto* item = owner.CreateComponent<TItem>();
    item->SetParent(panel);
    item->SetName("PDF_J" + std::to_string(n));
    for (TControl* node : std::initializer_list<TControl*>{page, panel, item}) {
        node->SetHeight(height);
        node->SetWidth(width);
    }
    if (pageOut) *pageOut = page;
    return item;
}

// The content stream of the page being printed, without the default font line.
std::string PageContent(TPReport& report) {
    std::string content = report.Doc()->GetCanvas()->Contents()->StreamData().ToString();
    const std::string fontLine = "/F0 10 Tf\n";
    // rfind from 0 only tests for a prefix, so the font line is removed only when it comes first.
    if (content.rfind(fontLine, 0) == 0) content.erase(0, fontLine.size());
    return content;
}

// The names of the XObjects the document holds, in order of registration.
std::vector<std::string> ImageNames(const TPdfDoc& doc) {
    std::vector<std::string> names;
    for (int i = 0; i < doc.XObjects()->ItemCount(); ++i) {
        auto* object = dynamic_cast<TPdfXObject*>(doc.XObjects()->ItemAt(i));
        // Every XObject is taken to be a TPdfXObject with a Name entry in its dictionary.
        names.push_back(object->StreamDict().LookupName("Name")->Value());
    }
    return names;
}

struct TDrawCase {
    bool Stretch;
    int PictureWidth, PictureHeight;
    std::string Content;
};

// Traced for the second case: the 200×100 picture keeps its size within the 400×300 item and sits
// at its top, y = 300 − 100 = 200, inside the clip 0 0 400 300.
const TDrawCase kDrawCases[] = {
    {true, 200, 100, "q\n400 0 0 300 0 0 cm\n/PDF_J0 Do\nQ\n"},
    {false, 200, 100, "q\n0 0 400 300 re\nW\nn\n200 0 0 100 0 200 cm\n/PDF_J0 Do\nQ\n"},
    // Content numbers are cut toward zero at the second decimal: -300 reads -299.99.
    {false, 800, 600, "q\n0 0 400 300 re\nW\nn\n800 0 0 600 0 -299.99 cm\n/PDF_J0 Do\nQ\n"},
};

class ImageDrawing : public testing::TestWithParam<TDrawCase> {};

} // namespace

TEST_P(ImageDrawing, StretchedOrAtOwnSizeClippedToTheItem) {
    const TDrawCase& c = GetParam();
    TComponent owner;
    TPRJpegImage* item = MakeImagePage(owner, 0, 400, 300);
    item->Picture() = JpegPicture(c.PictureWidth, c.PictureHeight);
    item->SetStretch(c.Stretch);
    TPReport report;
    report.BeginDocument();
    report.PrintPage(*item->Page());
    EXPECT_EQ(PageContent(report), c.Content);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageDrawing, testing::ValuesIn(kDrawCases));

TEST(ImageItem, ItemInsideAPageDrawsAtItsPlace) {
    TComponent owner;
    TPRPage* page = nullptr;
    TPRJpegImage* item = MakeImagePage(owner, 0, 400, 300, &page);
    item->Parent()->SetBounds(10, 20, 200, 200);
    item->SetBounds(5, 7, 100, 50);
    item->Picture() = JpegPicture(16, 16);
    TPReport report;
    report.BeginDocument();
    report.PrintPage(*page);
    // Rect = (15, 27, 115, 77) on a page 300 high: lower-left corner (15, 223).
    EXPECT_EQ(PageContent(report), "q\n100 0 0 50 15 223 cm\n/PDF_J0 Do\nQ\n");
    // At its own size, the 16×16 picture sits at the item's top: y = 300 − 27 − 16 = 257, clipped
    // to the item's 100×50 rectangle at (15, 223).
    item->SetStretch(false);
    // PageContent shows only the page printed last, so printing the same page again is enough for
    // the second check.
    report.PrintPage(*page);
    EXPECT_EQ(PageContent(report),
              "q\n15 223 100 50 re\nW\nn\n16 0 0 16 15 257 cm\n/PDF_J0 Do\nQ\n");
}

TEST(ImageItem, SharedItemsOfOneNameDrawOneImageOncePerDocument) {
    TComponent owner;
    TPRPage* page = nullptr;
    TPRJpegImage* first = MakeImagePage(owner, 0, 40, 30, &page);
    first->Picture() = JpegPicture(40, 30);
    TComponent elsewhere; // same name, another owner, another picture
    TPRJpegImage* second = MakeImagePage(elsewhere, 0, 40, 30);
    second->Picture() = JpegPicture(8, 8);

    TPReport report;
    for (int round = 0; round < 2; ++round) { // a new document converts again
        report.BeginDocument();
        for (int i = 0; i < 3; ++i)
            report.PrintPage(*page);
        // The second item has the same name, so it is drawn with the image the first one
        // registered, although it holds an 8×8 picture.
        report.PrintPage(*second->Page());
        EXPECT_EQ(ImageNames(*report.Doc()), std::vector<std::string>{"PDF_J0"});
        auto* image = report.Doc()->FindXObject("PDF_J0");
        // 40 is the width of the first item's picture, which shows the first conversion is kept.
        EXPECT_EQ(image->StreamDict().LookupNumber("Width")->Value(), 40); // the first picture
        EXPECT_EQ(PageContent(report), "q\n40 0 0 30 0 0 cm\n/PDF_J0 Do\nQ\n");
    }
}

TEST(ImageItem, UnsharedItemAddsAnImageUnderANewNameAtEveryPrint) {
    TComponent owner;
    TPRJpegImage* item = MakeImagePage(owner, 0, 40, 30);
    item->Picture() = JpegPicture(40, 30);
    item->SetSharedImage(false);
    TPReport report;
    report.BeginDocument();
    report.PrintPage(*item->Page());
    report.PrintPage(*item->Page());
    const auto names = ImageNames(*report.Doc());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);
    // The number after PDF_J0 is decimal with no leading zero, except 0 itself.
    const std::regex form("PDF_J0(0|[1-9][0-9]*)");
    for (const auto& name : names) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(name, match, form)) << name;
        EXPECT_LE(std::stoi(match[1]), 65534) << name;
    }
    // The page refers to the image made by the last print.
    EXPECT_EQ(PageContent(report), "q\n40 0 0 30 0 0 cm\n/" + names[1] + " Do\nQ\n");
}

TEST(ImageItem, MissingEmptyOrForeignPicturesPrintNothing) {
    TComponent owner;
    TPRJpegImage* jpegItem = MakeImagePage(owner, 0, 40, 30);
    TPRImage* bitmapItem = MakeImagePage<TPRImage>(owner, 1, 40, 30);
    TPReport report;
    report.BeginDocument();
    const TPicture pictures[] = {TPicture(), BitmapPicture(0, 0)};
    for (const auto& picture : pictures) {
        jpegItem->Picture() = picture;
        report.PrintPage(*jpegItem->Page());
        EXPECT_EQ(PageContent(report), "");
    }
    // Assigning through Picture() puts a bitmap into the JPEG item, which SetPicture would refuse.
    jpegItem->Picture() = BitmapPicture(4, 4); // filled directly, skipping the check
    report.PrintPage(*jpegItem->Page());
    bitmapItem->Picture() = JpegPicture(8, 8);
    report.PrintPage(*bitmapItem->Page());
    EXPECT_EQ(PageContent(report), "");

    jpegItem->Picture() = JpegPicture(8, 8);
    jpegItem->SetPrintable(false);
    TPRCanvas& canvas = report.Canvas(); // printed directly, past the panel walk
    jpegItem->Print(canvas, jpegItem->BoundsRect());
    // A count of 0 covers every print in this test, including the JPEG item holding a bitmap,
    // whose page content is not checked on its own.
    EXPECT_EQ(report.Doc()->XObjects()->ItemCount(), 0);
}

// A refused picture leaves the earlier one in place, as the widths 3 and 8 show; a null pointer
// clears the picture to width 0 with no graphic.
TEST(ImageItem, SetPictureAcceptsOnlyItsKind) {
    const TPicture jpeg = JpegPicture(8, 4);
    const TPicture bitmap = BitmapPicture(3, 2);
    TPRImage bitmapItem;
    TPRJpegImage jpegItem;
    const struct {
        TPRImage* Item;
        const TPicture* Value;
        std::string Error;
        int Width; // of the item's picture afterwards
    } cases[] = {
        {&bitmapItem, &bitmap, "", 3}, {&bitmapItem, &jpeg, "only bitmap image is allowed.", 3},
        {&jpegItem, &jpeg, "", 8},     {&jpegItem, &bitmap, "only jpeg image is allowed.", 8},
        {&jpegItem, nullptr, "", 0},
    };
    for (const auto& c : cases) {
        std::string error;
        try {
            c.Item->SetPicture(c.Value);
        } catch (const Exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(c.Item->Picture().Width(), c.Width) << c.Error;
    }
    EXPECT_EQ(jpegItem.Picture().Graphic(), nullptr);
    TPicture empty;
    jpegItem.SetPicture(&empty); // a picture without a graphic is taken as it is
    EXPECT_EQ(jpegItem.Picture().Graphic(), nullptr);
}

TEST(ImageItem, SetPictureCopiesSharingTheJpegBytes) {
    const TPicture jpeg = JpegPicture(8, 4);
    TPRJpegImage item;
    item.SetPicture(&jpeg);
    const auto* own = dynamic_cast<const TJPEGImage*>(item.Picture().Graphic());
    const auto* given = dynamic_cast<const TJPEGImage*>(jpeg.Graphic());
    ASSERT_TRUE(own && given);
    // The item holds its own graphic, yet the JPEG bytes underneath are the same.
    EXPECT_NE(own, given);
    EXPECT_TRUE(own->SharesData(*given));
}

// ------------------------------------------------------------ unshared names

namespace {

// Fills the document with XObjects named <prefix>0 .. <prefix>65534, except `free`.
void TakeNames(TPdfDoc& doc, const std::string& prefix, int free) {
    // Registers up to 65,535 names, numbers 0 through 65534; a free of −1 skips none.
    for (int n = 0; n < 65535; ++n) {
        if (n == free) continue;
        auto object = TPdfXObject::CreateStream(nullptr);
        object->StreamDict().PutName("Type", "XObject");
        doc.RegisterXObject(std::move(object), prefix + std::to_string(n));
    }
}

} // namespace

TEST(ImageItem, UnsharedNamesRunOutAfterEveryCandidateWasTaken) {
    TComponent owner;
    TPRJpegImage* jpegItem = MakeImagePage(owner, 0, 40, 30);
    jpegItem->Picture() = JpegPicture(8, 8);
    jpegItem->SetSharedImage(false);
    TPRImage* bitmapItem = MakeImagePage<TPRImage>(owner, 1, 40, 30);
    bitmapItem->Picture() = BitmapPicture(4, 4);
    bitmapItem->SetSharedImage(false);

    TPReport report;
    report.BeginDocument();
    TakeNames(*report.Doc(), "PDF_J0", -1);
    // PDF_J1 names cannot collide with PDF_J0 names, since the two differ in the character after
    // PDF_J.
    TakeNames(*report.Doc(), "PDF_J1", 65534); // the last candidate only: reached by wrapping
    const int before = report.Doc()->XObjects()->ItemCount();
    try {
        report.PrintPage(*jpegItem->Page());
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "image count over max value..");
    }
    // A name search that fails adds nothing: the count is still the 65,535 + 65,534 = 131,069
    // registered above.
    EXPECT_EQ(report.Doc()->XObjects()->ItemCount(), before);

    report.PrintPage(*bitmapItem->Page());
    // PDF_J1 followed by 65534 is the one name left free; once it is taken, a further unshared
    // print of that item finds no name.
    EXPECT_NE(report.Doc()->FindXObject("PDF_J165534"), nullptr);
    EXPECT_THROW(report.PrintPage(*bitmapItem->Page()), Exception);
}

// ------------------------------------------------------------ a whole report

namespace {

// The golden file is read from the tests/report/golden folder of the source tree given by
// PICTOBIND_SOURCE_DIR.
std::string GoldenPath(const std::string& name) {
    return std::string(PICTOBIND_SOURCE_DIR) + "/tests/report/golden/" + name;
}

} // namespace

TEST(ReportFile, TwoJpegPagesMatchTheGoldenFileAndPassChecks) {
    TempDir dir;
    testsupport::JpegFixture fixtures[2];
    fixtures[0].Width = 64;
    fixtures[0].Height = 48;
    fixtures[1].Width = 30;
    fixtures[1].Height = 50;
    fixtures[1].Comment = "second";
    TComponent owner;
    TPReport report;
    report.SetFileName(dir.file("two.pdf"));
    for (int n = 0; n < 2; ++n) {
        const std::string jpegPath = dir.file("p" + std::to_string(n) + ".jpg");
        testsupport::WriteJpeg(jpegPath, fixtures[n]);
        TPicture picture;
        picture.LoadFromFile(jpegPath);
        // Each page, panel and item is sized to its picture: 64×48 for page 0 and 30×50 for page
        // 1.
        MakeImagePage(owner, n, picture.Width(), picture.Height())->Picture() = picture;
    }
    report.BeginDocument();
    for (int n = 0; n < 2; ++n) {
        // The lower-case name must still find PDF_P<n>, so FindComponent is expected to match
        // names regardless of case.
        report.PrintPage(*dynamic_cast<TPRPage*>(owner.FindComponent("pdf_p" + std::to_string(n))));
    }
    report.EndDocument();

    // Dates are masked so the file can be compared with the golden file from run to run.
    const std::string pdf = testsupport::MaskDates(testsupport::ReadFile(dir.file("two.pdf")));
    // With PICTOBIND_UPDATE_GOLDEN set, the golden file is rewritten from this output before the
    // comparison, which then passes.
    if (std::getenv("PICTOBIND_UPDATE_GOLDEN")) {
        testsupport::WriteFile(GoldenPath("two_jpeg_pages.pdf"), pdf);
    }
    EXPECT_EQ(pdf, testsupport::ReadFile(GoldenPath("two_jpeg_pages.pdf")));
    for (int n = 0; n < 2; ++n) {
        const std::string jpeg = testsupport::ReadFile(dir.file("p" + std::to_string(n) + ".jpg"));
        // Each JPEG file's bytes must appear unchanged as a stream body in the PDF.
        EXPECT_NE(pdf.find("stream\r\n" + jpeg + "\nendstream"), std::string::npos) << n;
    }

    // The qpdf and pdftoppm checks are skipped without notice when the tool is not installed.
    if (testsupport::HaveTool("qpdf")) {
        const auto check = testsupport::RunCommand({"qpdf", "--check", dir.file("two.pdf")});
        EXPECT_EQ(check.ExitCode, 0) << check.Output;
    }
    if (testsupport::HaveTool("pdftoppm")) {
        for (int n = 0; n < 2; ++n) {
            // Page numbers start at 1, so picture n is on page n + 1.
            const auto rendered = testsupport::RenderPage("pdftoppm", dir.file("two.pdf"), n + 1);
            const auto expected =
                testsupport::DecodeJpegFile(dir.file("p" + std::to_string(n) + ".jpg"));
            const auto difference = testsupport::CompareImages(rendered.Image, expected);
            EXPECT_TRUE(difference.SameSize) << rendered.Output;
            // Another decoder, another rounding: a misplaced or flipped picture
            // differs by tens on average.
            EXPECT_LT(difference.Mean, 8.0) << n;
        }
    }
}
