/*
 * Builds the Type1 font dictionaries for the twelve standard fonts, reads character widths back
 * out of a font dictionary, and keeps a name-to-class registry of font classes. A standard font's
 * constructor calls CreateStandardFont, which registers a new dictionary with the object manager
 * and fills in its fixed entries and widths. It then hands that dictionary to SetData, which fills
 * the width table that GetCharWidth indexes by byte. The registry compares names ignoring ASCII
 * case and loads the standard, Jp and GB font classes the first time any registry function reaches
 * it.
 */
#include "pdf/PdfFonts.h"

#include "pdf/PdfGBFonts.h"
#include "pdf/PdfJpFonts.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

#include "pdf/PdfFontWidths.inc"

// AddStrTable writes each Value as a name object, so the subtype and encoding go out as names
// rather than strings.
constexpr TPDF_STR_TBL kType1Names[] = {
    {"Type", "Font"},
    {"Subtype", "Type1"},
    {"Encoding", "WinAnsiEncoding"},
};

// The width arrays passed to CreateStandardFont begin at code 32, so their first item is the width
// of the space.
constexpr TPDF_INT_TBL kType1Range[] = {
    {"FirstChar", 32},
    {"LastChar", 255},
};

// Keeps the low 16 bits. For example, 70000 becomes 4464 and -1 becomes 65535.
std::uint16_t Low16(std::int32_t value) {
    return static_cast<std::uint16_t>(value);
}

// A dictionary entry that the font cannot do without.
template <class TValue> TValue& Required(TValue* value, std::string_view key) {
    // Each missing key gets its own message, for example "SetData --Widths not found".
    if (!value) throw EPdfInvalidValue("SetData --" + std::string(key) + " not found");
    return *value;
}

// Only A to Z are folded, so bytes outside ASCII letters compare as they are and the locale plays
// no part.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// "arial" and "Arial" compare equal here, so the map holds them as one key.
struct TCaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](char x, char y) { return AsciiLower(x) < AsciiLower(y); });
    }
};

using TFontRegistry = std::map<std::string, TPdfFontClass, TCaseInsensitiveLess>;

// Filled on first use rather than by static initialisers, which a static
// library drops when nothing refers to them.
TFontRegistry& FontRegistry() {
    static TFontRegistry registry;
    static bool builtInsLoaded = false;
    if (!builtInsLoaded) {
        builtInsLoaded = true; // first, since the Register functions come back here
        // Order matters: a later registration whose name matches one already held (ignoring case)
        // replaces that class, so the Jp and GB fonts win over a standard name they repeat.
        RegisterStandardFonts();
        RegisterJpFonts();
        RegisterGBFonts();
    }
    return registry;
}

struct TStandardFont {
    std::string_view Name;
    TPdfFontClass Class;
};

const TStandardFont kStandardFonts[] = {
    {"FixedWidth", NewPdfFont<TPdfFixedWidth>},
    {"FixedWidth-Bold", NewPdfFont<TPdfFixedWidthBold>},
    {"FixedWidth-BoldItalic", NewPdfFont<TPdfFixedWidthBoldItalic>},
    {"FixedWidth-Italic", NewPdfFont<TPdfFixedWidthItalic>},
    {"Arial", NewPdfFont<TPdfArial>},
    {"Arial-Bold", NewPdfFont<TPdfArialBold>},
    {"Arial-BoldItalic", NewPdfFont<TPdfArialBoldItalic>},
    {"Arial-Italic", NewPdfFont<TPdfArialItalic>},
    {"Times-Roman", NewPdfFont<TPdfTimesRoman>},
    {"Times-Bold", NewPdfFont<TPdfTimesBold>},
    {"Times-Italic", NewPdfFont<TPdfTimesItalic>},
    {"Times-BoldItalic", NewPdfFont<TPdfTimesBoldItalic>},
};

} // namespace

// --- TPdfFont ------------------------------------------------------------------

TPdfFont::TPdfFont(TPdfObjectMgr& objectMgr, const std::string& name)
    : FObjectMgr(objectMgr), FFontName(name) {}

// The base class knows no widths and gives 0 for every text and position.
int TPdfFont::GetCharWidth(const std::string& /*text*/, int /*position*/) {
    return 0;
}

void TPdfFont::AddStrTable(TPdfDictionary& dictionary, std::span<const TPDF_STR_TBL> table) {
    for (const TPDF_STR_TBL& record : table)
        dictionary.Put(record.Key, TPdfName::CreateName(std::string(record.Value)));
}

void TPdfFont::AddIntTable(TPdfDictionary& dictionary, std::span<const TPDF_INT_TBL> table) {
    for (const TPDF_INT_TBL& record : table)
        dictionary.Put(record.Key, TPdfNumber::CreateNumber(record.Value));
}

TPdfDictionary& TPdfFont::AddDictionary() {
    // The reference is taken before the move, because the pointer is empty once AddObject has
    // taken the dictionary over.
    auto dictionary = TPdfDictionary::CreateDictionary(&FObjectMgr);
    TPdfDictionary& registered = *dictionary;
    FObjectMgr.AddObject(std::move(dictionary));
    return registered;
}

// --- TPdfType1Font -------------------------------------------------------------

void TPdfType1Font::SetData(TPdfDictionary* data) {
    // The base class gets the data even when it is null; Required then throws for null.
    TPdfFont::SetData(data);
    TPdfDictionary& dictionary = Required(data, "font dictionary");
    const TPdfNumber* missingWidth = dictionary.LookupNumber("MissingWidth");
    // Codes that Widths does not cover keep MissingWidth, or 0 when the entry is absent.
    FWidths.fill(missingWidth ? Low16(missingWidth->Value()) : 0);
    // Only the low byte is kept, so a FirstChar of 288 is read as 32.
    FFirstChar = static_cast<std::uint8_t>(
        Required(dictionary.LookupNumber("FirstChar"), "FirstChar").Value());
    FLastChar = static_cast<std::uint8_t>(
        Required(dictionary.LookupNumber("LastChar"), "LastChar").Value());

    const TPdfArray& widths = Required(dictionary.LookupArray("Widths"), "Widths");
    // More widths than codes above FirstChar would write past the table.
    if (widths.ItemCount() > 256 - FFirstChar) throw EPdfInvalidValue("SetData --too many Widths");
    // Widths item i goes to code FirstChar + i. With FirstChar 32, item 0 is code 32 and at most
    // 224 items fit.
    for (int i = 0; i < widths.ItemCount(); ++i) {
        const auto* width = dynamic_cast<const TPdfNumber*>(widths.ItemAt(i));
        // A non-number stops the load partway, with the codes before it already filled.
        if (!width) throw EPdfInvalidValue("SetData --invalid Widths");
        FWidths[FFirstChar + i] = Low16(width->Value());
    }
}

int TPdfType1Font::GetCharWidth(const std::string& text, int position) {
    // Position is 1-based: position 1 reads text[0], and 0 or anything past the end gives 0.
    if (position < 1 || static_cast<std::size_t>(position) > text.size()) return 0;
    // Going through unsigned char makes bytes 128 to 255 index codes 128 to 255 instead of going
    // negative.
    return FWidths[static_cast<unsigned char>(text[position - 1])];
}

void TPdfType1Font::CreateStandardFont(std::string_view baseFont, const TPdfWidthTable& widths) {
    TPdfDictionary& font = AddDictionary();
    AddStrTable(font, kType1Names);
    AddIntTable(font, kType1Range);
    font.PutName("BaseFont", std::string(baseFont));
    font.PutInternal("Widths",
                     TPdfArray::CreateNumberArray(
                         &ObjectMgr(), std::vector<std::int32_t>(widths.begin(), widths.end())));
    // Reading the dictionary back makes the width table the same one that is written to the file.
    SetData(&font);
}

// --- the twelve standard fonts -------------------------------------------------

TPdfFixedWidth::TPdfFixedWidth(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfType1Font(objectMgr, name) {
    // Each standard font passes its base font name and the width table for that face, so "Arial"
    // is written as Helvetica.
    CreateStandardFont("Courier", kCourierWidths);
}

TPdfFixedWidthBold::TPdfFixedWidthBold(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfType1Font(objectMgr, name) {
    CreateStandardFont("Courier-Bold", kCourierBoldWidths);
}

TPdfFixedWidthItalic::TPdfFixedWidthItalic(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfType1Font(objectMgr, name) {
    CreateStandardFont("Courier-Oblique", kCourierObliqueWidths);
}

TPdfFixedWidthBoldItalic::TPdfFixedWidthBoldItalic(TPdfObjectMgr& objectMgr,
                                                   const std::string& name)
    : TPdfType1Font(objectMgr, name) {
    CreateStandardFont("Courier-BoldOblique", kCourierBoldObliqueWidths);
}

TPdfArial::TPdfArial(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfType1Font(objectMgr, name) {
    CreateStandardFont("Helvetica", kHelveticaWidths);
}

TPdfArialBold::TPdfArialBold(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfType1Font(objectMgr, name) {
    CreateStandardFont("Helvetica-Bold", kHelveticaBoldWidths);
}

TPdfArialItalic::TPdfArialItalic(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfType1Font(objectMgr, name) {
    CreateStandardFont("Helvetica-Oblique", kHelveticaObliqueWidths);
}

TPdfArialBoldItalic::TPdfArialBoldItalic(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfType1Font(objectMgr, name) {
    CreateStandardFont("Helvetica-BoldOblique", kHelveticaBoldObliqueWidths);
}

TPdfTimesRoman::TPdfTimesRoman(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfType1Font(objectMgr, name) {
    CreateStandardFont("Times-Roman", kTimesRomanWidths);
}

TPdfTimesBold::TPdfTimesBold(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfType1Font(objectMgr, name) {
    CreateStandardFont("Times-Bold", kTimesBoldWidths);
}

TPdfTimesItalic::TPdfTimesItalic(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfType1Font(objectMgr, name) {
    CreateStandardFont("Times-Italic", kTimesItalicWidths);
}

TPdfTimesBoldItalic::TPdfTimesBoldItalic(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfType1Font(objectMgr, name) {
    CreateStandardFont("Times-BoldItalic", kTimesBoldItalicWidths);
}

// --- the registry --------------------------------------------------------------

void RegisterFontClass(TPdfFontClass fontClass, const std::string& name) {
    // Registering a name again, in any letter case, replaces its class.
    FontRegistry().insert_or_assign(name, fontClass);
}

TPdfFontClass FindFontClass(const std::string& name) {
    const TFontRegistry& registry = FontRegistry();
    const auto found = registry.find(name);
    // Gives null for an unknown name. A call before any registration also loads the built-in
    // fonts.
    return found == registry.end() ? nullptr : found->second;
}

void UnregisterFontClass(const std::string& name) {
    // Erasing a name that is not registered does nothing.
    FontRegistry().erase(name);
}

void RegisterStandardFonts() {
    // Registers every entry of kStandardFonts, replacing any classes already held under the same
    // names.
    for (const TStandardFont& font : kStandardFonts)
        RegisterFontClass(font.Class, std::string(font.Name));
}

void UnregisterStandardFonts() {
    for (const TStandardFont& font : kStandardFonts)
        UnregisterFontClass(std::string(font.Name));
}
