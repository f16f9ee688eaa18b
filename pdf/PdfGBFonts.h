#pragma once
// The simplified Chinese composite font: a Type0 font over the predefined CMap
// GB-EUC-H with fixed widths, written like the Japanese ones (PdfJpFonts.h).

#include "pdf/PdfJpFonts.h"

#include <cstdint>
#include <string>

class TPdfGBFont : public TPdfType0Font {
protected:
    using TPdfType0Font::TPdfType0Font;
};

// Encoding GB-EUC-H: every single byte 500, every two-byte character 1000.
class TPdfGBFixedFont : public TPdfGBFont {
protected:
    using TPdfGBFont::TPdfGBFont;
    void Build();
    void AddWidthArray(TPdfDictionary& descendant) override;
};

class TPdfChinese : public TPdfGBFixedFont {
public:
    TPdfChinese(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    std::string BaseFontName() const override { return "Chinese"; }
};

// -1 for the second byte of a two-byte character, 0 for any other byte: the
// widths then come from DW and MissingWidth alone.
std::int32_t CIDFromGBEUC(const std::string& text, int position);

void RegisterGBFonts();
void UnregisterGBFonts();
