// The standard Type 1 fonts and the font registry.

#include "pdf/PdfFonts.h"

#include "FontsTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using fontstest::TObjectList;
using fontstest::Written;

namespace {

// Looks the name up in the registry and calls the factory it finds. An unknown name throws at
// once, so a test fails with the name rather than by calling a null factory.
std::unique_ptr<TPdfFont> CreateFont(TObjectList& objects, const std::string& name) {
    const TPdfFontClass fontClass = FindFontClass(name);
    if (!fontClass) throw std::runtime_error("no font class " + name);
    return fontClass(objects, name);
}

// Reads the BaseFont name entry of the font's own dictionary. It expects a font whose dictionary
// exists and holds that entry.
std::string BaseFontOf(const TPdfFont& font) {
    return font.Data()->LookupName("BaseFont")->Value();
}

// Wraps one byte in a one-character string and measures position 1, since GetCharWidth counts
// positions from one.
int WidthOf(TPdfFont& font, unsigned char code) {
    return font.GetCharWidth(std::string(1, static_cast<char>(code)), 1);
}

// Registry lookup ignores case, but the font keeps the spelling it was asked for: "aRiAl" yields
// an Arial whose FontName is "aRiAl".
TEST(FontRegistry, FindsNamesWithoutRegardToCase) {
    TObjectList objects;
    for (const char* name : {"Arial", "arial", "ARIAL", "aRiAl"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(FindFontClass(name), nullptr);
        const auto font = FindFontClass(name)(objects, name);
        EXPECT_NE(dynamic_cast<TPdfArial*>(font.get()), nullptr);
        EXPECT_EQ(font->FontName(), name);
    }
}

// Registry names are aliases, not PDF base font names. Only Times-Roman is spelled the same in
// both. The lookup trims nothing, so "Arial " with its trailing space finds nothing.
TEST(FontRegistry, BaseFontNamesAreNotRegistryNames) {
    for (const char* name : {"Helvetica", "Courier", "Times", "Helvetica-Bold", "Courier-Oblique",
                             "", "Arial ", "Symbol"})
        EXPECT_EQ(FindFontClass(name), nullptr) << name;
    EXPECT_NE(FindFontClass("Times-Roman"), nullptr);
}

TEST(FontRegistry, EachStandardNameMakesItsBaseFont) {
    const std::pair<const char*, const char*> fonts[] = {
        {"FixedWidth", "Courier"},
        {"FixedWidth-Bold", "Courier-Bold"},
        {"FixedWidth-Italic", "Courier-Oblique"},
        {"FixedWidth-BoldItalic", "Courier-BoldOblique"},
        {"Arial", "Helvetica"},
        {"Arial-Bold", "Helvetica-Bold"},
        {"Arial-Italic", "Helvetica-Oblique"},
        {"Arial-BoldItalic", "Helvetica-BoldOblique"},
        {"Times-Roman", "Times-Roman"},
        {"Times-Bold", "Times-Bold"},
        {"Times-Italic", "Times-Italic"},
        {"Times-BoldItalic", "Times-BoldItalic"},
    };
    // Each font created adds one object to the shared list, so the count and the number of the
    // latest object both equal the fonts made so far. For example, the third font's dictionary is
    // object 3.
    TObjectList objects;
    int expectedObjects = 0;
    for (const auto& [name, baseFont] : fonts) {
        SCOPED_TRACE(name);
        const auto font = CreateFont(objects, name);
        // Each font registers exactly its own dictionary.
        EXPECT_EQ(objects.Count(), ++expectedObjects);
        EXPECT_EQ(font->Data(), objects.ObjectByNumber(expectedObjects));
        EXPECT_EQ(BaseFontOf(*font), baseFont);
    }
}

// The registry is global, so this test restores it before it ends. The standard fonts are
// registered again and MyTimes is removed, so tests that run later see the usual names. Removal
// also ignores case: "arial-bold" removes "Arial-Bold".
TEST(FontRegistry, UnregisteredNamesFindNothingUntilRegisteredAgain) {
    UnregisterFontClass("arial-bold");
    EXPECT_EQ(FindFontClass("Arial-Bold"), nullptr);
    UnregisterFontClass("Arial-Bold"); // a second removal does nothing
    UnregisterStandardFonts();
    EXPECT_EQ(FindFontClass("FixedWidth"), nullptr);
    EXPECT_EQ(FindFontClass("Times-BoldItalic"), nullptr);

    RegisterStandardFonts();
    EXPECT_NE(FindFontClass("Arial-Bold"), nullptr);

    // A factory can be registered under any new name. Here "MyTimes" makes Times-Bold, and looking
    // up "MYTIMES" finds it.
    RegisterFontClass(NewPdfFont<TPdfTimesBold>, "MyTimes");
    TObjectList objects;
    EXPECT_EQ(BaseFontOf(*CreateFont(objects, "MYTIMES")), "Times-Bold");
    UnregisterFontClass("mytimes");
    EXPECT_EQ(FindFontClass("MyTimes"), nullptr);
}

// The written dictionary leaves out Widths even though the array is present in memory. Name comes
// last because it is put after the font has built its entries.
TEST(StandardFont, TimesRomanWritesItsEntriesInOrderWithoutWidths) {
    TObjectList objects;
    const auto font = CreateFont(objects, "Times-Roman");
    font->Data()->PutName("Name", "F0"); // as the document does
    EXPECT_EQ(Written(*font->Data()), "<<\r\n"
                                      "/Type /Font\r\n"
                                      "/Subtype /Type1\r\n"
                                      "/Encoding /WinAnsiEncoding\r\n"
                                      "/FirstChar 32\r\n"
                                      "/LastChar 255\r\n"
                                      "/BaseFont /Times-Roman\r\n"
                                      "/Name /F0\r\n"
                                      ">>");
    // The widths stay in memory, where measuring finds them.
    ASSERT_NE(font->Data()->LookupArray("Widths"), nullptr);
    // FirstChar 32 to LastChar 255 inclusive gives 255 - 32 + 1 = 224 widths.
    EXPECT_EQ(font->Data()->LookupArray("Widths")->ItemCount(), 224);
}

// Widths per code for Courier (all four), Helvetica, Helvetica-Bold,
// Times-Roman, Times-Bold, Times-Italic, Times-BoldItalic.
struct TTellingRow {
    // The character code measured in every font.
    unsigned char Code;
    // Expected widths in the column order given above. Column 0 serves all four Courier faces.
    int Widths[7];
};

// Rows where the proportional fonts differ from one another, plus code 160, which measures 0 in
// every proportional font but 600 in Courier.
const TTellingRow kTellingRows[] = {
    {32, {600, 278, 278, 250, 250, 250, 250}},  {39, {600, 191, 238, 180, 278, 214, 278}},
    {64, {600, 1015, 975, 921, 930, 920, 832}}, {65, {600, 667, 722, 722, 722, 611, 667}},
    {87, {600, 944, 944, 944, 1000, 833, 889}}, {128, {600, 556, 556, 500, 500, 500, 500}},
    {149, {600, 350, 350, 350, 350, 350, 350}}, {160, {600, 0, 0, 0, 0, 0, 0}},
    {255, {600, 500, 556, 500, 500, 444, 444}},
};

TEST(StandardFont, TellingRowsHoldInEveryFont) {
    // Registry name and the column of its widths: obliques share the upright ones.
    const std::pair<const char*, int> fonts[] = {
        {"FixedWidth", 0},
        {"FixedWidth-Bold", 0},
        {"FixedWidth-Italic", 0},
        {"FixedWidth-BoldItalic", 0},
        {"Arial", 1},
        {"Arial-Italic", 1},
        {"Arial-Bold", 2},
        {"Arial-BoldItalic", 2},
        {"Times-Roman", 3},
        {"Times-Bold", 4},
        {"Times-Italic", 5},
        {"Times-BoldItalic", 6},
    };
    TObjectList objects;
    // Each registry name is checked against its column. Both Helvetica obliques read the column of
    // their upright weight.
    for (const auto& [name, column] : fonts) {
        const auto font = CreateFont(objects, name);
        for (const TTellingRow& row : kTellingRows)
            EXPECT_EQ(WidthOf(*font, row.Code), row.Widths[column])
                << name << " code " << int(row.Code);
    }
}

TEST(StandardFont, ObliqueHelveticaMeasuresAsUpright) {
    TObjectList objects;
    const auto upright = CreateFont(objects, "Arial");
    const auto oblique = CreateFont(objects, "Arial-Italic");
    const auto bold = CreateFont(objects, "Arial-Bold");
    const auto boldOblique = CreateFont(objects, "Arial-BoldItalic");
    // Every byte value from 0 to 255 is compared, including codes outside FirstChar..LastChar.
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(WidthOf(*oblique, code), WidthOf(*upright, code)) << code;
        EXPECT_EQ(WidthOf(*boldOblique, code), WidthOf(*bold, code)) << code;
    }
}

TEST(StandardFont, ArialMeasuresLettersAndGivesZeroWhereNoGlyphIs) {
    TObjectList objects;
    const auto arial = CreateFont(objects, "Arial");
    // Codes below 32, and 127, 129, 141, 143, 144, 157, 160 and 173, all measure 0 in Helvetica.
    const std::pair<unsigned char, int> cases[] = {
        {'A', 667}, {' ', 278}, {'W', 944}, {'i', 222}, {160, 0}, {173, 0}, {'\t', 0}, {0, 0},
        {31, 0},    {127, 0},   {129, 0},   {141, 0},   {143, 0}, {144, 0}, {157, 0},
    };
    for (const auto& [code, width] : cases)
        EXPECT_EQ(WidthOf(*arial, code), width) << int(code);

    const auto timesBold = CreateFont(objects, "Times-Bold");
    EXPECT_EQ(WidthOf(*timesBold, '%'), 1000);
    const auto timesRoman = CreateFont(objects, "Times-Roman");
    EXPECT_EQ(WidthOf(*timesRoman, '\''), 180);
}

TEST(StandardFont, FixedWidthIsSixHundredFromCode32) {
    TObjectList objects;
    const auto courier = CreateFont(objects, "FixedWidth");
    // Courier gives 0 below code 32, its FirstChar, and 600 for every code from 32 to 255.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(WidthOf(*courier, code), code < 32 ? 0 : 600) << code;
}

TEST(StandardFont, MeasuresTheByteAtTheOneBasedPosition) {
    TObjectList objects;
    const auto arial = CreateFont(objects, "Arial");
    const std::string text = "iAW";
    // In "iAW", position 1 is 'i' at 222 and position 3 is 'W' at 944.
    EXPECT_EQ(arial->GetCharWidth(text, 1), 222);
    EXPECT_EQ(arial->GetCharWidth(text, 2), 667);
    EXPECT_EQ(arial->GetCharWidth(text, 3), 944);
    // Outside the text there is no character to measure.
    EXPECT_EQ(arial->GetCharWidth(text, 0), 0);
    EXPECT_EQ(arial->GetCharWidth(text, 4), 0);
    EXPECT_EQ(arial->GetCharWidth("", 1), 0);
}

TEST(StandardFont, BaseFontMeasuresNothing) {
    TObjectList objects;
    // The base font class makes no dictionary and registers no object, so it has no widths and
    // measures 0.
    TPdfFont font(objects, "Plain");
    EXPECT_EQ(font.FontName(), "Plain");
    EXPECT_EQ(font.Data(), nullptr);
    EXPECT_EQ(objects.Count(), 0);
    EXPECT_EQ(font.GetCharWidth("A", 1), 0);
}

// A width table read from a dictionary built elsewhere.
class Type1SetData : public ::testing::Test {
protected:
    // Builds a width dictionary by hand: FirstChar as given, LastChar 255, and Widths as a number
    // array. SetData can then be tested apart from the standard fonts.
    std::unique_ptr<TPdfDictionary> Dictionary(int firstChar, std::vector<std::int32_t> widths) {
        auto dictionary = TPdfDictionary::CreateDictionary(&Objects);
        dictionary->PutNumber("FirstChar", firstChar);
        dictionary->PutNumber("LastChar", 255);
        dictionary->PutInternal("Widths", TPdfArray::CreateNumberArray(&Objects, widths));
        return dictionary;
    }
    TObjectList Objects;
    // A Type 1 font that starts with no width data; each test gives it data through SetData.
    TPdfType1Font Font{Objects, "Custom"};
};

TEST_F(Type1SetData, MissingWidthFillsTheCodesTheArrayLeavesOut) {
    // With FirstChar 65, the two widths cover codes 65 and 66 only.
    auto dictionary = Dictionary(65, {100, 70000});
    dictionary->PutNumber("MissingWidth", 250);
    Font.SetData(dictionary.get());
    EXPECT_EQ(Font.FirstChar(), 65);
    EXPECT_EQ(Font.LastChar(), 255);
    EXPECT_EQ(Font.GetCharWidth("A", 1), 100);
    // Widths are kept in 16 bits, so 70000 becomes 70000 - 65536 = 4464.
    EXPECT_EQ(Font.GetCharWidth("B", 1), 70000 - 65536); // the low 16 bits
    // Code 67 lies past the array and code 64 before FirstChar, so both take MissingWidth 250.
    EXPECT_EQ(Font.GetCharWidth("C", 1), 250);
    EXPECT_EQ(Font.GetCharWidth("@", 1), 250);
}

TEST_F(Type1SetData, RefusesMoreWidthsThanCodesAndMissingEntries) {
    // From FirstChar 250 through 255 there are six codes, so seven widths are refused.
    auto tooMany = Dictionary(250, {1, 2, 3, 4, 5, 6, 7});
    try {
        Font.SetData(tooMany.get());
        FAIL() << "no exception";
    } catch (const EPdfInvalidValue& e) {
        EXPECT_STREQ(e.what(), "SetData --too many Widths");
    }
    auto full = Dictionary(250, {1, 2, 3, 4, 5, 6});
    Font.SetData(full.get());
    // The sixth width belongs to code 255.
    EXPECT_EQ(Font.GetCharWidth("\xFF", 1), 6);

    // Widths is removed after building, so the dictionary has FirstChar and LastChar but no width
    // array.
    auto noWidths = Dictionary(32, {});
    noWidths->Remove("Widths");
    try {
        Font.SetData(noWidths.get());
        FAIL() << "no exception";
    } catch (const EPdfInvalidValue& e) {
        EXPECT_STREQ(e.what(), "SetData --Widths not found");
    }
}

TEST(StandardFont, AddTablesPutInTableOrderAndReplaceEarlierEntries) {
    TObjectList objects;
    TPdfDictionary dictionary(&objects);
    dictionary.PutNumber("B", 0);
    const TPDF_STR_TBL names[] = {{"A", "x"}, {"B", "y"}};
    const TPDF_INT_TBL numbers[] = {{"C", -3}, {"A", 7}};
    TPdfFont::AddStrTable(dictionary, names);
    TPdfFont::AddIntTable(dictionary, numbers);
    // Entries follow table order, and replacing a key moves it to the end. Trace: B; then A gives
    // B A; replacing B gives A B; adding C gives A B C; replacing A gives B C A.
    EXPECT_EQ(Written(dictionary), "<<\r\n/B /y\r\n/C -3\r\n/A 7\r\n>>");
}

// The committed tables are what the generator makes of the installed metrics.
TEST(StandardFont, CommittedWidthTablesMatchTheGenerator) {
    const std::filesystem::path afmDir = "/usr/share/fonts/type1/urw-base35";
    // The test is skipped unless both the installed AFM metrics and python3 are present.
    if (!std::filesystem::exists(afmDir / "NimbusSans-Regular.afm") ||
        !testsupport::HaveTool("python3"))
        GTEST_SKIP() << "fonts-urw-base35 or python3 missing";
    // The source tree root, from which the generator script and the committed table are read.
    const std::string source = PICTOBIND_SOURCE_DIR;
    // Its notes on stderr are left out.
    const auto result =
        testsupport::RunCommand({"sh", "-c", "python3 \"$0\" \"$1\" 2>/dev/null",
                                 source + "/tools/make_font_widths.py", afmDir.string()});
    // The script path and metrics directory reach the shell as $0 and $1, so they stay quoted.
    // Stderr is discarded, so only the generated table is compared.
    ASSERT_EQ(result.ExitCode, 0) << result.Output;
    // The generator's output must equal the committed include file byte for byte.
    EXPECT_EQ(result.Output, testsupport::ReadFile(source + "/pdf/PdfFontWidths.inc"));
}

} // namespace
