#pragma once
// One PDF document under construction: the cross-reference table and the file
// layout, the document with its page tree, fonts and XObjects, the canvas that
// writes page content, the views over the catalog and the information
// dictionary, destinations and the outline tree.

#include "pdf/PdfFonts.h"
#include "pdf/PdfTypes.h"
#include "platform/Clock.h"
#include "platform/Component.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TPdfDoc;
class TPdfDestination;

// ------------------------------------------------------------ file layout

// One row of the cross-reference table.
class TPdfXrefEntry {
public:
    // An in-use entry owning the object, or the free entry when it is null.
    explicit TPdfXrefEntry(std::unique_ptr<TPdfObject> value);

    // "oooooooooo ggggg t": offset to 10 digits, generation to 5, the type.
    std::string AsLine() const;

    const std::string& EntryType() const { return FEntryType; }
    // 64 bits, so that files beyond 2 GiB keep correct offsets.
    std::int64_t ByteOffset() const { return FByteOffset; }
    void SetByteOffset(std::int64_t offset) { FByteOffset = offset; }
    int GenerationNumber() const { return FGenerationNumber; }
    TPdfObject* Value() const { return FValue.get(); }

private:
    std::string FEntryType;
    std::int64_t FByteOffset = -1;
    int FGenerationNumber;
    std::unique_ptr<TPdfObject> FValue;
};

// The object registry of a document: numbers objects 1, 2, 3, ... in the order
// they are registered and owns them.
class TPdfXref : public TPdfObjectMgr {
public:
    TPdfXref();
    // Fails with EPdfInvalidOperation "AddObject --wrong object type." for an
    // object that is not direct.
    TPdfObject* AddObject(std::unique_ptr<TPdfObject> object) override;
    // Throws EListError outside 0..EntryCount()-1.
    TPdfObject* ObjectByNumber(int number) const override;
    TPdfXrefEntry& EntryAt(int index) const;
    int EntryCount() const { return static_cast<int>(Entries.size()); }
    // The cross-reference section, written in one piece.
    void WriteTo(TStream& stream) const;

private:
    std::vector<std::unique_ptr<TPdfXrefEntry>> Entries;
};

class TPdfHeader {
public:
    void WriteTo(TStream& stream) const;
};

class TPdfTrailer {
public:
    explicit TPdfTrailer(TPdfXref& xref);
    TPdfDictionary& TrailerDict() { return *FTrailerDict; }
    std::int64_t XrefAddress() const { return FXrefAddress; }
    void SetXrefAddress(std::int64_t address) { FXrefAddress = address; }
    void WriteTo(TStream& stream);

private:
    std::unique_ptr<TPdfDictionary> FTrailerDict;
    std::int64_t FXrefAddress = 0;
};

// ------------------------------------------------------------ enumerations

enum TPdfCompressionMethod : std::uint8_t { cmNone };

enum TPdfPageLayout : std::uint8_t { plSinglePage, plOneColumn, plTwoColumnLeft, plTwoColumnRight };

enum TPdfPageMode : std::uint8_t { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen };

enum TPdfViewerPreference : std::uint8_t {
    vpHideToolbar,
    vpHideMenubar,
    vpHideWindowUI,
    vpFitWindow,
    vpCenterWindow,
};

// A set of viewer preferences, one bit each from the lowest in declaration order.
class TPdfViewerPreferences {
public:
    constexpr TPdfViewerPreferences() = default;
    constexpr TPdfViewerPreferences(std::initializer_list<TPdfViewerPreference> values) {
        for (const auto value : values)
            Include(value);
    }
    constexpr bool Contains(TPdfViewerPreference value) const { return Bits & Bit(value); }
    constexpr void Include(TPdfViewerPreference value) { Bits |= Bit(value); }
    constexpr void Exclude(TPdfViewerPreference value) { Bits &= ~Bit(value); }
    constexpr bool Empty() const { return Bits == 0; }
    constexpr std::uint8_t AsBits() const { return Bits; }
    constexpr bool operator==(const TPdfViewerPreferences&) const = default;

private:
    static constexpr std::uint8_t Bit(TPdfViewerPreference value) {
        return static_cast<std::uint8_t>(1u << value);
    }
    std::uint8_t Bits = 0;
};

enum TPdfDestinationType : std::uint8_t {
    dtXYZ,
    dtFit,
    dtFitH,
    dtFitV,
    dtFitR,
    dtFitB,
    dtFitBH,
    dtFitBV
};

// The PDF names the values write.
std::string PageLayoutName(TPdfPageLayout value);
std::string PageModeName(TPdfPageMode value);
std::string ViewerPreferenceName(TPdfViewerPreference value);
std::string DestinationTypeName(TPdfDestinationType value);

// ------------------------------------------------------------ information and catalog

// The view over the document information dictionary. Every setter replaces
// its entry, which moves it to the end of the dictionary.
class TPdfInfo : public TPdfDictionaryWrapper {
public:
    void SetAuthor(const std::string& value);
    // The date given is not used: the entry receives the current local time.
    void SetCreationDate(TDateTime value);
    void SetModDate(TDateTime value);
    void SetCreator(const std::string& value);
    void SetTitle(const std::string& value);
    void SetSubject(const std::string& value);
    void SetKeywords(const std::string& value);
};

// The view over the document catalog.
class TPdfCatalog : public TPdfDictionaryWrapper {
public:
    void SetPageLayout(TPdfPageLayout value);
    void SetPageMode(TPdfPageMode value);
    void SetNonFullScreenPageMode(TPdfPageMode value);
    void SetViewerPreference(TPdfViewerPreferences value);
    // Enters a page tree (Type Pages) as the root page tree; anything else is ignored.
    void SetPages(TPdfDictionary& pages);

    // The destination a viewer opens the document at; not owned.
    TPdfDestination* OpenAction() const { return FOpenAction; }
    void SetOpenAction(TPdfDestination* destination) { FOpenAction = destination; }
    // Writes the open action's array, or removes the entry when there is none.
    void SaveOpenAction();

private:
    TPdfDictionary& ViewerPreferences();

    TPdfDestination* FOpenAction = nullptr;
};

// ------------------------------------------------------------ destinations and outlines

// An explicit destination: a page and how a viewer shows it.
class TPdfDestination : public TPdfOwnedObject {
public:
    // Binds to the current page of the document's canvas. Fails with
    // EPdfInvalidOperation when no document is open, and with the canvas's
    // "GetPage --the Page is nil" before the first page.
    explicit TPdfDestination(TPdfDoc* doc);

    enum : int { Left = 0, Top = 1, Right = 2, Bottom = 3 };
    // Index 0 Left, 1 Top, 2 Right, 3 Bottom; a negative value is stored as -1.
    int GetElement(int index) const { return Values.at(static_cast<std::size_t>(index)); }
    void SetElement(int index, int value);

    TPdfDestinationType DestinationType() const { return FDestinationType; }
    void SetDestinationType(TPdfDestinationType value) { FDestinationType = value; }
    float Zoom() const { return FZoom; }
    // From 0 to 10; EPdfInvalidValue otherwise, leaving the zoom unchanged.
    void SetZoom(float value);

    // The height in the page's MediaBox, or the document's new-page height.
    int GetPageHeight() const;
    // A fresh array, the destination as written: page, type name, values.
    std::unique_ptr<TPdfArray> GetValue() const;

    TPdfDoc* Doc() const { return FDoc; }
    TPdfDictionary* Page() const { return FPage; }
    TPdfOwnedObject* Wrapper() const { return FWrapper.get(); }
    void SetWrapper(std::unique_ptr<TPdfOwnedObject> wrapper) { FWrapper = std::move(wrapper); }

private:
    TPdfDoc* FDoc;
    TPdfDictionary* FPage;
    TPdfDestinationType FDestinationType = dtXYZ;
    std::array<int, 4> Values{};
    float FZoom = 1;
    std::unique_ptr<TPdfOwnedObject> FWrapper;
};

// An outline (bookmark) item. Entries and their dictionaries belong to the
// document; the links between entries are plain pointers.
class TPdfOutlineEntry : public TPdfDictionaryWrapper {
public:
    // Creates an entry whose parent is the given one, registers its dictionary
    // and leaves the entry with the document. It is not linked into the
    // parent's children: AddChild does that. Fails with the base exception
    // "CreateEntry --invalid parent." without a parent.
    static TPdfOutlineEntry* CreateEntry(TPdfOutlineEntry* parent);

    // Adds an item as the last child of this one: creates it, links First,
    // Last, Next and Prev, puts its Parent reference and brings Count up to
    // date here and in the open ancestors.
    TPdfOutlineEntry* AddChild(const std::string& title, TPdfDestination* dest = nullptr,
                               bool opened = false);

    // Writes Count, Title, Dest and the links into the dictionary, and saves
    // the children and the siblings that follow.
    virtual void Save();

    TPdfOutlineEntry* Parent() const { return FParent; }
    TPdfOutlineEntry* Next() const { return FNext; }
    TPdfOutlineEntry* Prev() const { return FPrev; }
    TPdfOutlineEntry* First() const { return FFirst; }
    TPdfOutlineEntry* Last() const { return FLast; }
    void SetNext(TPdfOutlineEntry* entry) { FNext = entry; }
    void SetPrev(TPdfOutlineEntry* entry) { FPrev = entry; }
    void SetFirst(TPdfOutlineEntry* entry) { FFirst = entry; }
    void SetLast(TPdfOutlineEntry* entry) { FLast = entry; }

    TPdfDestination* Dest() const { return FDest; }
    void SetDest(TPdfDestination* dest) { FDest = dest; }
    TPdfDoc* Doc() const { return FDoc; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(std::string title) { FTitle = std::move(title); }
    bool Opened() const { return FOpened; }
    // Opening or closing an item with children changes what its ancestors count.
    void SetOpened(bool opened);
    // The number of descendants visible when the item is open; written
    // negative while it is closed.
    int Count() const { return FCount; }
    void SetCount(int count) { FCount = count; }

    TPdfOwnedObject* Wrapper() const { return FWrapper.get(); }
    void SetWrapper(std::unique_ptr<TPdfOwnedObject> wrapper) { FWrapper = std::move(wrapper); }

protected:
    TPdfOutlineEntry() = default;
    // Creates, attaches and registers the entry's dictionary.
    void CreateDictionary();
    // Adds the change of visible descendants to this entry and to its
    // ancestors as far as they show it.
    void AddToCount(int delta);
    // First (with the children saved) and Last.
    void SaveLinks();
    // This entry's own dictionary and its children, not its siblings.
    void SaveEntry();

    TPdfOutlineEntry* FParent = nullptr;
    TPdfDoc* FDoc = nullptr;
    bool FOpened = false;
    int FCount = 0;

private:
    TPdfOutlineEntry* FNext = nullptr;
    TPdfOutlineEntry* FPrev = nullptr;
    TPdfOutlineEntry* FFirst = nullptr;
    TPdfOutlineEntry* FLast = nullptr;
    TPdfDestination* FDest = nullptr;
    std::string FTitle;
    std::unique_ptr<TPdfOwnedObject> FWrapper;
};

// The root of the outline tree: always open, no title, no siblings.
class TPdfOutlineRoot : public TPdfOutlineEntry {
public:
    // Creates the root for the document, registers its dictionary (Type
    // Outlines) and leaves the root with the document.
    static TPdfOutlineRoot* CreateRoot(TPdfDoc& doc);
    void Save() override;

private:
    TPdfOutlineRoot() = default;
};

// ------------------------------------------------------------ canvas

// The text state of the canvas.
class TPdfCanvasAttribute {
public:
    float WordSpace() const { return FWordSpace; }
    float CharSpace() const { return FCharSpace; }
    float FontSize() const { return FFontSize; }
    TPdfFont* Font() const { return FFont; }
    float Leading() const { return FLeading; }
    std::uint16_t HorizontalScaling() const { return FHorizontalScaling; }

    // Each setter refuses a value out of range (or not a number) with
    // EPdfInvalidValue and keeps the stored one.
    void SetWordSpace(float value);
    void SetCharSpace(float value);
    void SetFontSize(float value);
    void SetFont(TPdfFont* font) { FFont = font; }
    void SetLeading(float value);
    void SetHorizontalScaling(std::uint16_t value);

private:
    float FWordSpace = 0;
    float FCharSpace = 0;
    float FFontSize = 0;
    TPdfFont* FFont = nullptr;
    float FLeading = 0;
    std::uint16_t FHorizontalScaling = 0;
};

// Writes the content of the current page and keeps the page's resources in
// step with the fonts and XObjects the operators name. Operator lines end in LF.
class TPdfCanvas {
public:
    explicit TPdfCanvas(TPdfDoc* doc);

    // Makes the page current, saving the text state into the page it leaves.
    void SetPage(TPdfDictionary* page);
    // Fails with EPdfInvalidOperation "GetPage --the Page is nil" without a page.
    TPdfDictionary* GetPage() const;
    TPdfDoc* GetDoc() const;
    // Forgets the current page without saving anything into it; the document
    // calls it when it frees its pages.
    void DetachPage();

    void SetPageWidth(std::int32_t value);
    void SetPageHeight(std::int32_t value);
    // Turns the current page clockwise when it is shown (its Rotate entry), by a
    // multiple of 90 degrees; anything else fails with EPdfInvalidValue
    // "SetPageRotate --invalid rotation". 0 removes the entry, so a page that
    // is not turned has no Rotate entry at all.
    void SetPageRotate(std::int32_t degrees);

    // Appends the text's bytes to the content stream, if there is one.
    void WriteString(std::string_view text);
    // Selects a font by its registry name and a text size.
    void SetFont(const std::string& name, float size);

    void GSave();
    void GRestore();
    void Concat(float a, float b, float c, float d, float e, float f);
    void Rectangle(float x, float y, float width, float height);
    void Clip();
    void NewPath();
    // The name with its leading slash.
    void SetFontAndSize(std::string_view fontName, float size);
    // The name without its slash.
    void ExecuteXObject(std::string_view xObjectName);

    // Draws a registered XObject scaled into the rectangle.
    void DrawXObject(const std::string& name, float x, float y, float width, float height);
    // The same, clipped to a second rectangle.
    void DrawXObjectEx(const std::string& name, float x, float y, float width, float height,
                       float clipX, float clipY, float clipWidth, float clipHeight);
    // Draws a registered XObject under the matrix a b c d e f: the XObject's unit
    // square goes where the matrix maps it, so it can be turned or mirrored.
    void DrawXObjectMatrix(const std::string& name, float a, float b, float c, float d, float e,
                           float f);

    TPdfCanvasAttribute& Attribute() { return *FAttribute; }
    const TPdfCanvasAttribute& Attribute() const { return *FAttribute; }
    TPdfStream* Contents() const { return FContents; }
    TPdfDictionary* Page() const { return FPage; }

private:
    void SaveTextState(TPdfDictionary& page) const;
    bool RestoreTextState(const TPdfDictionary& page);
    void SetDefaultTextState();
    void SetMediaBoxElement(int index, std::int32_t value);
    TPdfXObject& XObjectForDrawing(const std::string& name, const char* operation);

    TPdfStream* FContents = nullptr;
    TPdfDictionary* FPage = nullptr;
    TPdfDoc* FDoc;
    std::unique_ptr<TPdfCanvasAttribute> FAttribute;
};

// ------------------------------------------------------------ document

// The empty component class the report component derives from.
class TAbstractPReport : public TComponent {};

// One PDF document under construction. It owns, through its cross-reference
// table, every indirect object of the file.
class TPdfDoc {
public:
    TPdfDoc();
    ~TPdfDoc();
    TPdfDoc(const TPdfDoc&) = delete;
    TPdfDoc& operator=(const TPdfDoc&) = delete;

    // Discards any open document and starts a new one: catalog (1), outline
    // root when UseOutlines, information dictionary, root page tree.
    void NewDocument();
    void CloseDocument();

    TPdfCanvas* GetCanvas() const;
    TPdfInfo* GetInfo() const;
    TPdfCatalog* GetRoot() const;
    TPdfOutlineRoot* GetOutlineRoot() const;
    // The document's font of that name (compared case-sensitively), created
    // through the font registry on first use.
    TPdfFont* GetFont(const std::string& name);
    TPdfFont* CreateFont(const std::string& name);

    // Appends a page with its content stream and makes it the canvas's page.
    void AddPage();
    // Takes the image over once it has passed the checks; until then a failure
    // leaves it with the caller.
    void AddImage(const std::string& name, std::unique_ptr<TPdfImage>&& image);
    // Gives an XObject its name. A direct object is registered (taken over);
    // one that has a Name already counts as registered and is not listed.
    void RegisterXObject(std::unique_ptr<TPdfXObject> object, const std::string& name);
    // The same for an object already in the document's table (or null, which fails).
    void RegisterXObject(TPdfXObject* object, const std::string& name);
    // The XObject registered under the name (case-sensitive), or none.
    TPdfXObject* FindXObject(std::string_view name) const;

    TPdfDestination* CreateDestination();
    void SaveToStream(TStream& stream);

    bool IsOpen() const { return FIsOpen; }
    bool UseOutlines() const { return FUseOutlines; }
    void SetUseOutlines(bool value) { FUseOutlines = value; }
    TPdfCompressionMethod CompressionMethod() const { return FCompressionMethod; }
    void SetCompressionMethod(TPdfCompressionMethod value) { FCompressionMethod = value; }
    std::uint16_t NewPageWidth() const { return FNewPageWidth; }
    std::uint16_t NewPageHeight() const { return FNewPageHeight; }
    // The document's object registry; none while closed.
    TPdfXref* Xref() const { return FXref.get(); }
    // Keeps the object until the document is closed; returns it.
    TPdfOwnedObject* AddOwnedObject(std::unique_ptr<TPdfOwnedObject> object);
    int OwnedObjectCount() const { return static_cast<int>(OwnedObjects.size()); }
    const std::vector<std::unique_ptr<TPdfFont>>& Fonts() const { return FFonts; }
    TPdfArray* XObjects() const { return FXObjects.get(); }

private:
    void BuildCatalog();
    void BuildOutlineRoot();
    void BuildInfo();
    TPdfDictionary* BuildPageTree(TPdfDictionary* parent);
    void AddXObjectName(TPdfXObject& object, const std::string& name);
    void WriteFile(TStream& stream);

    std::unique_ptr<TPdfCanvas> FCanvas;
    TPdfCatalog* FRoot = nullptr;
    TPdfDictionary* FCurrentPageTree = nullptr;
    std::unique_ptr<TPdfHeader> FHeader;
    std::unique_ptr<TPdfTrailer> FTrailer;
    std::unique_ptr<TPdfXref> FXref;
    TPdfInfo* FInfo = nullptr;
    bool FIsOpen = false;
    std::vector<std::unique_ptr<TPdfFont>> FFonts;
    std::vector<std::unique_ptr<TPdfOwnedObject>> OwnedObjects;
    TPdfOutlineRoot* FOutlineRoot = nullptr;
    std::unique_ptr<TPdfArray> FXObjects;
    // Name -> XObject, beside XObjects, so that finding an image by name does
    // not walk every image of the document.
    std::unordered_map<std::string, TPdfXObject*> XObjectsByName;
    std::uint16_t FNewPageWidth = 596;
    std::uint16_t FNewPageHeight = 842;
    TPdfCompressionMethod FCompressionMethod = cmNone;
    bool FUseOutlines = false;
};

// Adds the kid to the node's Kids and sets Count to the number of kids.
void AddKid(TPdfDictionary& node, TPdfObject& kid);
// The page's Resources entry of that name ("Font", "XObject"), or none.
TPdfDictionary* PageResource(const TPdfDictionary& page, std::string_view name);
