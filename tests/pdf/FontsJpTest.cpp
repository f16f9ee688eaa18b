// The Japanese and Chinese composite fonts.

#include "pdf/PdfGBFonts.h"
#include "pdf/PdfJpFonts.h"

#include "FontsTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <typeindex>

using fontstest::TCodePageGuard;
using fontstest::TObjectList;
using fontstest::Written;

namespace {

// Looks the factory up by name, builds the font into the given list, then checks by dynamic_cast
// that it is composite. Ownership moves from the base pointer to the returned one only after the
// cast succeeds, so a failing cast still frees the font.
std::unique_ptr<TPdfType0Font> CreateType0(TObjectList& objects, const std::string& name) {
    const TPdfFontClass fontClass = FindFontClass(name);
    if (!fontClass) throw std::runtime_error("no font class " + name);
    auto font = fontClass(objects, name);
    auto* type0 = dynamic_cast<TPdfType0Font*>(font.get());
    if (!type0) throw std::runtime_error(name + " is not a composite font");
    font.release();
    return std::unique_ptr<TPdfType0Font>(type0);
}

// --- registry ---------------------------------------------------------------------

TEST(CompositeFontRegistry, FindsTheSeventeenNamesWithTheirClasses) {
    // Names are matched regardless of case (gothic,bold, GOTHIC,ITALIC, chinese), and FontName
    // must return the name exactly as asked, not a canonical spelling.
    const std::pair<const char*, std::type_index> fonts[] = {
        {"Gothic", typeid(TPdfGothic)},
        {"gothic,bold", typeid(TPdfGothicBold)},
        {"GOTHIC,ITALIC", typeid(TPdfGothicItalic)},
        {"Gothic,BoldItalic", typeid(TPdfGothicBoldItalic)},
        {"Mincyo", typeid(TPdfMincyo)},
        {"Mincyo,Bold", typeid(TPdfMincyoBold)},
        {"Mincyo,Italic", typeid(TPdfMincyoItalic)},
        {"Mincyo,BoldItalic", typeid(TPdfMincyoBoldItalic)},
        {"PGothic", typeid(TPdfPGothic)},
        {"PGothic,Bold", typeid(TPdfPGothicBold)},
        {"PGothic,Italic", typeid(TPdfPGothicItalic)},
        {"PGothic,BoldItalic", typeid(TPdfPGothicBoldItalic)},
        {"PMincyo", typeid(TPdfPMincyo)},
        {"PMincyo,Bold", typeid(TPdfPMincyoBold)},
        {"PMincyo,Italic", typeid(TPdfPMincyoItalic)},
        {"PMincyo,BoldItalic", typeid(TPdfPMincyoBoldItalic)},
        {"chinese", typeid(TPdfChinese)},
    };
    // All fonts share one object list; each creation only adds objects to it.
    TObjectList objects;
    for (const auto& [name, type] : fonts) {
        const auto font = CreateType0(objects, name);
        const TPdfFont& created = *font;
        EXPECT_EQ(std::type_index(typeid(created)), type) << name;
        EXPECT_EQ(font->FontName(), name);
    }
    // Near misses must not match: another spelling, a hyphen for the comma, a trailing comma, a
    // missing comma, or an unregistered name.
    for (const char* name : {"Mincho", "Gothic-Bold", "Gothic,", "PGothicBold", "GB"})
        EXPECT_EQ(FindFontClass(name), nullptr) << name;
}

// Unregistering each unit removes only its own names and leaves fonts such as Arial. Registering
// again at the end restores them for later tests in the same process, and failed EXPECTs do not
// stop the test before that point.
TEST(CompositeFontRegistry, UnregisteringRemovesEachUnitsNames) {
    UnregisterJpFonts();
    UnregisterGBFonts();
    EXPECT_EQ(FindFontClass("Gothic"), nullptr);
    EXPECT_EQ(FindFontClass("PMincyo,BoldItalic"), nullptr);
    EXPECT_EQ(FindFontClass("Chinese"), nullptr);
    EXPECT_NE(FindFontClass("Arial"), nullptr);
    RegisterJpFonts();
    RegisterGBFonts();
    EXPECT_NE(FindFontClass("Gothic"), nullptr);
    EXPECT_NE(FindFontClass("Chinese"), nullptr);
}

// --- written dictionaries ------------------------------------------------------------

TEST(CompositeFont, GothicWritesItsThreeDictionariesInOrder) {
    TObjectList objects;
    const auto font = CreateType0(objects, "Gothic");
    // The Name entry is added after creation, which is why it is written last.
    font->Data()->PutName("Name", "F0"); // as the document does
    // Creation makes exactly three objects: the Type0 dictionary, its descendant and the
    // descriptor, numbered 1 to 3.
    ASSERT_EQ(objects.Count(), 3);
    EXPECT_EQ(font->Data(), objects.ObjectByNumber(1));
    EXPECT_EQ(Written(*objects.ObjectByNumber(1)), "<<\r\n"
                                                   "/BaseFont /Gothic\r\n"
                                                   "/DescendantFonts [2 0 R ]\r\n"
                                                   "/Type /Font\r\n"
                                                   "/Subtype /Type0\r\n"
                                                   "/Encoding /90ms-RKSJ-H\r\n"
                                                   "/Name /F0\r\n"
                                                   ">>");
    // A fixed-width font writes a single range, CIDs 231 through 631 at width 500, so every other
    // CID takes DW 1000.
    EXPECT_EQ(Written(*objects.ObjectByNumber(2)), "<<\r\n"
                                                   "/Type /Font\r\n"
                                                   "/Subtype /CIDFontType2\r\n"
                                                   "/WinCharSet /128\r\n"
                                                   "/BaseFont /Gothic\r\n"
                                                   "/CIDSystemInfo <<\r\n"
                                                   "/Registry (Adobe)\r\n"
                                                   "/Ordering (Japan1)\r\n"
                                                   "/Supplement 2\r\n"
                                                   ">>\r\n"
                                                   "/DW 1000\r\n"
                                                   "/W [231 631 500 ]\r\n"
                                                   "/FontDescriptor 3 0 R\r\n"
                                                   ">>");
    EXPECT_EQ(Written(*objects.ObjectByNumber(3)), "<<\r\n"
                                                   "/Type /FontDescriptor\r\n"
                                                   "/BaseFont /Gothic\r\n"
                                                   "/Ascent 859\r\n"
                                                   "/CapHeight 859\r\n"
                                                   "/Descent -141\r\n"
                                                   "/MissingWidth 500\r\n"
                                                   "/Flags 5\r\n"
                                                   "/ItalicAngle 0\r\n"
                                                   "/StemV 78\r\n"
                                                   "/FontBBox [0 -141 1000 859 ]\r\n"
                                                   ">>");
}

// A run of consecutive CIDs, written as its first CID followed by a list of widths.
struct TRun {
    int FirstCID;
    int Count;
};
// The ten runs hold 95 + 64 + 63 + 8 + 10 + 26 + 26 + 83 + 63 + 23 = 461 CIDs, the item count of
// every proportional face.
const TRun kProportionalRuns[] = {{1, 95},   {326, 64}, {633, 63}, {771, 8},  {780, 10},
                                  {790, 26}, {816, 26}, {842, 83}, {925, 63}, {988, 23}};

// The W array as it must be written for the widths the font read back.
std::string ExpectedProportionalW(const TPdfType0Font& font) {
    // Widths come from the font's own items, so this checks the array's layout rather than its
    // values. Each width and each closing bracket is followed by a space, as in [1 [w1 w2 … ] 326
    // [ … ] ]. at() throws if the font has fewer than 461 items.
    std::string w = "[";
    std::size_t item = 0;
    for (const TRun& run : kProportionalRuns) {
        w += std::to_string(run.FirstCID) + " [";
        for (int k = 0; k < run.Count; ++k)
            w += std::to_string(font.WidthItems().at(item++).Width) + " ";
        w += "] ";
    }
    return w + "]";
}

// PMincyo differs from Gothic in its encoding, its W array of lists, and its Flags.
TEST(CompositeFont, PMincyoWritesTheProportionalDictionaries) {
    TObjectList objects;
    const auto font = CreateType0(objects, "PMincyo");
    font->Data()->PutName("Name", "F3");
    ASSERT_EQ(objects.Count(), 3);
    EXPECT_EQ(Written(*objects.ObjectByNumber(1)), "<<\r\n"
                                                   "/BaseFont /PMincyo\r\n"
                                                   "/DescendantFonts [2 0 R ]\r\n"
                                                   "/Type /Font\r\n"
                                                   "/Subtype /Type0\r\n"
                                                   "/Encoding /90msp-RKSJ-H\r\n"
                                                   "/Name /F3\r\n"
                                                   ">>");
    EXPECT_EQ(Written(*objects.ObjectByNumber(2)), "<<\r\n"
                                                   "/Type /Font\r\n"
                                                   "/Subtype /CIDFontType2\r\n"
                                                   "/WinCharSet /128\r\n"
                                                   "/BaseFont /PMincyo\r\n"
                                                   "/CIDSystemInfo <<\r\n"
                                                   "/Registry (Adobe)\r\n"
                                                   "/Ordering (Japan1)\r\n"
                                                   "/Supplement 2\r\n"
                                                   ">>\r\n"
                                                   "/DW 1000\r\n"
                                                   "/W " +
                                                       ExpectedProportionalW(*font) +
                                                       "\r\n"
                                                       "/FontDescriptor 3 0 R\r\n"
                                                       ">>");
    EXPECT_EQ(Written(*objects.ObjectByNumber(3)), "<<\r\n"
                                                   "/Type /FontDescriptor\r\n"
                                                   "/BaseFont /PMincyo\r\n"
                                                   "/Ascent 859\r\n"
                                                   "/CapHeight 859\r\n"
                                                   "/Descent -141\r\n"
                                                   "/MissingWidth 500\r\n"
                                                   "/Flags 6\r\n"
                                                   "/ItalicAngle 0\r\n"
                                                   "/StemV 78\r\n"
                                                   "/FontBBox [0 -141 1000 859 ]\r\n"
                                                   ">>");
}

// One row per registered face; beyond the name and encoding, only Flags, ItalicAngle and StemV
// vary.
TEST(CompositeFont, EachFaceWritesItsDescriptorValues) {
    struct TFace {
        const char* Name;
        const char* Encoding;
        int Flags;
        int ItalicAngle;
        int StemV;
    };
    const TFace faces[] = {
        {"Gothic", "90ms-RKSJ-H", 5, 0, 78},
        {"Gothic,Bold", "90ms-RKSJ-H", 262149, 0, 156},
        {"Gothic,Italic", "90ms-RKSJ-H", 5, -11, 78},
        {"Gothic,BoldItalic", "90ms-RKSJ-H", 262149, -11, 156},
        {"Mincyo", "90ms-RKSJ-H", 7, 0, 78},
        {"Mincyo,Bold", "90ms-RKSJ-H", 262151, 0, 156},
        {"Mincyo,Italic", "90ms-RKSJ-H", 7, -11, 78},
        {"Mincyo,BoldItalic", "90ms-RKSJ-H", 262151, -11, 156},
        {"PGothic", "90msp-RKSJ-H", 4, 0, 78},
        {"PGothic,Bold", "90msp-RKSJ-H", 262148, 0, 156},
        {"PGothic,Italic", "90msp-RKSJ-H", 4, -11, 78},
        {"PGothic,BoldItalic", "90msp-RKSJ-H", 262148, -11, 156},
        {"PMincyo", "90msp-RKSJ-H", 6, 0, 78},
        {"PMincyo,Bold", "90msp-RKSJ-H", 262150, 0, 156},
        {"PMincyo,Italic", "90msp-RKSJ-H", 6, -11, 78},
        {"PMincyo,BoldItalic", "90msp-RKSJ-H", 262150, -11, 156},
        {"Chinese", "GB-EUC-H", 5, 0, 78},
    };
    for (const TFace& face : faces) {
        SCOPED_TRACE(face.Name);
        TObjectList objects;
        const auto font = CreateType0(objects, face.Name);
        const TPdfDictionary& type0 = *font->Data();
        // The descriptor is reached from the Type0 dictionary through the first DescendantFonts
        // entry and its FontDescriptor key.
        const auto& descendant = *type0.LookupArray("DescendantFonts")->ItemAt(0);
        const auto& descriptor =
            *dynamic_cast<const TPdfDictionary&>(descendant).LookupDictionary("FontDescriptor");
        EXPECT_EQ(type0.LookupName("BaseFont")->Value(), face.Name);
        EXPECT_EQ(type0.LookupName("Encoding")->Value(), face.Encoding);
        EXPECT_EQ(descriptor.LookupName("BaseFont")->Value(), face.Name);
        EXPECT_EQ(descriptor.LookupNumber("Flags")->Value(), face.Flags);
        EXPECT_EQ(descriptor.LookupNumber("ItalicAngle")->Value(), face.ItalicAngle);
        EXPECT_EQ(descriptor.LookupNumber("StemV")->Value(), face.StemV);
        // Every proportional row in the table has even Flags and every other row odd ones, so
        // parity picks the expected item count: 461 list items or one range.
        const bool proportional = face.Flags % 2 == 0;
        EXPECT_EQ(font->WidthItems().size(), proportional ? 461u : 1u);
    }
}

// Chinese writes the same descendant as Gothic except for its BaseFont and the GB1 ordering;
// WinCharSet stays 128.
TEST(CompositeFont, ChineseIsWrittenWithTheGBCollection) {
    TObjectList objects;
    const auto font = CreateType0(objects, "Chinese");
    EXPECT_EQ(Written(*objects.ObjectByNumber(2)), "<<\r\n"
                                                   "/Type /Font\r\n"
                                                   "/Subtype /CIDFontType2\r\n"
                                                   "/WinCharSet /128\r\n"
                                                   "/BaseFont /Chinese\r\n"
                                                   "/CIDSystemInfo <<\r\n"
                                                   "/Registry (Adobe)\r\n"
                                                   "/Ordering (GB1)\r\n"
                                                   "/Supplement 2\r\n"
                                                   ">>\r\n"
                                                   "/DW 1000\r\n"
                                                   "/W [231 631 500 ]\r\n"
                                                   "/FontDescriptor 3 0 R\r\n"
                                                   ">>");
}

// --- widths and CIDs -------------------------------------------------------------

TEST(CompositeFont, ProportionalWidthArrayHoldsItsTellingValues) {
    // Every item covers one CID, in run order, with a width from 203 to 1000. CIDWidth gives 0,
    // not DW, for CIDs without an item: 0, 96 just past 1..95, 325 and 390 around 326..389, 632,
    // 779 between 771..778 and 780..789, 1011 past 988..1010, and 8717.
    TObjectList objects;
    const auto font = CreateType0(objects, "PGothic,Italic");
    const auto& items = font->WidthItems();
    ASSERT_EQ(items.size(), 461u);
    std::size_t item = 0;
    for (const TRun& run : kProportionalRuns)
        for (int k = 0; k < run.Count; ++k, ++item) {
            EXPECT_EQ(items[item].StartCID, run.FirstCID + k);
            EXPECT_EQ(items[item].EndCID, run.FirstCID + k);
            EXPECT_GE(items[item].Width, 203);
            EXPECT_LE(items[item].Width, 1000);
        }
    const std::pair<int, int> telling[] = {{1, 305},   {2, 219},   {34, 633},
                                           {66, 477},  {326, 500}, {633, 664},
                                           {842, 746}, {843, 941}, {1010, 777}};
    for (const auto& [cid, width] : telling)
        EXPECT_EQ(font->CIDWidth(cid), width) << cid;
    for (int cid = 780; cid <= 789; ++cid)
        EXPECT_EQ(font->CIDWidth(cid), 684) << cid;
    for (int cid : {0, 96, 325, 390, 632, 779, 1011, 8717})
        EXPECT_EQ(font->CIDWidth(cid), 0);
}

// Position is 1-based into Text; CID -1 with width 0 marks a position on the second byte of a
// two-byte character.
struct TCharCase {
    const char* Font;
    std::string Text;
    int Position;
    int CID;
    int Width;
};

// Each case gets a fresh font in one shared object list; CodeToCID() yields a function that is
// applied to the text and position.
void ExpectCases(const std::vector<TCharCase>& cases) {
    TObjectList objects;
    for (const TCharCase& c : cases) {
        SCOPED_TRACE(std::string(c.Font) + " position " + std::to_string(c.Position) + " of " +
                     fontstest::HexOf(c.Text));
        const auto font = CreateType0(objects, c.Font);
        EXPECT_EQ(font->CodeToCID()(c.Text, c.Position), c.CID);
        EXPECT_EQ(font->GetCharWidth(c.Text, c.Position), c.Width);
    }
}

// Under Shift-JIS a lead byte joins the next byte into one code, whose CID is its row's first CID
// plus its offset. 'A' is 0x41 in row 0x20..0x7D starting at 231, giving 231 + 0x21 = 264, and B
// in the mixed text gives 265. A code in no row gets CID 0. Widths come from the CID's W entry
// where it has one, else 500 for a one-byte code and 1000 for a two-byte code.
TEST(CompositeFont, ShiftJISCharactersUnderCP932) {
    TCodePageGuard shiftJIS(TCodePage::cpShiftJIS);
    ExpectCases({
        {"Gothic", "A", 1, 264, 500},
        {"Gothic", "\x82\xA0", 1, 843, 1000},
        {"Gothic", "\x82\xA0", 2, -1, 0},
        {"Gothic", "\xB1", 1, 343, 500},
        {"Gothic", "~", 1, 631, 500},
        {"Gothic", "\x82\x4F", 1, 780, 1000},
        {"Gothic", "\x81\x40", 1, 633, 1000},
        {"Gothic", "\xFC\x4B", 1, 8717, 1000},
        {"Gothic", "\x84\xBE", 1, 7545, 1000},
        {"Gothic", "\x98\x72", 1, 4039 + 0x32, 1000},
        {"Gothic", "\x98\x73", 1, 0, 1000}, // a gap between two rows
        {"Gothic", "\x80", 1, 0, 500},
        {"Gothic", "\t", 1, 0, 500},
        {"Gothic",
         "A\x82\xA0"
         "B",
         4, 265, 500},
        {"Gothic", "\x82", 1, 0, 1000}, // a lead byte at the end: code 0x8200
        {"Mincyo,Bold", "\x88\x9F", 1, 1125, 1000},
        {"PGothic", " ", 1, 1, 305},
        {"PGothic", "A", 1, 34, 633},
        {"PGothic", "a", 1, 66, 477},
        {"PGothic", "~", 1, 631, 500},
        {"PGothic", "\x82\xA0", 1, 843, 941},
        {"PGothic", "\x82\x9F", 1, 842, 746},
        {"PGothic", "\x81\x40", 1, 633, 664},
        {"PGothic", "\x82\x50", 1, 781, 684},
        {"PGothic", "\x83\x96", 1, 1010, 777},
        {"PGothic", "\xA0", 1, 326, 500},
        {"PGothic", "\x80", 1, 0, 500},
        {"PGothic", "\xFC\x4B", 1, 8717, 1000},
        {"PGothic", "\x88\x9F", 1, 1125, 1000},
        {"PMincyo,BoldItalic", "\x82\xA0", 1, 843, 941},
    });
}

// With no lead bytes every byte is its own code. 0x82 alone finds no row and gets CID 0, while
// 0xA0 in the second position falls in row 0xA0..0xDF, which starts at CID 326. Chinese gives CID
// 0 and width 500 for either byte.
TEST(CompositeFont, EveryByteIsSingleUnderSingleByteCodePages) {
    for (TCodePage codePage : {TCodePage::cpSingleByte, TCodePage::cpUTF8}) {
        SCOPED_TRACE(static_cast<int>(codePage));
        TCodePageGuard guard(codePage);
        ExpectCases({
            {"Gothic", "\x82", 1, 0, 500},
            {"Gothic", "\x82\xA0", 1, 0, 500},
            {"Gothic", "\x82\xA0", 2, 326, 500},
            {"Gothic", "A", 1, 264, 500},
            {"PGothic", "\x82\xA0", 2, 326, 500},
            {"PGothic", "a", 1, 66, 477},
            {"Chinese", "\xB0\xA1", 1, 0, 500},
            {"Chinese", "\xB0\xA1", 2, 0, 500},
        });
    }
}

// Under GBK a lead byte again takes the next byte, but Chinese maps each code tried here to CID 0.
// A pair measures 1000, its second byte gives -1 and 0, and a single byte measures 500.
TEST(CompositeFont, ChineseUnderCP936) {
    TCodePageGuard gbk(TCodePage::cpGBK);
    ExpectCases({
        {"Chinese", "A", 1, 0, 500},
        {"Chinese", "\xB0\xA1", 1, 0, 1000},
        {"Chinese", "\xB0\xA1", 2, -1, 0},
        {"Chinese",
         "\xFE\x40"
         "a",
         3, 0, 500},
        {"Chinese", "\x80", 1, 0, 500},
    });
}

// Position 0, a negative position and one past the two bytes all give 0 from the width and from
// both CID functions.
TEST(CompositeFont, PositionsOutsideTheTextMeasureNothing) {
    TCodePageGuard shiftJIS(TCodePage::cpShiftJIS);
    TObjectList objects;
    const auto gothic = CreateType0(objects, "Gothic");
    for (int position : {0, -1, 3}) {
        EXPECT_EQ(gothic->GetCharWidth("\x82\xA0", position), 0) << position;
        EXPECT_EQ(CIDFrom90msRKSJ("\x82\xA0", position), 0) << position;
        EXPECT_EQ(CIDFromGBEUC("\x82\xA0", position), 0) << position;
    }
}

// --- code range tables ------------------------------------------------------------

TEST(CodeRanges, RowsAndGroupsOfBothTables) {
    // Both tables hold 171 rows and differ only in the first row's CID, 231 against 1, which is
    // why the fixed and proportional fonts number the single-byte codes 0x20 to 0x7D differently.
    const auto fixed = CodeRanges90msRKSJ();
    const auto proportional = CodeRanges90mspRKSJ();
    ASSERT_EQ(fixed.size(), 171u);
    ASSERT_EQ(proportional.size(), 171u);
    // The codes are cast to int so the tuples compare equal with plain hex literals.
    const auto row = [](const TPdfCodeRange& r) {
        return std::make_tuple(int(r.FirstCode), int(r.LastCode), r.CID);
    };
    EXPECT_EQ(row(fixed[0]), std::make_tuple(0x20, 0x7D, 231));
    EXPECT_EQ(row(proportional[0]), std::make_tuple(0x20, 0x7D, 1));
    for (std::size_t i = 1; i < fixed.size(); ++i)
        EXPECT_EQ(row(fixed[i]), row(proportional[i])) << "row " << i + 1;

    // Telling rows, 1-based as listed.
    const std::tuple<int, int, int, int> telling[] = {
        {2, 0x7E, 0x7E, 631},        {3, 0x8140, 0x817E, 633},    {20, 0x8480, 0x8491, 1107},
        {77, 0x889F, 0x88FC, 1125},  {124, 0xA0, 0xDF, 326},      {125, 0xE040, 0xE07E, 5500},
        {147, 0xEAA3, 0xEAA4, 8284}, {171, 0xFC40, 0xFC4B, 8706},
    };
    // Row numbers are 1-based, hence the index number − 1.
    for (const auto& [number, first, last, cid] : telling)
        EXPECT_EQ(row(fixed[number - 1]), std::make_tuple(first, last, cid)) << number;
    const std::tuple<int, int, int> somewhere[] = {
        {0x824F, 0x8258, 780},  {0x829F, 0x82F1, 842},  {0x8340, 0x837E, 925},
        {0x8940, 0x897E, 1219}, {0x8980, 0x89FC, 1282}, {0x9840, 0x9872, 4039},
        {0x989F, 0x98FC, 4090}, {0x9F80, 0x9FFC, 5375}, {0xEA80, 0xEAA2, 7443},
        {0x8740, 0x875D, 7555}, {0x879B, 0x879C, 7631},
    };
    // These rows are only required to appear somewhere in the fixed table.
    for (const auto& wanted : somewhere) {
        bool found = false;
        for (const auto& r : fixed)
            found = found || row(r) == wanted;
        EXPECT_TRUE(found) << std::hex << std::get<0>(wanted);
    }

    // Groups: box drawing one code per row, then the special characters,
    // then kanji up to lead byte 0x9F, half-width katakana and the rest.
    for (int i = 20; i < 52; ++i) {
        // Index 20 holds 0x849F and index 51 holds 0x84BE, each a one-code row. The Shift-JIS case
        // for 0x84BE gives CID 7545, inside the 7479 to 7554 bound.
        EXPECT_EQ(fixed[i].FirstCode, 0x849F + (i - 20));
        EXPECT_EQ(fixed[i].LastCode, fixed[i].FirstCode);
        EXPECT_GE(fixed[i].CID, 7479);
        EXPECT_LE(fixed[i].CID, 7554);
    }
    // Indices 52 to 75 run from 0x8740 to 0x879C, the group just before the kanji rows.
    EXPECT_EQ(fixed[52].FirstCode, 0x8740);
    EXPECT_EQ(fixed[75].LastCode, 0x879C);
    // Kanji rows at indices 76 to 122 each stay within one lead byte, between 0x88 and 0x9F.
    for (int i = 76; i < 123; ++i) {
        EXPECT_GE(fixed[i].FirstCode >> 8, 0x88);
        EXPECT_LE(fixed[i].LastCode >> 8, 0x9F);
        EXPECT_EQ(fixed[i].FirstCode >> 8, fixed[i].LastCode >> 8);
    }
    EXPECT_EQ(fixed[147].FirstCode, 0xED40);
    EXPECT_EQ(fixed[155].LastCode, 0xEEFC);
    EXPECT_EQ(fixed[156].FirstCode, 0xFA40);
    // Ascending codes, except that the single-byte katakana follow the kanji.
    for (std::size_t i = 1; i < fixed.size(); ++i) {
        // Index 123 is the single-byte row 0xA0..0xDF, whose codes are smaller than those of the
        // kanji row before it.
        if (i == 123) continue;
        // Strictly greater also proves that no two rows overlap.
        EXPECT_GT(fixed[i].FirstCode, fixed[i - 1].LastCode) << i;
    }
}

// --- W arrays built elsewhere --------------------------------------------------

class WArray : public ::testing::Test {
protected:
    // A Type0 dictionary whose descendant has DW 1000, the given W array and a
    // descriptor with MissingWidth 500.
    TPdfDictionary& FontWith(std::unique_ptr<TPdfArray> w) {
        // Descriptor, descendant and Type0 are registered in that order. The descendant refers to
        // the descriptor and holds W directly, and the Type0 lists the descendant in
        // DescendantFonts.
        auto& descriptor = Register(TPdfDictionary::CreateDictionary(&Objects));
        descriptor.PutNumber("MissingWidth", 500);
        auto& descendant = Register(TPdfDictionary::CreateDictionary(&Objects));
        descendant.PutNumber("DW", 1000);
        descendant.Put("W", std::move(w));
        descendant.Put("FontDescriptor", descriptor);
        auto& type0 = Register(TPdfDictionary::CreateDictionary(&Objects));
        auto descendants = TPdfArray::CreateArray(&Objects);
        descendants->Add(descendant);
        type0.Put("DescendantFonts", std::move(descendants));
        return type0;
    }
    // AddObject takes the dictionary and returns it as a base object, which is cast back to a
    // dictionary reference.
    TPdfDictionary& Register(std::unique_ptr<TPdfDictionary> dictionary) {
        return dynamic_cast<TPdfDictionary&>(*Objects.AddObject(std::move(dictionary)));
    }
    // An item starting with '/' becomes a name without the slash, and any other item is parsed
    // with stoi into a number. The array is created with a null object list.
    static std::unique_ptr<TPdfArray> Array(std::initializer_list<const char*> items) {
        auto array = TPdfArray::CreateArray(nullptr);
        for (std::string item : items) {
            if (item[0] == '/')
                array->Add(TPdfName::CreateName(item.substr(1)));
            else
                array->Add(TPdfNumber::CreateNumber(std::stoi(item)));
        }
        return array;
    }
    // Returns the EPdfInvalidValue message raised by SetData, or "no error"; other exceptions pass
    // through to the test.
    std::string MessageOf(std::unique_ptr<TPdfArray> w) {
        TPdfType0Font font(Objects, "Test");
        try {
            font.SetData(&FontWith(std::move(w)));
        } catch (const EPdfInvalidValue& e) {
            return e.what();
        }
        return "no error";
    }
    TObjectList Objects;
};

// W entries are either start end width or a start followed by a list. A name in a range's width
// slot reports end pos, and a name after a start reports value. A name where a start is due
// reports start pos, even after a complete range, and a name inside a list reports value.
TEST_F(WArray, MalformedArraysFailWithTheirMessages) {
    EXPECT_EQ(MessageOf(Array({"1", "2", "/X"})), "invalid W array end pos..");
    EXPECT_EQ(MessageOf(Array({"1", "/X"})), "invalid W array value..");
    EXPECT_EQ(MessageOf(Array({"/X"})), "invalid W array start pos..");
    EXPECT_EQ(MessageOf(Array({"1", "2", "3", "/X"})), "invalid W array start pos..");
    auto listWithName = Array({"5"});
    listWithName->Add(Array({"100", "/X"}));
    EXPECT_EQ(MessageOf(std::move(listWithName)), "invalid W array value..");
}

// A range cut off before its width runs past the array's end, which surfaces as EListError rather
// than EPdfInvalidValue.
TEST_F(WArray, ARangeWithoutItsWidthIsAnIndexError) {
    TPdfType0Font font(Objects, "Test");
    EXPECT_THROW(font.SetData(&FontWith(Array({"1", "2"}))), EListError);
}

// A start with nothing after it ends the parse with no items and no error, while DW and
// MissingWidth are still read from the descendant and the descriptor.
TEST_F(WArray, ALoneFirstCIDGivesNoItems) {
    TPdfType0Font font(Objects, "Test");
    font.SetData(&FontWith(Array({"1"})));
    EXPECT_TRUE(font.WidthItems().empty());
    EXPECT_EQ(font.DefaultWidth(), 1000);
    EXPECT_EQ(font.MissingWidth(), 500);
}

// The range gives item 0 for CIDs 10 to 20, and the list gives single items for 30 and 31. The
// width 70000 is kept modulo 65536, as 4464. The final 500 matches the descriptor's MissingWidth.
TEST_F(WArray, RangesAndListsMakeItemsInOrder) {
    auto w = Array({"10", "20", "70000", "30"});
    w->Add(Array({"100", "200"}));
    TPdfType0Font font(Objects, "Test");
    font.SetData(&FontWith(std::move(w)));
    ASSERT_EQ(font.WidthItems().size(), 3u);
    EXPECT_EQ(font.WidthItems()[0].StartCID, 10);
    EXPECT_EQ(font.WidthItems()[0].EndCID, 20);
    EXPECT_EQ(font.WidthItems()[0].Width, 70000 - 65536);
    EXPECT_EQ(font.WidthItems()[2].StartCID, 31);
    EXPECT_EQ(font.WidthItems()[2].Width, 200);
    // The lookup stops at the first item reaching the CID.
    EXPECT_EQ(font.CIDWidth(9), 0);
    // CID 15 lies inside 10..20 and gets the wrapped width.
    EXPECT_EQ(font.CIDWidth(15), 70000 - 65536);
    // CID 25 passes item 0, stops at the item for CID 30 and lies before it, so 0. CID 9 likewise
    // stopped at item 0, before that item's start.
    EXPECT_EQ(font.CIDWidth(25), 0);
    EXPECT_EQ(font.CIDWidth(30), 100);
    // No item ends at or after 32, so the lookup finds nothing and gives 0.
    EXPECT_EQ(font.CIDWidth(32), 0);
    // Without a code-to-CID function every character counts as CID 0.
    EXPECT_EQ(font.GetCharWidth("A", 1), 500);
}

// The committed tables are what the generator makes of the installed data.
TEST(CodeRanges, CommittedDataMatchTheGenerator) {
    // The installed CMap folder and font file the generator reads; the test skips unless both
    // exist and python3 is available.
    const std::filesystem::path cmaps = "/usr/share/poppler/cMap/Adobe-Japan1";
    const std::filesystem::path font = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
    if (!std::filesystem::exists(cmaps / "90msp-RKSJ-H") || !std::filesystem::exists(font) ||
        !testsupport::HaveTool("python3"))
        GTEST_SKIP() << "poppler-data, fonts-ipafont-gothic or python3 missing";
    // PICTOBIND_SOURCE_DIR names the source tree root, which holds the generator script and the
    // committed table.
    const std::string source = PICTOBIND_SOURCE_DIR;
    // Its notes on stderr are left out.
    const auto result = testsupport::RunCommand(
        {"sh", "-c", "python3 \"$0\" \"$1\" \"$2\" 2>/dev/null",
         source + "/tools/make_jp_font_data.py", cmaps.string(), font.string()});
    // Passing the script and paths as $0, $1 and $2 keeps sh from re-splitting them. The
    // generator's output must then equal the committed include file byte for byte.
    ASSERT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(result.Output, testsupport::ReadFile(source + "/pdf/PdfJpFontData.inc"));
}

} // namespace
