/*
 * Builds the Japanese composite fonts and measures their characters. Each face's constructor calls
 * Build. Build has CreateDictionaries register the Type0 dictionary, its single descendant CIDFont
 * and the font descriptor, fill them through the virtual AddWidthArray and AddDescriptorItems
 * hooks, and read them back with SetData. Build then adds the Type0 names and installs the
 * code-to-CID function of its encoding. GetCharWidth maps a byte position to a CID through that
 * function and looks the CID up in the W items, falling back to DW for lead bytes and to
 * MissingWidth for single bytes.
 */
#include "pdf/PdfJpFonts.h"

#include "platform/CodePage.h"

#include <array>

namespace {

// A run of consecutive CIDs starting at FirstCID, whose widths are the next Count entries of
// kProportionalWidths.
struct TPdfWidthRun {
    std::int32_t FirstCID;
    std::int32_t Count;
};

#include "pdf/PdfJpFontData.inc"

constexpr TPDF_STR_TBL kDescendantNames[] = {
    {"Type", "Font"},
    {"Subtype", "CIDFontType2"},
    {"WinCharSet", "128"},
};

// Ascent and Descent match the vertical bounds of kFontBox. MissingWidth is the width GetCharWidth
// gives a single byte that has no W entry.
constexpr TPDF_INT_TBL kDescriptorIntegers[] = {
    {"Ascent", 859},
    {"CapHeight", 859},
    {"Descent", -141},
    {"MissingWidth", 500},
};

const std::vector<std::int32_t> kFontBox = {0, -141, 1000, 859};
// A W array in the "first last w" form: CIDs 231 to 631 are 500 wide, and any other CID has no
// entry and falls back to DW or MissingWidth.
const std::vector<std::int32_t> kFixedWidthArray = {231, 631, 500};

constexpr TPDF_STR_TBL kType0NamesFixed[] = {
    {"Type", "Font"},
    {"Subtype", "Type0"},
    {"Encoding", "90ms-RKSJ-H"},
};

constexpr TPDF_STR_TBL kType0NamesProportional[] = {
    {"Type", "Font"},
    {"Subtype", "Type0"},
    {"Encoding", "90msp-RKSJ-H"},
};

constexpr std::int32_t kPlainStemV = 78;
constexpr std::int32_t kBoldStemV = 156;
constexpr std::int32_t kItalicAngle = -11;
// The ForceBold bit of the descriptor Flags (1 << 18), added to the base flags of every bold face.
constexpr std::int32_t kForceBold = 262144;

// Keeps the low 16 bits, so a width of 500 stays 500, while a negative or overlarge number wraps.
std::uint16_t Low16(std::int32_t value) {
    return static_cast<std::uint16_t>(value);
}

// Throws EPdfInvalidValue "SetData --<key> not found" for a missing entry, so SetData stops at the
// first absent key.
template <class TValue> TValue& Required(TValue* value, std::string_view key) {
    if (!value) throw EPdfInvalidValue("SetData --" + std::string(key) + " not found");
    return *value;
}

const TPdfNumber* AsNumber(const TPdfObject* object) {
    return dynamic_cast<const TPdfNumber*>(object);
}

// Positions are 1-based: 1 to text.size() are inside the text; 0, negatives and positions past the
// end are not.
bool IsInText(const std::string& text, int position) {
    return position >= 1 && static_cast<std::size_t>(position) <= text.size();
}

// Walks a W array: "c [w1 w2 ...]" gives widths to the CIDs from c on, and
// "first last w" one width to a range of CIDs.
std::vector<TPdfCIDWidthItem> ReadWidthItems(const TPdfArray& w) {
    std::vector<TPdfCIDWidthItem> items;
    int i = 0;
    while (i < w.ItemCount()) {
        const TPdfNumber* first = AsNumber(w.ItemAt(i));
        if (!first) throw EPdfInvalidValue("invalid W array start pos..");
        // A trailing number with nothing after it ends the walk without adding an item.
        if (i + 1 >= w.ItemCount()) break;
        const TPdfObject* next = w.ItemAt(i + 1);
        if (const TPdfNumber* last = AsNumber(next)) {
            const TPdfNumber* width = AsNumber(w.ItemAt(i + 2));
            if (!width) throw EPdfInvalidValue("invalid W array end pos..");
            // One item covers the whole range: [1 10 500] gives {1, 10, 500}.
            items.push_back({first->Value(), last->Value(), Low16(width->Value())});
            i += 3;
            continue;
        }
        const auto* widths = dynamic_cast<const TPdfArray*>(next);
        if (!widths) throw EPdfInvalidValue("invalid W array value..");
        for (int k = 0; k < widths->ItemCount(); ++k) {
            const TPdfNumber* width = AsNumber(widths->ItemAt(k));
            if (!width) throw EPdfInvalidValue("invalid W array value..");
            // The list form gives one single-CID item per width: [5 [300 400]] gives {5, 5, 300}
            // and {6, 6, 400}.
            items.push_back({first->Value() + k, first->Value() + k, Low16(width->Value())});
        }
        i += 2;
    }
    return items;
}

// The character code at a position: a single byte, or lead byte * 256 plus
// the byte after it; -1 for a second byte.
std::int32_t ShiftJISCodeAt(const std::string& text, int position) {
    // byteAt gives 0 past the end, so a lead byte that ends the text yields lead * 256.
    const std::size_t index = static_cast<std::size_t>(position - 1);
    const auto byteAt = [&](std::size_t at) {
        return at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
    };
    switch (ByteTypeAt(text, index)) {
    case TByteType::btTrailByte:
        return -1;
    case TByteType::btLeadByte:
        // For lead byte 0x81 followed by 0x40, the code is 0x81 * 256 + 0x40 = 0x8140.
        return byteAt(index) * 256 + byteAt(index + 1);
    case TByteType::btSingleByte:
        break;
    }
    return byteAt(index);
}

std::int32_t CIDByRanges(const std::string& text, int position,
                         std::span<const TPdfCodeRange> ranges) {
    if (!IsInText(text, position)) return 0;
    const std::int32_t code = ShiftJISCodeAt(text, position);
    // A second byte gives -1, so the caller can give it no width of its own.
    if (code < 0) return -1;
    // The first range holding the code wins, and the CID is offset by the code's distance from
    // FirstCode: with FirstCode F and CID C, code F + 2 maps to C + 2. A code in no range gives
    // CID 0.
    for (const TPdfCodeRange& range : ranges)
        if (range.FirstCode <= code && code <= range.LastCode)
            return range.CID + (code - range.FirstCode);
    return 0;
}

void AddProportionalWidthArray(TPdfObjectMgr& objectMgr, TPdfDictionary& descendant) {
    auto w = TPdfArray::CreateArray(&objectMgr);
    // One iterator walks kProportionalWidths across all runs, so the runs take consecutive slices
    // of it, and their counts together must not exceed its size.
    auto width = kProportionalWidths.begin();
    for (const TPdfWidthRun& run : kProportionalWidthRuns) {
        // Each run is written in the "c [w1 w2 ...]" form, which ReadWidthItems expands back into
        // one item per CID.
        w->Add(TPdfNumber::CreateNumber(run.FirstCID));
        w->Add(TPdfArray::CreateNumberArray(&objectMgr,
                                            std::vector<std::int32_t>(width, width + run.Count)));
        width += run.Count;
    }
    descendant.Put("W", std::move(w));
}

struct TJpFont {
    std::string_view Name;
    TPdfFontClass Class;
};

// The names and classes that RegisterJpFonts adds and UnregisterJpFonts removes; registry lookups
// ignore letter case.
const TJpFont kJpFonts[] = {
    {"Gothic", NewPdfFont<TPdfGothic>},
    {"Gothic,Bold", NewPdfFont<TPdfGothicBold>},
    {"Gothic,Italic", NewPdfFont<TPdfGothicItalic>},
    {"Gothic,BoldItalic", NewPdfFont<TPdfGothicBoldItalic>},
    {"Mincyo", NewPdfFont<TPdfMincyo>},
    {"Mincyo,Bold", NewPdfFont<TPdfMincyoBold>},
    {"Mincyo,Italic", NewPdfFont<TPdfMincyoItalic>},
    {"Mincyo,BoldItalic", NewPdfFont<TPdfMincyoBoldItalic>},
    {"PGothic", NewPdfFont<TPdfPGothic>},
    {"PGothic,Bold", NewPdfFont<TPdfPGothicBold>},
    {"PGothic,Italic", NewPdfFont<TPdfPGothicItalic>},
    {"PGothic,BoldItalic", NewPdfFont<TPdfPGothicBoldItalic>},
    {"PMincyo", NewPdfFont<TPdfPMincyo>},
    {"PMincyo,Bold", NewPdfFont<TPdfPMincyoBold>},
    {"PMincyo,Italic", NewPdfFont<TPdfPMincyoItalic>},
    {"PMincyo,BoldItalic", NewPdfFont<TPdfPMincyoBoldItalic>},
};

} // namespace

// --- TPdfType0Font -------------------------------------------------------------

void TPdfType0Font::SetData(TPdfDictionary* data) {
    // The base's SetData runs first. Each required entry is then looked up in turn, and a missing
    // one throws at that point.
    TPdfFont::SetData(data);
    TPdfDictionary& type0 = Required(data, "font dictionary");
    const TPdfArray& descendants =
        Required(type0.LookupArray("DescendantFonts"), "DescendantFonts");
    // Only the first descendant font is read. DW comes from it, and MissingWidth comes from its
    // descriptor.
    const auto* descendant = descendants.ItemCount() > 0
                                 ? dynamic_cast<const TPdfDictionary*>(descendants.ItemAt(0))
                                 : nullptr;
    Required(descendant, "DescendantFonts");
    const TPdfDictionary& descriptor =
        Required(descendant->LookupDictionary("FontDescriptor"), "FontDescriptor");
    FDefaultWidth = Low16(Required(descendant->LookupNumber("DW"), "DW").Value());
    FMissingWidth =
        Low16(Required(descriptor.LookupNumber("MissingWidth"), "MissingWidth").Value());
    // Each call replaces the width items; it does not merge them.
    FWidthItems = ReadWidthItems(Required(descendant->LookupArray("W"), "W"));
}

// Stops at the first item ending at or after the CID: a CID inside that item gets its width, and a
// CID in the gap before it gets 0. With the fixed array, CID 300 gives 500, and CIDs 100 and 700
// give 0. This relies on the items ascending by CID, as ReadWidthItems keeps the order of the W
// array.
int TPdfType0Font::CIDWidth(std::int32_t cid) const {
    for (const TPdfCIDWidthItem& item : FWidthItems)
        if (item.EndCID >= cid) return cid >= item.StartCID ? item.Width : 0;
    return 0;
}

int TPdfType0Font::GetCharWidth(const std::string& text, int position) {
    if (!IsInText(text, position)) return 0;
    // Without a code-to-CID function, every byte maps to CID 0.
    const std::int32_t cid = FCodeToCID ? FCodeToCID(text, position) : 0;
    // -1 marks a second byte; the character's whole width was already counted at its lead byte.
    if (cid == -1) return 0;
    // A 0 from the W items, whether from a missing entry or an explicit zero width, falls through
    // to the byte-type defaults.
    if (const int width = CIDWidth(cid)) return width;
    // With the fixed array, a two-byte character whose CID has no entry gets DW 1000 at its lead
    // byte and 0 at its second byte. A single byte outside CIDs 231 to 631 gets MissingWidth 500.
    switch (ByteTypeAt(text, static_cast<std::size_t>(position - 1))) {
    case TByteType::btLeadByte:
        return FDefaultWidth;
    case TByteType::btSingleByte:
        return FMissingWidth;
    case TByteType::btTrailByte:
        break;
    }
    return 0;
}

void TPdfType0Font::CreateDictionaries(std::string_view ordering) {
    TPdfObjectMgr& objectMgr = ObjectMgr();
    // The Type0, descendant and descriptor dictionaries are registered in that order, each through
    // AddDictionary.
    TPdfDictionary& type0 = AddDictionary();
    // BaseFontName and the two hooks are virtual. Build runs in the most-derived constructor, so
    // they resolve to that face's overrides.
    type0.PutName("BaseFont", BaseFontName());

    TPdfDictionary& descendant = AddDictionary();
    auto descendants = TPdfArray::CreateArray(&objectMgr);
    descendants->Add(descendant);
    type0.Put("DescendantFonts", std::move(descendants));

    AddStrTable(descendant, kDescendantNames);
    descendant.PutName("BaseFont", BaseFontName());
    auto systemInfo = TPdfDictionary::CreateDictionary(&objectMgr);
    systemInfo->Put("Registry", TPdfText::CreateText("Adobe"));
    systemInfo->Put("Ordering", TPdfText::CreateText(std::string(ordering)));
    systemInfo->PutNumber("Supplement", 2);
    descendant.Put("CIDSystemInfo", std::move(systemInfo));
    descendant.PutNumber("DW", 1000);
    // The W array must be in place before SetData reads it below; the hook writes either fixed or
    // proportional widths.
    AddWidthArray(descendant);

    TPdfDictionary& descriptor = AddDictionary();
    descriptor.PutName("Type", "FontDescriptor");
    descriptor.PutName("BaseFont", BaseFontName());
    AddIntTable(descriptor, kDescriptorIntegers);
    // Adds the face's Flags, ItalicAngle and StemV.
    AddDescriptorItems(descriptor);
    descriptor.Put("FontBBox", TPdfArray::CreateNumberArray(&objectMgr, kFontBox));
    descendant.Put("FontDescriptor", descriptor);

    // Reading the new dictionaries back sets the widths GetCharWidth uses, so a font can be
    // measured as soon as it is built.
    SetData(&type0);
}

void TPdfType0Font::PutDescriptorItems(TPdfDictionary& descriptor, std::int32_t flags,
                                       std::int32_t italicAngle, std::int32_t stemV) {
    descriptor.PutNumber("Flags", flags);
    descriptor.PutNumber("ItalicAngle", italicAngle);
    descriptor.PutNumber("StemV", stemV);
}

void TPdfType0Font::AddFixedWidthArray(TPdfDictionary& descendant) {
    descendant.Put("W", TPdfArray::CreateNumberArray(descendant.ObjectMgr(), kFixedWidthArray));
}

// --- the Japanese font families --------------------------------------------------

void TPdfJpFixedFont::Build() {
    CreateDictionaries("Japan1");
    // Data() is the Type0 dictionary that SetData received in CreateDictionaries. The fixed faces
    // use the 90ms-RKSJ-H encoding and its code ranges.
    AddStrTable(*Data(), kType0NamesFixed);
    SetCodeToCID(CIDFrom90msRKSJ);
}

void TPdfJpFixedFont::AddWidthArray(TPdfDictionary& descendant) {
    AddFixedWidthArray(descendant);
}

// The proportional faces use 90msp-RKSJ-H. PGothic and PMincyo supply the proportional W array
// through their own AddWidthArray.
void TPdfJpProportionalFont::Build() {
    CreateDictionaries("Japan1");
    AddStrTable(*Data(), kType0NamesProportional);
    SetCodeToCID(CIDFrom90mspRKSJ);
}

// --- the sixteen faces -----------------------------------------------------------

TPdfGothic::TPdfGothic(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfJpFixedFont(objectMgr, name) {
    // Build runs here, in the body of the most-derived constructor, so the virtual hooks reach
    // this class's overrides.
    Build();
}

void TPdfGothic::AddDescriptorItems(TPdfDictionary& descriptor) {
    // Flags 5 sets FixedPitch (1) and Symbolic (4). Mincyo adds Serif (2) for 7, and the
    // proportional faces drop FixedPitch, for 4 and 6.
    PutDescriptorItems(descriptor, 5, 0, kPlainStemV);
}

TPdfGothicBold::TPdfGothicBold(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfJpFixedFont(objectMgr, name) {
    Build();
}

void TPdfGothicBold::AddDescriptorItems(TPdfDictionary& descriptor) {
    // Each bold face adds ForceBold to its flags and uses the doubled StemV, 156.
    PutDescriptorItems(descriptor, kForceBold + 5, 0, kBoldStemV);
}

TPdfGothicItalic::TPdfGothicItalic(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfJpFixedFont(objectMgr, name) {
    Build();
}

void TPdfGothicItalic::AddDescriptorItems(TPdfDictionary& descriptor) {
    // Each italic face puts kItalicAngle, -11, into ItalicAngle and keeps the plain StemV.
    PutDescriptorItems(descriptor, 5, kItalicAngle, kPlainStemV);
}

TPdfGothicBoldItalic::TPdfGothicBoldItalic(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfJpFixedFont(objectMgr, name) {
    Build();
}

void TPdfGothicBoldItalic::AddDescriptorItems(TPdfDictionary& descriptor) {
    PutDescriptorItems(descriptor, kForceBold + 5, kItalicAngle, kBoldStemV);
}

TPdfMincyo::TPdfMincyo(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfJpFixedFont(objectMgr, name) {
    Build();
}

void TPdfMincyo::AddDescriptorItems(TPdfDictionary& descriptor) {
    PutDescriptorItems(descriptor, 7, 0, kPlainStemV);
}

TPdfMincyoBold::TPdfMincyoBold(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfJpFixedFont(objectMgr, name) {
    Build();
}

void TPdfMincyoBold::AddDescriptorItems(TPdfDictionary& descriptor) {
    PutDescriptorItems(descriptor, kForceBold + 7, 0, kBoldStemV);
}

TPdfMincyoItalic::TPdfMincyoItalic(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfJpFixedFont(objectMgr, name) {
    Build();
}

void TPdfMincyoItalic::AddDescriptorItems(TPdfDictionary& descriptor) {
    PutDescriptorItems(descriptor, 7, kItalicAngle, kPlainStemV);
}

TPdfMincyoBoldItalic::TPdfMincyoBoldItalic(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfJpFixedFont(objectMgr, name) {
    Build();
}

void TPdfMincyoBoldItalic::AddDescriptorItems(TPdfDictionary& descriptor) {
    PutDescriptorItems(descriptor, kForceBold + 7, kItalicAngle, kBoldStemV);
}

TPdfPGothic::TPdfPGothic(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfJpProportionalFont(objectMgr, name) {
    Build();
}

// Builds nothing, so a derived face can inherit this face's AddWidthArray and call Build once
// itself. Building here as well would register a second set of dictionaries, filled through this
// class's hooks.
TPdfPGothic::TPdfPGothic(TPdfObjectMgr& objectMgr, const std::string& name, TBuildLater)
    : TPdfJpProportionalFont(objectMgr, name) {}

void TPdfPGothic::AddDescriptorItems(TPdfDictionary& descriptor) {
    PutDescriptorItems(descriptor, 4, 0, kPlainStemV);
}

void TPdfPGothic::AddWidthArray(TPdfDictionary& descendant) {
    AddProportionalWidthArray(ObjectMgr(), descendant);
}

TPdfPGothicBold::TPdfPGothicBold(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfPGothic(objectMgr, name, TBuildLater{}) {
    // Build runs only in this constructor, so the dictionaries carry this face's descriptor items
    // and PGothic's widths.
    Build();
}

void TPdfPGothicBold::AddDescriptorItems(TPdfDictionary& descriptor) {
    PutDescriptorItems(descriptor, kForceBold + 4, 0, kBoldStemV);
}

TPdfPGothicItalic::TPdfPGothicItalic(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfPGothic(objectMgr, name, TBuildLater{}) {
    Build();
}

void TPdfPGothicItalic::AddDescriptorItems(TPdfDictionary& descriptor) {
    PutDescriptorItems(descriptor, 4, kItalicAngle, kPlainStemV);
}

TPdfPGothicBoldItalic::TPdfPGothicBoldItalic(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfPGothic(objectMgr, name, TBuildLater{}) {
    Build();
}

void TPdfPGothicBoldItalic::AddDescriptorItems(TPdfDictionary& descriptor) {
    PutDescriptorItems(descriptor, kForceBold + 4, kItalicAngle, kBoldStemV);
}

TPdfPMincyo::TPdfPMincyo(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfJpProportionalFont(objectMgr, name) {
    Build();
}

TPdfPMincyo::TPdfPMincyo(TPdfObjectMgr& objectMgr, const std::string& name, TBuildLater)
    : TPdfJpProportionalFont(objectMgr, name) {}

void TPdfPMincyo::AddDescriptorItems(TPdfDictionary& descriptor) {
    PutDescriptorItems(descriptor, 6, 0, kPlainStemV);
}

void TPdfPMincyo::AddWidthArray(TPdfDictionary& descendant) {
    AddProportionalWidthArray(ObjectMgr(), descendant);
}

TPdfPMincyoBold::TPdfPMincyoBold(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfPMincyo(objectMgr, name, TBuildLater{}) {
    Build();
}

void TPdfPMincyoBold::AddDescriptorItems(TPdfDictionary& descriptor) {
    PutDescriptorItems(descriptor, kForceBold + 6, 0, kBoldStemV);
}

TPdfPMincyoItalic::TPdfPMincyoItalic(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfPMincyo(objectMgr, name, TBuildLater{}) {
    Build();
}

void TPdfPMincyoItalic::AddDescriptorItems(TPdfDictionary& descriptor) {
    PutDescriptorItems(descriptor, 6, kItalicAngle, kPlainStemV);
}

TPdfPMincyoBoldItalic::TPdfPMincyoBoldItalic(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfPMincyo(objectMgr, name, TBuildLater{}) {
    Build();
}

void TPdfPMincyoBoldItalic::AddDescriptorItems(TPdfDictionary& descriptor) {
    PutDescriptorItems(descriptor, kForceBold + 6, kItalicAngle, kBoldStemV);
}

// --- code to CID -----------------------------------------------------------------

std::span<const TPdfCodeRange> CodeRanges90msRKSJ() {
    // These return the same range tables that CIDFrom90msRKSJ and CIDFrom90mspRKSJ search.
    return k90msRKSJRanges;
}
std::span<const TPdfCodeRange> CodeRanges90mspRKSJ() {
    return k90mspRKSJRanges;
}

// The two functions differ only in their range table. Each gives a CID: 0 for an unmapped code or
// a position outside the text, and -1 for a second byte.
std::int32_t CIDFrom90msRKSJ(const std::string& text, int position) {
    return CIDByRanges(text, position, k90msRKSJRanges);
}

std::int32_t CIDFrom90mspRKSJ(const std::string& text, int position) {
    return CIDByRanges(text, position, k90mspRKSJRanges);
}

// --- registration ----------------------------------------------------------------

void RegisterJpFonts() {
    // Registering a name that is already present replaces its kind.
    for (const TJpFont& font : kJpFonts)
        RegisterFontClass(font.Class, std::string(font.Name));
}

void UnregisterJpFonts() {
    // Removes only the sixteen names of the table; a name not in the registry is ignored.
    for (const TJpFont& font : kJpFonts)
        UnregisterFontClass(std::string(font.Name));
}
