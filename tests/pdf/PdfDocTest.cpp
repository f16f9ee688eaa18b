/*
 * Tests the document object from creation to saving. The tests cover the errors a closed document
 * gives, the object numbers and entry orders of the skeleton and of each added page, font and
 * image, and the name rules for fonts and XObjects. They also cover how saving writes to a stream
 * that already holds data or runs out of room. A fixed clock makes the dates in the output known,
 * and whole files are compared with stored golden files after their dates are masked. Several
 * tests check saved files with testsupport::PdfLayoutFault, which returns an empty string when it
 * finds no fault.
 */
#include "pdf/PdfDoc.h"

#include "platform/Clock.h"
#include "support/PdfLayout.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Fields run year, month, day, hour, minute, second, and appear in that order in the written D:
// strings.
const TCivilTime kMade{2024, 5, 6, 7, 8, 9};

// Fixes the clock for a test, so that dates in the output are known.
class FixedClock {
public:
    // Every date the document writes while this guard lives comes from the given time; the
    // destructor clears the fixed time so later tests see the normal clock.
    explicit FixedClock(const TCivilTime& time) { SetFixedClock(time); }
    ~FixedClock() { SetFixedClock(std::nullopt); }
};

std::string Saved(TPdfDoc& doc) {
    TMemoryStream stream;
    // Produces the whole file, header through trailer, for layout checks and golden comparison.
    doc.SaveToStream(stream);
    return stream.ToString();
}

std::string ObjectBytes(TPdfDoc& doc, int number) {
    TMemoryStream stream;
    // Writes the indirect form "n 0 obj ... endobj"; the number must exist in the table, since the
    // result is dereferenced unchecked.
    doc.Xref()->ObjectByNumber(number)->WriteIndirect(stream);
    return stream.ToString();
}

std::string ValueBytes(TPdfObject& object) {
    TMemoryStream stream;
    object.WriteValue(stream);
    return stream.ToString();
}

// A stream marked as an image XObject, as the image converters make them.
std::unique_ptr<TPdfImage> NewImage(TPdfObjectMgr* mgr, std::string_view data = "img") {
    // The manager may be null, which the closed document case uses to build an image with no
    // table.
    auto image = TPdfImage::CreateStream(mgr);
    image->StreamDict().PutName("Type", "XObject");
    image->StreamDict().PutName("Subtype", "Image");
    image->StreamData().Write(data);
    return image;
}

std::string GoldenPath(const std::string& name) {
    // PICTOBIND_SOURCE_DIR comes from the build, so golden files are read from the source tree,
    // not the build directory.
    return std::string(PICTOBIND_SOURCE_DIR) + "/tests/pdf/golden/" + name;
}

// Compares with the stored file; PICTOBIND_UPDATE_GOLDEN=1 rewrites it instead.
void ExpectGolden(const std::string& name, const std::string& pdf) {
    // Dates are masked on both paths, so the stored file and the comparison never depend on the
    // clock.
    const std::string masked = testsupport::MaskDates(pdf);
    // Only presence is tested, so any value, even 0, rewrites the golden file and skips the
    // comparison.
    if (std::getenv("PICTOBIND_UPDATE_GOLDEN")) {
        testsupport::WriteFile(GoldenPath(name), masked);
        return;
    }
    EXPECT_EQ(masked, testsupport::ReadFile(GoldenPath(name))) << name;
}

template <class E>
void ExpectFailure(const std::function<void()>& call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

struct FailureCase {
    const char* Name;
    std::function<void(TPdfDoc&)> Call;
    // When false, the base Exception is caught, which also accepts any derived exception type with
    // the same message.
    bool InvalidOperation; // EPdfInvalidOperation, else the base class
    const char* Message;
};

class ClosedDocument : public testing::TestWithParam<FailureCase> {};

// The document is never opened; each call must throw its own message and leave the document
// closed.
TEST_P(ClosedDocument, Refuses) {
    TPdfDoc doc;
    const FailureCase& failure = GetParam();
    if (failure.InvalidOperation) {
        ExpectFailure<EPdfInvalidOperation>([&] { failure.Call(doc); }, failure.Message);
    } else {
        ExpectFailure<Exception>([&] { failure.Call(doc); }, failure.Message);
    }
    EXPECT_FALSE(doc.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ClosedDocument,
    testing::Values(FailureCase{"GetCanvas", [](TPdfDoc& d) { d.GetCanvas(); }, true,
                                "GetCanvas --Document is null"},
                    FailureCase{"GetInfo", [](TPdfDoc& d) { d.GetInfo(); }, true,
                                "GetInfo --this method can not use this state.."},
                    FailureCase{"GetRoot", [](TPdfDoc& d) { d.GetRoot(); }, true,
                                "GetRoot --this method can not use this state.."},
                    FailureCase{"GetOutlineRoot", [](TPdfDoc& d) { d.GetOutlineRoot(); }, true,
                                "GetOutlineRoot --document is null.."},
                    FailureCase{"GetFont", [](TPdfDoc& d) { d.GetFont("Arial"); }, true,
                                "GetFont --document is null."},
                    FailureCase{"AddPage", [](TPdfDoc& d) { d.AddPage(); }, true,
                                "AddPage --current pages null."},
                    FailureCase{"SaveToStream",
                                [](TPdfDoc& d) {
                                    TMemoryStream s;
                                    d.SaveToStream(s);
                                },
                                true, "SaveToStream --there is no document to save."},
                    FailureCase{"CreateDestination", [](TPdfDoc& d) { d.CreateDestination(); },
                                true, "TPdfDestination --cannot destination object."},
                    FailureCase{"AddImage", [](TPdfDoc& d) { d.AddImage("a", NewImage(nullptr)); },
                                true, "AddImage --document is null."}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PdfDoc, CloseDocumentOnAClosedDocumentDoesNothing) {
    TPdfDoc doc;
    // Closing twice is harmless and leaves no object table.
    doc.CloseDocument();
    EXPECT_FALSE(doc.IsOpen());
    EXPECT_EQ(doc.Xref(), nullptr);
}

TEST(PdfDoc, SavingWithoutPageWritesNothing) {
    TPdfDoc doc;
    doc.NewDocument();
    TMemoryStream stream;
    // Saving needs a current page; the check fails before any byte reaches the stream.
    ExpectFailure<EPdfInvalidOperation>([&] { doc.SaveToStream(stream); },
                                        "GetPage --the Page is nil");
    EXPECT_EQ(stream.Size(), 0u);
}

TEST(PdfDoc, SkeletonEntryOrders) {
    TPdfDoc doc;
    doc.NewDocument();
    // NewDocument creates catalog 1, info 2 and the page tree 3, in that order, with no pages and
    // no font yet.
    EXPECT_EQ(ValueBytes(*doc.GetRoot()->Data()), "<<\r\n/Type /Catalog\r\n/Pages 3 0 R\r\n>>");
    const std::string info = testsupport::MaskDates(ValueBytes(*doc.GetInfo()->Data()));
    EXPECT_EQ(info, "<<\r\n/Producer (Folioforge version 0.9)\r\n"
                    "/CreationDate (D:00000000000000)\r\n>>");
    EXPECT_EQ(ObjectBytes(doc, 3),
              "3 0 obj\r\n<<\r\n/Type /Pages\r\n/Kids []\r\n/Count 0\r\n>>\r\nendobj\r\n");
}

TEST(PdfDoc, OnePageObjectNumbers) {
    TPdfDoc doc;
    doc.NewDocument();
    doc.AddPage();
    // Six objects give an entry count of 7, the same value the trailer writes as Size, one more
    // than the highest object number.
    EXPECT_EQ(doc.Xref()->EntryCount(), 7);
    EXPECT_EQ(DictType(*static_cast<TPdfDictionary*>(doc.Xref()->ObjectByNumber(1))), "Catalog");
    EXPECT_EQ(doc.GetInfo()->Data()->ObjectNumber(), 2);
    EXPECT_EQ(doc.GetFont("Arial")->Data()->ObjectNumber(), 6);
    // Every page gets an empty XObject dictionary and a fixed ProcSet, and Contents is written
    // after Resources.
    EXPECT_EQ(ObjectBytes(doc, 4),
              "4 0 obj\r\n<<\r\n/Type /Page\r\n/Parent 3 0 R\r\n/MediaBox [0 0 596 842 ]\r\n"
              "/Resources <<\r\n/Font <<\r\n/F0 6 0 R\r\n>>\r\n/XObject <<\r\n>>\r\n"
              "/ProcSet [/PDF /Text /ImageC ]\r\n>>\r\n/Contents 5 0 R\r\n>>\r\nendobj\r\n");
    EXPECT_EQ(ObjectBytes(doc, 3),
              "3 0 obj\r\n<<\r\n/Type /Pages\r\n/Kids [4 0 R ]\r\n/Count 1\r\n>>\r\nendobj\r\n");
    const std::string pdf = Saved(doc);
    EXPECT_EQ(testsupport::PdfLayoutFault(pdf), "");
    EXPECT_NE(pdf.find("trailer\r\n<<\r\n/Size 7\r\n/Root 1 0 R\r\n/Info 2 0 R\r\n>>"),
              std::string::npos);
}

TEST(PdfDoc, OutlinesShiftTheNumbers) {
    TPdfDoc doc;
    // Outline mode must be set before NewDocument, which then puts the outline root at 2 and moves
    // info and the page tree up by one.
    doc.SetUseOutlines(true);
    doc.NewDocument();
    EXPECT_EQ(doc.GetOutlineRoot()->Data()->ObjectNumber(), 2);
    EXPECT_EQ(doc.GetInfo()->Data()->ObjectNumber(), 3);
    EXPECT_EQ(ValueBytes(*doc.GetRoot()->Data()),
              "<<\r\n/Type /Catalog\r\n/Outlines 2 0 R\r\n/Pages 4 0 R\r\n>>");
}

TEST(PdfDoc, OutlineRootNeedsOutlineMode) {
    TPdfDoc doc;
    doc.NewDocument();
    ExpectFailure<EPdfInvalidOperation>([&] { doc.GetOutlineRoot(); },
                                        "GetOutlineRoot --not use outline mode..");
}

// A second NewDocument drops pages, images and fonts and numbers from 1 again; the default font
// only returns with the next AddPage.
TEST(PdfDoc, NewDocumentStartsOver) {
    TPdfDoc doc;
    doc.NewDocument();
    doc.AddPage();
    doc.AddPage();
    doc.AddImage("a", NewImage(doc.Xref()));
    doc.NewDocument();
    EXPECT_EQ(doc.Xref()->EntryCount(), 4);
    EXPECT_EQ(doc.GetRoot()->Data()->ObjectNumber(), 1);
    ExpectFailure<EPdfInvalidOperation>([&] { doc.GetCanvas()->GetPage(); },
                                        "GetPage --the Page is nil");
    EXPECT_EQ(doc.FindXObject("a"), nullptr);
    EXPECT_TRUE(doc.Fonts().empty());
    doc.AddPage();
    EXPECT_EQ(doc.GetCanvas()->GetPage()->ObjectNumber(), 4);
    EXPECT_EQ(testsupport::PdfLayoutFault(Saved(doc)), "");
}

TEST(PdfDoc, AddPageAfterCloseFails) {
    TPdfDoc doc;
    doc.NewDocument();
    doc.AddPage();
    doc.CloseDocument();
    ExpectFailure<EPdfInvalidOperation>([&] { doc.AddPage(); }, "AddPage --current pages null.");
}

// Fonts get resource names F0, F1, F2... in creation order, and a repeated exact name returns the
// same font.
TEST(PdfDoc, FontsByName) {
    TPdfDoc doc;
    doc.NewDocument();
    TPdfFont* arial = doc.GetFont("Arial");
    EXPECT_EQ(doc.GetFont("Arial"), arial);
    EXPECT_EQ(arial->Data()->LookupName("Name")->Value(), "F0");
    TPdfFont* times = doc.GetFont("Times-Roman");
    EXPECT_EQ(times->Data()->LookupName("Name")->Value(), "F1");
    // The document compares names exactly; the registry ignores case.
    TPdfFont* lower = doc.GetFont("arial");
    EXPECT_NE(lower, arial);
    EXPECT_EQ(lower->Data()->LookupName("Name")->Value(), "F2");
    // An unknown name throws without adding a font, so the count stays at three.
    ExpectFailure<Exception>([&] { doc.GetFont("Helvetica"); },
                             "CreateFont --InvalidFontName:Helvetica");
    EXPECT_EQ(doc.Fonts().size(), 3u);
}

TEST(PdfDoc, ImagesByName) {
    TPdfDoc doc;
    doc.NewDocument();
    doc.AddPage();
    doc.AddImage("photo", NewImage(doc.Xref()));
    TPdfXObject* photo = doc.FindXObject("photo");
    ASSERT_NE(photo, nullptr);
    // Page 4, contents 5 and font 6 come first, so the first image is 7.
    EXPECT_EQ(photo->ObjectNumber(), 7);
    EXPECT_EQ(doc.FindXObject("Photo"), nullptr);
    // The Name entry comes last.
    const TPdfDictionary& dict = photo->StreamDict();
    EXPECT_EQ(dict.ElementAt(dict.ElementCount() - 1).Key().Value(), "Name");

    auto again = NewImage(doc.Xref());
    // A refused image stays with the caller and outside the object table.
    ExpectFailure<Exception>([&] { doc.AddImage("photo", std::move(again)); },
                             "AddImage --the image named photo is already exists..");
    ASSERT_NE(again, nullptr); // still the caller's
    EXPECT_EQ(again->ObjectKind(), okDirect);

    auto notImage = TPdfImage::CreateStream(doc.Xref());
    notImage->StreamDict().PutName("Type", "XObject");
    // A stream without Subtype Image, or no stream at all, gets the same message.
    ExpectFailure<Exception>([&] { doc.AddImage("plain", std::move(notImage)); },
                             "AddImage --the image is not valid TPdfImage..");
    ExpectFailure<Exception>([&] { doc.AddImage("none", nullptr); },
                             "AddImage --the image is not valid TPdfImage..");
    // Only the first image entered the table: seven objects, entry count 8.
    EXPECT_EQ(doc.Xref()->EntryCount(), 8);
}

TEST(PdfDoc, RegisterXObjectMessages) {
    TPdfDoc doc;
    doc.NewDocument();
    // Null is refused first, then a stream whose Type is not XObject.
    ExpectFailure<EPdfInvalidValue>([&] { doc.RegisterXObject(nullptr, "x"); },
                                    "RegisterXObject --AObject is null");
    ExpectFailure<EPdfInvalidValue>(
        [&] { doc.RegisterXObject(TPdfXObject::CreateStream(doc.Xref()), "x"); },
        "RegisterXObject --not XObject");

    auto form = TPdfXObject::CreateStream(doc.Xref());
    form->StreamDict().PutName("Type", "XObject");
    TPdfXObject* formPtr = form.get();
    // Registering adds the stream to the object table, turning it indirect, and lists it under the
    // name.
    doc.RegisterXObject(std::move(form), "form");
    EXPECT_EQ(formPtr->ObjectKind(), okIndirect);
    EXPECT_EQ(doc.FindXObject("form"), formPtr);

    auto clash = TPdfXObject::CreateStream(doc.Xref());
    clash->StreamDict().PutName("Type", "XObject");
    TPdfXObject* clashPtr = clash.get();
    // The stream enters the table before the name is checked, so a clash still leaves it numbered.
    ExpectFailure<EPdfInvalidValue>([&] { doc.RegisterXObject(std::move(clash), "form"); },
                                    "RegisterXObject --dupulicate name: form");
    EXPECT_EQ(clashPtr->ObjectKind(), okIndirect); // stays in the table

    // An object that has a Name counts as registered and is not listed again.
    doc.RegisterXObject(formPtr, "other");
    EXPECT_EQ(doc.FindXObject("other"), nullptr);
    EXPECT_EQ(doc.XObjects()->ItemCount(), 1);
}

TEST(PdfDoc, UsualProgramNumbering) {
    TPdfDoc doc;
    doc.NewDocument();
    const int pages = 4;
    for (int k = 1; k <= pages; ++k) {
        doc.AddPage();
        doc.AddImage("img" + std::to_string(k), NewImage(doc.Xref()));
        doc.GetCanvas()->DrawXObject("img" + std::to_string(k), 0, 0, 596, 842);
        TPdfDictionary* page = doc.GetCanvas()->GetPage();
        // The first page is followed by contents 5, font 6 and image 7; each later page adds page,
        // contents and image, so page k is 3k+2 and its image 3k+4, e.g. page 2 is 8 and image 10.
        const int base = k == 1 ? 4 : 3 * k + 2;
        EXPECT_EQ(page->ObjectNumber(), base);
        EXPECT_EQ(doc.FindXObject("img" + std::to_string(k))->ObjectNumber(),
                  k == 1 ? 7 : 3 * k + 4);
    }
    const std::string pdf = Saved(doc);
    EXPECT_EQ(testsupport::PdfLayoutFault(pdf), "");
    // With four pages the last image is 16, so Size is 17, written as 3*pages+5.
    EXPECT_NE(pdf.find("/Size " + std::to_string(3 * pages + 5) + "\r\n"), std::string::npos);
}

TEST(PdfDoc, SavingTwiceRewritesFromTheStart) {
    TPdfDoc doc;
    doc.NewDocument();
    doc.AddPage();
    TMemoryStream stream;
    // The stream is filled past where the file will end, so the test can see whether saving starts
    // at offset 0.
    stream.Write(std::string(100000, 'x'));
    {
        FixedClock clock({2024, 1, 1, 0, 0, 0});
        doc.SaveToStream(stream);
    }
    // Position after saving marks where the file ends, which is less than the stream's size.
    const auto firstEnd = stream.Position();
    const std::string first = stream.ToString().substr(0, static_cast<std::size_t>(firstEnd));
    {
        FixedClock clock({2025, 1, 1, 0, 0, 0});
        doc.SaveToStream(stream);
    }
    const std::string second =
        stream.ToString().substr(0, static_cast<std::size_t>(stream.Position()));
    EXPECT_EQ(testsupport::PdfLayoutFault(first), "");
    EXPECT_EQ(testsupport::PdfLayoutFault(second), "");
    EXPECT_NE(first.find("/ModDate (D:20240101000000)"), std::string::npos);
    // ModDate is taken from the clock at each save, so the two files differ in it.
    EXPECT_NE(second.find("/ModDate (D:20250101000000)"), std::string::npos);
    // The stream is not shortened: the old tail stays behind the new file.
    EXPECT_EQ(stream.Size(), 100000u);
}

// A stream that takes a given number of bytes and then fails like a full disk.
class TFullStream : public TMemoryStream {
public:
    explicit TFullStream(std::size_t room) : Room(room) {}
    // Refuses any write that would take the stream beyond Room bytes, leaving the earlier bytes in
    // place.
    void Write(const void* data, std::size_t count) override {
        if (Size() + count > Room)
            throw EWriteError("Cannot write file \"full\": No space left on device");
        TMemoryStream::Write(data, count);
    }
    using TStream::Write;

private:
    std::size_t Room;
};

TEST(PdfDoc, WriteErrorsReachTheCaller) {
    TPdfDoc doc;
    doc.NewDocument();
    doc.AddPage();
    TFullStream stream(200);
    // The write error passes through SaveToStream unchanged and the document stays open.
    ExpectFailure<EWriteError>([&] { doc.SaveToStream(stream); },
                               "Cannot write file \"full\": No space left on device");
    EXPECT_LE(stream.Size(), 200u);
    EXPECT_TRUE(doc.IsOpen());
}

TEST(PdfDoc, InfoAndCatalogEntryOrders) {
    FixedClock clock(kMade);
    TPdfDoc doc;
    doc.NewDocument();
    doc.AddPage();
    TPdfInfo* info = doc.GetInfo();
    // Info entries are written in the order they were first set, after Producer; an empty keyword
    // string is still written as ().
    info->SetAuthor("Author");
    info->SetCreator("Creator");
    info->SetKeywords("");
    info->SetTitle("Title");
    info->SetSubject("Subject");
    info->SetCreationDate(0.0); // the date given is not used
    TPdfCatalog* catalog = doc.GetRoot();
    catalog->SetPageLayout(plOneColumn);
    catalog->SetPageMode(pmUseThumbs);
    // Setting the layout again replaces the value but keeps its first position, before PageMode.
    catalog->SetPageLayout(plTwoColumnRight);
    // Saving adds ModDate, so the dictionary is read after the save.
    Saved(doc);
    EXPECT_EQ(ValueBytes(*info->Data()),
              "<<\r\n/Producer (Folioforge version 0.9)\r\n/Author (Author)\r\n"
              "/Creator (Creator)\r\n/Keywords ()\r\n/Title (Title)\r\n/Subject (Subject)\r\n"
              "/CreationDate (D:20240506070809)\r\n/ModDate (D:20240506070809)\r\n>>");
    EXPECT_EQ(ValueBytes(*catalog->Data()),
              "<<\r\n/Type /Catalog\r\n/Pages 3 0 R\r\n/PageLayout /TwoColumnRight\r\n"
              "/PageMode /UseThumbs\r\n>>");
}

TEST(PdfDoc, GoldenOnePage) {
    FixedClock clock(kMade);
    TPdfDoc doc;
    doc.NewDocument();
    doc.AddPage();
    TPdfCanvas* canvas = doc.GetCanvas();
    canvas->SetPageWidth(400);
    canvas->SetPageHeight(300);
    // The stream bytes are stored as given; nothing here parses them as an image.
    doc.AddImage("Image1", NewImage(doc.Xref(), "\xFF\xD8\xFF\xD9"));
    canvas->DrawXObject("Image1", 0, 0, 400, 300);
    canvas->SetFont("Times-Roman", 12);
    canvas->WriteString("BT\n72 150 Td\n(Hello) Tj\nET\n");
    doc.GetInfo()->SetTitle("One page");
    const std::string pdf = Saved(doc);
    EXPECT_EQ(testsupport::PdfLayoutFault(pdf), "");
    ExpectGolden("one-page.pdf", pdf);
}

TEST(PdfDoc, GoldenOutlines) {
    FixedClock clock(kMade);
    TPdfDoc doc;
    doc.SetUseOutlines(true);
    doc.NewDocument();
    // The outline root exists before any page; children are added as pages are created.
    TPdfOutlineRoot* root = doc.GetOutlineRoot();
    doc.AddPage();
    TPdfOutlineEntry* chapter = root->AddChild("Chapter 1", doc.CreateDestination(), true);
    doc.AddPage();
    TPdfDestination* fit = doc.CreateDestination();
    fit->SetDestinationType(dtFit);
    chapter->AddChild("Section 1.1", fit);
    doc.AddPage();
    root->AddChild("Chapter 2", doc.CreateDestination());
    doc.GetRoot()->SetPageMode(pmUseOutlines);
    // The same destination serves both the outline entry and the catalog's open action.
    doc.GetRoot()->SetOpenAction(fit);
    const std::string pdf = Saved(doc);
    EXPECT_EQ(testsupport::PdfLayoutFault(pdf), "");
    ExpectGolden("outlines.pdf", pdf);
}

} // namespace
