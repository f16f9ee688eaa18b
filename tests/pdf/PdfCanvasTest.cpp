/*
 * Tests the page canvas of an open document. The fixture opens a new document with one page, and
 * each test measures what a call appends to that page's content stream. The tests then check the
 * operator text, the page's Font and XObject resource dictionaries, its MediaBox and Rotate
 * entries, and the exception messages. Object numbers in the expected bytes follow from the
 * fixture's order: catalog 1, info 2, page tree 3, page 4, contents 5, default font 6, so the next
 * font or image is 7. A parameterised suite checks each text attribute setter's accepted range.
 */
#include "pdf/PdfDoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Runs the call and expects it to throw E with exactly this what() text; an exception of another
// type is not caught and leaves the test as an uncaught error.
template <class E>
void ExpectFailure(const std::function<void()>& call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

// Writes only the object's value form, without the "n 0 obj" wrapper, so dictionaries come out as
// "<<\r\n...>>".
std::string ValueBytes(TPdfObject& object) {
    TMemoryStream stream;
    object.WriteValue(stream);
    return stream.ToString();
}

class Canvas : public testing::Test {
protected:
    // Every test starts on a fresh document with one page, so the content stream already holds the
    // default font selection before the test body runs.
    void SetUp() override {
        Doc.NewDocument();
        Doc.AddPage();
        Cv = Doc.GetCanvas();
    }

    // Reads the content stream of the canvas's current page, which changes when a page is added or
    // SetPage is called.
    std::string Content() const { return Cv->Contents()->StreamData().ToString(); }

    // Content written by the call, beyond what was there before.
    std::string Appended(const std::function<void()>& call) {
        // The bytes beyond this size are taken as the call's output, which assumes the call only
        // appends to the content stream.
        const std::size_t before = Cv->Contents()->StreamData().Size();
        call();
        return Content().substr(before);
    }

    // Dereferences without a check, so the named resource dictionary must already exist on the
    // page.
    TPdfDictionary& Resources(std::string_view name) { return *PageResource(*Cv->GetPage(), name); }

    // Type XObject and Subtype Image are both set because the document refuses an image stream
    // that lacks them.
    void AddImage(const std::string& name) {
        auto image = TPdfImage::CreateStream(Doc.Xref());
        image->StreamDict().PutName("Type", "XObject");
        image->StreamDict().PutName("Subtype", "Image");
        Doc.AddImage(name, std::move(image));
    }

    TPdfDoc Doc;
    TPdfCanvas* Cv = nullptr;
};

TEST_F(Canvas, NewPageSelectsTheDefaultFont) {
    // A new page begins by selecting the default font F0 at size 10, and the page's Font resource
    // points at object 6.
    EXPECT_EQ(Content(), "/F0 10 Tf\n");
    EXPECT_EQ(ValueBytes(Resources("Font")), "<<\r\n/F0 6 0 R\r\n>>");
    const TPdfCanvasAttribute& state = Cv->Attribute();
    EXPECT_EQ(state.FontSize(), 10);
    EXPECT_EQ(state.HorizontalScaling(), 100);
    EXPECT_EQ(state.WordSpace(), 0);
    EXPECT_EQ(state.CharSpace(), 0);
    EXPECT_EQ(state.Leading(), 0);
    EXPECT_EQ(state.Font(), Doc.GetFont("Arial"));
    // Asking for the font and size already in effect writes nothing.
    EXPECT_EQ(Appended([&] { Cv->SetFont("Arial", 10); }), "");
}

// A second page gets its own content stream and its own Tf, but reuses the same font object, so
// only one font exists.
TEST_F(Canvas, EveryNewPageGetsItsOwnSelection) {
    TPdfDictionary* first = Cv->GetPage();
    Doc.AddPage();
    EXPECT_NE(Cv->GetPage(), first);
    EXPECT_EQ(Content(), "/F0 10 Tf\n");
    EXPECT_EQ(ValueBytes(Resources("Font")), "<<\r\n/F0 6 0 R\r\n>>");
    EXPECT_EQ(Doc.Fonts().size(), 1u);
}

TEST_F(Canvas, Operators) {
    EXPECT_EQ(Appended([&] { Cv->GSave(); }), "q\n");
    EXPECT_EQ(Appended([&] { Cv->GRestore(); }), "Q\n");
    // Negative values move toward zero at the cut.
    EXPECT_EQ(Appended([&] { Cv->Concat(1, 0, 0, 1, 0.125f, -2.004f); }),
              "1 0 0 1 0.13 -1.99 cm\n");
    // Whole numbers are written without decimals and fractions without trailing zeros, as 10 and
    // 20.5 show.
    EXPECT_EQ(Appended([&] { Cv->Rectangle(10, 20.5f, 100, 50); }), "10 20.5 100 50 re\n");
    EXPECT_EQ(Appended([&] { Cv->Clip(); }), "W\n");
    EXPECT_EQ(Appended([&] { Cv->NewPath(); }), "n\n");
    // SetFontAndSize writes the name as given, including the slash, and adds no resource.
    EXPECT_EQ(Appended([&] { Cv->SetFontAndSize("/F3", 12.5f); }), "/F3 12.5 Tf\n");
    EXPECT_EQ(Appended([&] { Cv->ExecuteXObject("img"); }), "/img Do\n");
    EXPECT_EQ(Appended([&] { Cv->WriteString("BT (a) Tj ET\n"); }), "BT (a) Tj ET\n");
}

TEST_F(Canvas, SetFontAddsResourceOnceAndWritesSelection) {
    // A new font gets the next resource name, F1, and the next object number, 7.
    EXPECT_EQ(Appended([&] { Cv->SetFont("Times-Bold", 12); }), "/F1 12 Tf\n");
    EXPECT_EQ(Appended([&] { Cv->SetFont("Arial", 9); }), "/F0 9 Tf\n");
    // Selecting a font already on the page writes the operator again but does not add a second
    // resource entry.
    EXPECT_EQ(Appended([&] { Cv->SetFont("Times-Bold", 12); }), "/F1 12 Tf\n");
    EXPECT_EQ(ValueBytes(Resources("Font")), "<<\r\n/F0 6 0 R\r\n/F1 7 0 R\r\n>>");
    // An unknown font name throws and adds neither an operator nor a resource.
    ExpectFailure<Exception>([&] { Cv->SetFont("NoSuchFont", 12); },
                             "CreateFont --InvalidFontName:NoSuchFont");
}

// Checks the order: the Tf operator and the new font are stored before the size is validated, so a
// refused size leaves the operator written and the font changed while the size stays 10.
TEST_F(Canvas, FontSizeIsCheckedAfterTheOperator) {
    const std::size_t before = Content().size();
    ExpectFailure<EPdfInvalidValue>([&] { Cv->SetFont("Times-Roman", 301); },
                                    "SetCharSpace --invalid font size");
    EXPECT_EQ(Content().substr(before), "/F1 301 Tf\n");
    EXPECT_EQ(Cv->Attribute().Font(), Doc.GetFont("Times-Roman"));
    EXPECT_EQ(Cv->Attribute().FontSize(), 10);
}

TEST_F(Canvas, DrawXObject) {
    AddImage("img");
    // DrawXObject brackets the draw in q/Q and maps the unit square to the target rectangle with
    // the matrix "width 0 0 height x y".
    EXPECT_EQ(Appended([&] { Cv->DrawXObject("img", 10, 20, 100, 50); }),
              "q\n100 0 0 50 10 20 cm\n/img Do\nQ\n");
    // The extended form first clips to its second rectangle with "re W n" inside the same q/Q, so
    // the clip ends at Q.
    EXPECT_EQ(Appended([&] { Cv->DrawXObjectEx("img", 10, 20, 100, 50, 0, 0, 60, 40); }),
              "q\n0 0 60 40 re\nW\nn\n100 0 0 50 10 20 cm\n/img Do\nQ\n");
    // Drawing the image twice still leaves one resource entry, naming object 7.
    EXPECT_EQ(ValueBytes(Resources("XObject")), "<<\r\n/img 7 0 R\r\n>>");
}

TEST_F(Canvas, DrawingAnUnknownXObjectWritesNothing) {
    AddImage("img");
    const std::string before = Content();
    // XObject names are case sensitive, so "Img" does not find "img".
    ExpectFailure<EPdfInvalidValue>([&] { Cv->DrawXObject("Img", 0, 0, 1, 1); },
                                    "DrawXObject --XObject not found: Img");
    ExpectFailure<EPdfInvalidValue>([&] { Cv->DrawXObjectEx("x", 0, 0, 1, 1, 0, 0, 1, 1); },
                                    "DrawXObjectEx --XObject not found: x");
    // A failed lookup writes nothing, so no unbalanced q is left in the stream.
    EXPECT_EQ(Content(), before);
    EXPECT_EQ(Resources("XObject").ElementCount(), 0);
}

TEST_F(Canvas, PageSize) {
    // The default MediaBox is 596 by 842; each setter replaces only its own element of the array.
    Cv->SetPageHeight(500);
    EXPECT_EQ(ValueBytes(*Cv->GetPage()->Lookup("MediaBox")), "[0 0 596 500 ]");
    Cv->SetPageWidth(300);
    EXPECT_EQ(ValueBytes(*Cv->GetPage()->Lookup("MediaBox")), "[0 0 300 500 ]");
    // With the MediaBox gone, both setters throw, and they throw the same message.
    Cv->GetPage()->Remove("MediaBox");
    ExpectFailure<EPdfInvalidOperation>([&] { Cv->SetPageWidth(1); },
                                        "Can not chenge width of this page..");
    ExpectFailure<EPdfInvalidOperation>([&] { Cv->SetPageHeight(1); },
                                        "Can not chenge width of this page..");
}

// The page dictionary's entries from Contents on, as written.
std::string PageTail(TPdfDictionary& page) {
    // Assumes the page has a Contents entry; if find returns npos, substr throws
    // std::out_of_range.
    const std::string bytes = ValueBytes(page);
    return bytes.substr(bytes.find("/Contents"));
}

// A new page has no Rotate entry; Contents is its last written entry.
TEST_F(Canvas, PageRotateGoesAfterThePageEntriesAndIsNormalised) {
    TPdfDictionary& page = *Cv->GetPage();
    EXPECT_EQ(PageTail(page), "/Contents 5 0 R\r\n>>");
    const struct {
        std::int32_t Degrees;
        const char* Tail;
    } cases[] = {
        {90, "/Contents 5 0 R\r\n/Rotate 90\r\n>>"},
        {180, "/Contents 5 0 R\r\n/Rotate 180\r\n>>"},
        {-90, "/Contents 5 0 R\r\n/Rotate 270\r\n>>"},
        {450, "/Contents 5 0 R\r\n/Rotate 90\r\n>>"},
        {0, "/Contents 5 0 R\r\n>>"},
        {720, "/Contents 5 0 R\r\n>>"},
    };
    // Angles are reduced modulo 360 into 0..270, so -90 becomes 270 and 450 becomes 90; a result
    // of 0, as from 720, removes the entry instead of writing Rotate 0.
    for (const auto& c : cases) {
        Cv->SetPageRotate(c.Degrees);
        EXPECT_EQ(PageTail(page), c.Tail) << c.Degrees;
    }
    // After 270 is set, each refused angle (not a multiple of 90) must leave 270 in place.
    Cv->SetPageRotate(270);
    for (std::int32_t wrong : {45, 1, -100}) {
        ExpectFailure<EPdfInvalidValue>([&] { Cv->SetPageRotate(wrong); },
                                        "SetPageRotate --invalid rotation");
    }
    EXPECT_EQ(PageTail(page), "/Contents 5 0 R\r\n/Rotate 270\r\n>>");
}

TEST_F(Canvas, DrawXObjectMatrix) {
    AddImage("img");
    // The six matrix values go into cm unchanged, with no q/Q-only scaling as in DrawXObject.
    EXPECT_EQ(Appended([&] { Cv->DrawXObjectMatrix("img", 0, 50, 100, 0, 10, 20.5f); }),
              "q\n0 50 100 0 10 20.5 cm\n/img Do\nQ\n");
    EXPECT_EQ(ValueBytes(Resources("XObject")), "<<\r\n/img 7 0 R\r\n>>");
    const std::string before = Content();
    // The lookup fails on case alone and again writes nothing.
    ExpectFailure<EPdfInvalidValue>([&] { Cv->DrawXObjectMatrix("IMG", 1, 0, 0, 1, 0, 0); },
                                    "DrawXObjectMatrix --XObject not found: IMG");
    EXPECT_EQ(Content(), before);
}

TEST_F(Canvas, TextStateIsSavedInThePageAndRestored) {
    TPdfDictionary* first = Cv->GetPage();
    Cv->SetFont("Times-Italic", 12.5f);
    // These setters change the attribute object directly, without writing operators, so only the
    // saved page state shows them.
    Cv->Attribute().SetLeading(14.5f);
    Cv->Attribute().SetCharSpace(-3);
    Cv->Attribute().SetWordSpace(2);
    Cv->Attribute().SetHorizontalScaling(150);
    // Adding a page saves this state into the first page and resets the canvas to the defaults.
    Doc.AddPage();
    EXPECT_EQ(Cv->Attribute().FontSize(), 10);
    EXPECT_EQ(Cv->Attribute().Leading(), 0);

    // Length is taken from the first page's own stream before switching back to it.
    const std::size_t firstLength =
        static_cast<TPdfStream*>(first->Lookup("Contents"))->StreamData().Size();
    // SetPage restores font, size, leading, spacing and scaling from entries stored in the page
    // dictionary.
    Cv->SetPage(first);
    const TPdfCanvasAttribute& state = Cv->Attribute();
    EXPECT_EQ(state.Font(), Doc.GetFont("Times-Italic"));
    EXPECT_EQ(state.FontSize(), 12.5f);
    EXPECT_EQ(state.Leading(), 14.5f);
    EXPECT_EQ(state.CharSpace(), -3);
    EXPECT_EQ(state.WordSpace(), 2);
    EXPECT_EQ(state.HorizontalScaling(), 150);
    EXPECT_EQ(Content().size(), firstLength); // restoring writes nothing

    // The saved state lives in internal entries only.
    EXPECT_NE(first->Lookup("_Font_Size"), nullptr);
    // The underscore entries are kept in the dictionary for lookup but left out when it is
    // written.
    const std::string written = ValueBytes(*first);
    EXPECT_EQ(written.find("_Font"), std::string::npos);
    EXPECT_EQ(written.find("_Leading"), std::string::npos);
    EXPECT_EQ(written.find("_HScalling"), std::string::npos);
}

TEST_F(Canvas, ClosingTheDocumentDetachesTheCanvas) {
    // Closing the document clears the canvas's page and contents, and the same canvas serves the
    // next document.
    Doc.CloseDocument();
    EXPECT_EQ(Cv->Page(), nullptr);
    EXPECT_EQ(Cv->Contents(), nullptr);
    Doc.NewDocument();
    Doc.AddPage();
    EXPECT_EQ(Content(), "/F0 10 Tf\n");
}

TEST(CanvasWithoutDocument, Messages) {
    // A canvas with no document throws from GetDoc and GetPage, while the writing calls do nothing
    // because no content stream exists.
    TPdfCanvas canvas(nullptr);
    ExpectFailure<EPdfInvalidOperation>([&] { canvas.GetDoc(); }, "ERROR: GetDoc documant is nil.");
    ExpectFailure<EPdfInvalidOperation>([&] { canvas.GetPage(); }, "GetPage --the Page is nil");
    canvas.WriteString("ignored"); // no content stream: nothing happens
    canvas.GSave();
}

// One setter call with its expected result; Message is only checked when Accepted is false, and
// Name becomes the generated test's name.
struct SetterCase {
    const char* Name;
    std::function<void(TPdfCanvasAttribute&)> Call;
    bool Accepted;
    const char* Message;
};

class AttributeSetter : public testing::TestWithParam<SetterCase> {};

TEST_P(AttributeSetter, Bounds) {
    // All five values are set in range first, so a refused call can be checked against known
    // values.
    TPdfCanvasAttribute attribute;
    attribute.SetWordSpace(1);
    attribute.SetCharSpace(1);
    attribute.SetFontSize(1);
    attribute.SetLeading(1);
    attribute.SetHorizontalScaling(100);
    const SetterCase& c = GetParam();
    if (c.Accepted) {
        EXPECT_NO_THROW(c.Call(attribute));
        return;
    }
    ExpectFailure<EPdfInvalidValue>([&] { c.Call(attribute); }, c.Message);
    // A refused value leaves the stored one.
    EXPECT_EQ(attribute.WordSpace(), 1);
    EXPECT_EQ(attribute.CharSpace(), 1);
    EXPECT_EQ(attribute.FontSize(), 1);
    EXPECT_EQ(attribute.Leading(), 1);
    EXPECT_EQ(attribute.HorizontalScaling(), 100);
}

// NaN fails each setter's range comparison, so every setter refuses it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Ranges these cases check: word space at least 0 with no upper limit seen (5000 passes), char
// space -30 to 300, font size 0 to 300, horizontal scaling 10 to 300, leading 0 to 300; each limit
// is inclusive.
INSTANTIATE_TEST_SUITE_P(
    Setters, AttributeSetter,
    testing::Values(SetterCase{"WordSpaceZero", [](auto& a) { a.SetWordSpace(0); }, true, ""},
                    SetterCase{"WordSpaceLarge", [](auto& a) { a.SetWordSpace(5000); }, true, ""},
                    SetterCase{"WordSpaceNegative", [](auto& a) { a.SetWordSpace(-0.01f); }, false,
                               "SetWordSpace --invalid word space"},
                    SetterCase{"WordSpaceNaN", [](auto& a) { a.SetWordSpace(kNaN); }, false,
                               "SetWordSpace --invalid word space"},
                    SetterCase{"CharSpaceLow", [](auto& a) { a.SetCharSpace(-30); }, true, ""},
                    SetterCase{"CharSpaceHigh", [](auto& a) { a.SetCharSpace(300); }, true, ""},
                    SetterCase{"CharSpaceBelow", [](auto& a) { a.SetCharSpace(-30.5f); }, false,
                               "SetCharSpace --invalid char space"},
                    SetterCase{"CharSpaceAbove", [](auto& a) { a.SetCharSpace(300.5f); }, false,
                               "SetCharSpace --invalid char space"},
                    SetterCase{"CharSpaceNaN", [](auto& a) { a.SetCharSpace(kNaN); }, false,
                               "SetCharSpace --invalid char space"},
                    SetterCase{"FontSizeZero", [](auto& a) { a.SetFontSize(0); }, true, ""},
                    SetterCase{"FontSizeHigh", [](auto& a) { a.SetFontSize(300); }, true, ""},
                    SetterCase{"FontSizeNegative", [](auto& a) { a.SetFontSize(-1); }, false,
                               "SetCharSpace --invalid font size"},
                    SetterCase{"FontSizeAbove", [](auto& a) { a.SetFontSize(301); }, false,
                               "SetCharSpace --invalid font size"},
                    SetterCase{"FontSizeNaN", [](auto& a) { a.SetFontSize(kNaN); }, false,
                               "SetCharSpace --invalid font size"},
                    SetterCase{"ScalingLow", [](auto& a) { a.SetHorizontalScaling(10); }, true, ""},
                    SetterCase{"ScalingHigh", [](auto& a) { a.SetHorizontalScaling(300); }, true,
                               ""},
                    SetterCase{"ScalingBelow", [](auto& a) { a.SetHorizontalScaling(9); }, false,
                               "SetHorizontalScaling --invalid font size"},
                    SetterCase{"ScalingAbove", [](auto& a) { a.SetHorizontalScaling(301); }, false,
                               "SetHorizontalScaling --invalid font size"},
                    SetterCase{"LeadingZero", [](auto& a) { a.SetLeading(0); }, true, ""},
                    SetterCase{"LeadingHigh", [](auto& a) { a.SetLeading(300); }, true, ""},
                    SetterCase{"LeadingNegative", [](auto& a) { a.SetLeading(-1); }, false,
                               "SetLeading --invalid font size"},
                    SetterCase{"LeadingAbove", [](auto& a) { a.SetLeading(300.01f); }, false,
                               "SetLeading --invalid font size"},
                    SetterCase{"LeadingNaN", [](auto& a) { a.SetLeading(kNaN); }, false,
                               "SetLeading --invalid font size"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
