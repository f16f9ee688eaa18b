/*
 * Builds the simplified Chinese font on the shared Type0 code with ordering GB1 and encoding
 * GB-EUC-H. Its code-to-CID function gives only 0 or -1, so no W entry matches and every width
 * comes from the byte type.
 */
#include "pdf/PdfGBFonts.h"

#include "platform/CodePage.h"

namespace {

constexpr TPDF_STR_TBL kType0NamesChinese[] = {
    {"Type", "Font"},
    {"Subtype", "Type0"},
    {"Encoding", "GB-EUC-H"},
};

constexpr const char* kChineseName = "Chinese";

} // namespace

void TPdfGBFixedFont::Build() {
    CreateDictionaries("GB1");
    AddStrTable(*Data(), kType0NamesChinese);
    SetCodeToCID(CIDFromGBEUC);
}

void TPdfGBFixedFont::AddWidthArray(TPdfDictionary& descendant) {
    AddFixedWidthArray(descendant);
}

TPdfChinese::TPdfChinese(TPdfObjectMgr& objectMgr, const std::string& name)
    : TPdfGBFixedFont(objectMgr, name) {
    Build();
}

void TPdfChinese::AddDescriptorItems(TPdfDictionary& descriptor) {
    PutDescriptorItems(descriptor, 5, 0, 78);
}

std::int32_t CIDFromGBEUC(const std::string& text, int position) {
    // Traced through GetCharWidth: for a two-byte character at positions 1 and 2, position 1 gives
    // CID 0 and so DW 1000, and position 2 gives -1 and width 0; a single byte gives MissingWidth
    // 500.
    if (position < 1 || static_cast<std::size_t>(position) > text.size()) return 0;
    const bool isTrail =
        ByteTypeAt(text, static_cast<std::size_t>(position - 1)) == TByteType::btTrailByte;
    return isTrail ? -1 : 0;
}

void RegisterGBFonts() {
    RegisterFontClass(NewPdfFont<TPdfChinese>, kChineseName);
}

void UnregisterGBFonts() {
    UnregisterFontClass(kChineseName);
}
