#pragma once
// Composite (Type0) fonts for two-byte text, and the sixteen Japanese ones:
// Gothic and Mincyo faces, fixed-width and proportional, each plain, bold,
// italic and bold italic. None embeds a font program: each is a Type0 font
// over a predefined Shift-JIS CMap with one CIDFontType2 descendant and a font
// descriptor, and the viewer supplies a matching system font.

#include "pdf/PdfFonts.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Every CID from StartCID to EndCID has the width Width (thousandths of the text size).
struct TPdfCIDWidthItem {
    std::int32_t StartCID;
    std::int32_t EndCID;
    std::uint16_t Width;
};

// The CID of the character at the 1-based byte position of a text; -1 when the
// position holds the second byte of a two-byte character.
using TPdfCodeToCID = std::int32_t (*)(const std::string& text, int position);

// A composite font: measures text by mapping character codes to CIDs and
// looking their widths up in the descendant font's W array.
class TPdfType0Font : public TPdfFont {
public:
    using TPdfFont::TPdfFont;

    // Reads DW and the W array of the descendant font and MissingWidth of its
    // descriptor. A malformed W array fails with EPdfInvalidValue.
    void SetData(TPdfDictionary* data) override;
    // The W array's width of the character's CID; failing that DW for a
    // two-byte character and MissingWidth for a single byte; 0 for a second byte.
    int GetCharWidth(const std::string& text, int position) override;
    virtual void SetCodeToCID(TPdfCodeToCID codeToCID) { FCodeToCID = codeToCID; }

    TPdfCodeToCID CodeToCID() const { return FCodeToCID; }
    const std::vector<TPdfCIDWidthItem>& WidthItems() const { return FWidthItems; }
    std::uint16_t DefaultWidth() const { return FDefaultWidth; }
    std::uint16_t MissingWidth() const { return FMissingWidth; }
    // The width the W array gives the CID, or 0.
    int CIDWidth(std::int32_t cid) const;

protected:
    // Asks a font being built for what distinguishes it. They run during
    // CreateDictionaries, called by the most derived constructor, so that the
    // concrete class's overrides are the ones used.
    virtual void AddDescriptorItems(TPdfDictionary& /*descriptor*/) {}
    virtual void AddWidthArray(TPdfDictionary& /*descendant*/) {}
    virtual std::string BaseFontName() const { return {}; }

    // Creates and registers the Type0 dictionary, its descendant font and the
    // font descriptor, then reads them back with SetData. `ordering` is the
    // character collection (Japan1, GB1).
    void CreateDictionaries(std::string_view ordering);
    // Puts Flags, ItalicAngle and StemV into a descriptor, in that order.
    static void PutDescriptorItems(TPdfDictionary& descriptor, std::int32_t flags,
                                   std::int32_t italicAngle, std::int32_t stemV);
    // W [231 631 500]: the half-width CIDs are 500, everything else DW.
    static void AddFixedWidthArray(TPdfDictionary& descendant);

    // For subclasses of concrete fonts: constructs without building, since
    // only the most derived constructor may create the dictionaries.
    struct TBuildLater {};

private:
    TPdfCodeToCID FCodeToCID = nullptr;
    std::vector<TPdfCIDWidthItem> FWidthItems;
    std::uint16_t FDefaultWidth = 0;
    std::uint16_t FMissingWidth = 0;
};

class TPdfJpFont : public TPdfType0Font {
protected:
    using TPdfType0Font::TPdfType0Font;
};

// Encoding 90ms-RKSJ-H, half-width ASCII and kana at 500, the rest at 1000.
class TPdfJpFixedFont : public TPdfJpFont {
protected:
    using TPdfJpFont::TPdfJpFont;
    void Build();
    void AddWidthArray(TPdfDictionary& descendant) override;
};

// Encoding 90msp-RKSJ-H; the faces supply the proportional width array.
class TPdfJpProportionalFont : public TPdfJpFont {
protected:
    using TPdfJpFont::TPdfJpFont;
    void Build();
};

class TPdfGothic : public TPdfJpFixedFont {
public:
    TPdfGothic(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    std::string BaseFontName() const override { return "Gothic"; }
};

class TPdfGothicBold : public TPdfJpFixedFont {
public:
    TPdfGothicBold(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    std::string BaseFontName() const override { return "Gothic,Bold"; }
};

class TPdfGothicItalic : public TPdfJpFixedFont {
public:
    TPdfGothicItalic(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    std::string BaseFontName() const override { return "Gothic,Italic"; }
};

class TPdfGothicBoldItalic : public TPdfJpFixedFont {
public:
    TPdfGothicBoldItalic(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    std::string BaseFontName() const override { return "Gothic,BoldItalic"; }
};

class TPdfMincyo : public TPdfJpFixedFont {
public:
    TPdfMincyo(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    std::string BaseFontName() const override { return "Mincyo"; }
};

class TPdfMincyoBold : public TPdfJpFixedFont {
public:
    TPdfMincyoBold(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    std::string BaseFontName() const override { return "Mincyo,Bold"; }
};

class TPdfMincyoItalic : public TPdfJpFixedFont {
public:
    TPdfMincyoItalic(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    std::string BaseFontName() const override { return "Mincyo,Italic"; }
};

class TPdfMincyoBoldItalic : public TPdfJpFixedFont {
public:
    TPdfMincyoBoldItalic(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    std::string BaseFontName() const override { return "Mincyo,BoldItalic"; }
};

class TPdfPGothic : public TPdfJpProportionalFont {
public:
    TPdfPGothic(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    TPdfPGothic(TPdfObjectMgr& objectMgr, const std::string& name, TBuildLater);
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    void AddWidthArray(TPdfDictionary& descendant) override;
    std::string BaseFontName() const override { return "PGothic"; }
};

class TPdfPGothicBold : public TPdfPGothic {
public:
    TPdfPGothicBold(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    std::string BaseFontName() const override { return "PGothic,Bold"; }
};

class TPdfPGothicItalic : public TPdfPGothic {
public:
    TPdfPGothicItalic(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    std::string BaseFontName() const override { return "PGothic,Italic"; }
};

class TPdfPGothicBoldItalic : public TPdfPGothic {
public:
    TPdfPGothicBoldItalic(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    std::string BaseFontName() const override { return "PGothic,BoldItalic"; }
};

class TPdfPMincyo : public TPdfJpProportionalFont {
public:
    TPdfPMincyo(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    TPdfPMincyo(TPdfObjectMgr& objectMgr, const std::string& name, TBuildLater);
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    void AddWidthArray(TPdfDictionary& descendant) override;
    std::string BaseFontName() const override { return "PMincyo"; }
};

class TPdfPMincyoBold : public TPdfPMincyo {
public:
    TPdfPMincyoBold(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    std::string BaseFontName() const override { return "PMincyo,Bold"; }
};

class TPdfPMincyoItalic : public TPdfPMincyo {
public:
    TPdfPMincyoItalic(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    std::string BaseFontName() const override { return "PMincyo,Italic"; }
};

class TPdfPMincyoBoldItalic : public TPdfPMincyo {
public:
    TPdfPMincyoBoldItalic(TPdfObjectMgr& objectMgr, const std::string& name);

protected:
    void AddDescriptorItems(TPdfDictionary& descriptor) override;
    std::string BaseFontName() const override { return "PMincyo,BoldItalic"; }
};

// One row of a CMap's code ranges: the codes FirstCode..LastCode map to the
// consecutive CIDs from CID. A code is a byte, or lead byte * 256 + second byte.
struct TPdfCodeRange {
    std::uint16_t FirstCode;
    std::uint16_t LastCode;
    std::int32_t CID;
};

// The code ranges of the fixed-width (90ms-RKSJ-H) and proportional
// (90msp-RKSJ-H) fonts, in search order.
std::span<const TPdfCodeRange> CodeRanges90msRKSJ();
std::span<const TPdfCodeRange> CodeRanges90mspRKSJ();

// CIDs of Shift-JIS text by the two CMaps: -1 for a second byte, 0 for a code
// in no range. Bytes are classified by the active code page.
std::int32_t CIDFrom90msRKSJ(const std::string& text, int position);
std::int32_t CIDFrom90mspRKSJ(const std::string& text, int position);

// The sixteen Japanese fonts, in their registration order.
void RegisterJpFonts();
void UnregisterJpFonts();
