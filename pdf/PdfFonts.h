#pragma once
// Fonts a page can select, found by name in one process-wide registry: the
// base class of every font, the twelve standard Type 1 fonts (Courier,
// Helvetica and Times, which need no embedded font program) and the registry.
// The composite Japanese and Chinese fonts (PdfJpFonts.h, PdfGBFonts.h) derive
// from the same base and share the registry.

#include "pdf/PdfTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// One name entry of a constant dictionary table: Key -> the name Value.
struct TPDF_STR_TBL {
    std::string_view Key;
    std::string_view Value;
};

// One integer entry of a constant dictionary table: Key -> the integer Value.
struct TPDF_INT_TBL {
    std::string_view Key;
    std::int32_t Value;
};

// A font: a view over its font dictionary, which is an indirect object owned by
// the document's object registry. A font knows the advance width of its
// character codes.
class TPdfFont : public TPdfDictionaryWrapper {
public:
    // Stores the name only; the concrete fonts create and register their
    // dictionaries in their own constructors.
    TPdfFont(TPdfObjectMgr& objectMgr, const std::string& name);

    // The registry name the font was created under, for example "Arial".
    const std::string& FontName() const { return FFontName; }

    // The width of the character at the 1-based byte position of the text, in
    // thousandths of the text size; 0 for a position outside the text.
    virtual int GetCharWidth(const std::string& text, int position);

    // Puts each record's Key -> name Value into the dictionary, in table order.
    static void AddStrTable(TPdfDictionary& dictionary, std::span<const TPDF_STR_TBL> table);
    // Puts each record's Key -> integer Value into the dictionary, in table order.
    static void AddIntTable(TPdfDictionary& dictionary, std::span<const TPDF_INT_TBL> table);

protected:
    TPdfObjectMgr& ObjectMgr() const { return FObjectMgr; }
    // Registers a new dictionary of the font as an indirect object and returns it.
    TPdfDictionary& AddDictionary();

private:
    TPdfObjectMgr& FObjectMgr;
    std::string FFontName;
};

// The widths of character codes 32 to 255, in thousandths of the text size.
using TPdfWidthTable = std::array<std::uint16_t, 224>;

// A simple font with one width per character code (WinAnsiEncoding).
class TPdfType1Font : public TPdfFont {
public:
    using TPdfFont::TPdfFont;

    // Reads MissingWidth (the default width), FirstChar, LastChar and the
    // internal Widths array of the dictionary.
    void SetData(TPdfDictionary* data) override;
    // The width of the byte at the position, whatever FirstChar and LastChar say.
    int GetCharWidth(const std::string& text, int position) override;

    std::uint8_t FirstChar() const { return FFirstChar; }
    std::uint8_t LastChar() const { return FLastChar; }
    const std::array<std::uint16_t, 256>& Widths() const { return FWidths; }

protected:
    // Creates and registers the dictionary of a standard font: Type, Subtype,
    // Encoding, FirstChar, LastChar, BaseFont, and the widths as an entry that
    // is kept in memory but never written.
    void CreateStandardFont(std::string_view baseFont, const TPdfWidthTable& widths);

private:
    std::uint8_t FFirstChar = 0;
    std::uint8_t FLastChar = 0;
    std::array<std::uint16_t, 256> FWidths{};
};

class TPdfFixedWidth : public TPdfType1Font {
public:
    TPdfFixedWidth(TPdfObjectMgr& objectMgr, const std::string& name);
};

class TPdfFixedWidthBold : public TPdfType1Font {
public:
    TPdfFixedWidthBold(TPdfObjectMgr& objectMgr, const std::string& name);
};

class TPdfFixedWidthItalic : public TPdfType1Font {
public:
    TPdfFixedWidthItalic(TPdfObjectMgr& objectMgr, const std::string& name);
};

class TPdfFixedWidthBoldItalic : public TPdfType1Font {
public:
    TPdfFixedWidthBoldItalic(TPdfObjectMgr& objectMgr, const std::string& name);
};

class TPdfArial : public TPdfType1Font {
public:
    TPdfArial(TPdfObjectMgr& objectMgr, const std::string& name);
};

class TPdfArialBold : public TPdfType1Font {
public:
    TPdfArialBold(TPdfObjectMgr& objectMgr, const std::string& name);
};

class TPdfArialItalic : public TPdfType1Font {
public:
    TPdfArialItalic(TPdfObjectMgr& objectMgr, const std::string& name);
};

class TPdfArialBoldItalic : public TPdfType1Font {
public:
    TPdfArialBoldItalic(TPdfObjectMgr& objectMgr, const std::string& name);
};

class TPdfTimesRoman : public TPdfType1Font {
public:
    TPdfTimesRoman(TPdfObjectMgr& objectMgr, const std::string& name);
};

class TPdfTimesBold : public TPdfType1Font {
public:
    TPdfTimesBold(TPdfObjectMgr& objectMgr, const std::string& name);
};

class TPdfTimesItalic : public TPdfType1Font {
public:
    TPdfTimesItalic(TPdfObjectMgr& objectMgr, const std::string& name);
};

class TPdfTimesBoldItalic : public TPdfType1Font {
public:
    TPdfTimesBoldItalic(TPdfObjectMgr& objectMgr, const std::string& name);
};

// A font kind: constructs a font of one class with the document's object
// registry and the registry name. The font registers its dictionary itself.
using TPdfFontClass = std::unique_ptr<TPdfFont> (*)(TPdfObjectMgr& objectMgr,
                                                    const std::string& name);

// The factory of one font class, for registering it.
template <class TFont>
std::unique_ptr<TPdfFont> NewPdfFont(TPdfObjectMgr& objectMgr, const std::string& name) {
    return std::make_unique<TFont>(objectMgr, name);
}

// The font registry. Names are compared without regard to letter case. On
// first use it holds the built-in fonts: the twelve standard ones and the
// composite ones. Registering a name again replaces its kind.
void RegisterFontClass(TPdfFontClass fontClass, const std::string& name);
// The kind registered under the name, or nullptr.
TPdfFontClass FindFontClass(const std::string& name);
// Removes the name from the registry; nothing happens for an unknown name.
void UnregisterFontClass(const std::string& name);

// The twelve standard fonts, in their registration order.
void RegisterStandardFonts();
void UnregisterStandardFonts();
