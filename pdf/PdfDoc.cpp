/*
 * Builds a PDF document in memory and writes it to a stream. TPdfDoc owns a cross-reference table
 * in which objects are registered and numbered, along with the header, trailer, catalog, info and
 * outline views, fonts and named XObjects. NewDocument must run first: the document's getters
 * throw while no document is open. AddPage creates a page under the current page tree and points
 * the canvas at it. The canvas writes drawing operators into that page's content stream and keeps
 * its text state per page inside the page dictionary. SaveToStream fills in late values such as
 * the modification date, open action and outline links, then WriteFile writes the header, every
 * object with its byte offset, the table and the trailer.
 */
#include "pdf/PdfDoc.h"

#include <charconv>
#include <cmath>

namespace {

std::string IntToStr(std::int64_t value) {
    char buffer[24];
    // Twenty-four characters hold any 64-bit value with its sign, so the conversion cannot run out
    // of room.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string ZeroPadded(std::int64_t value, std::size_t width) {
    std::string digits = IntToStr(value);
    // Pads on the left with zeros only. A value already as wide or wider is returned unchanged.
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

[[noreturn]] void ThrowIndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// Replaces the first two characters starting at the first '%' with the value. For example,
// "dupulicate name: %s" with "Im1" gives "dupulicate name: Im1". A message without '%' is returned
// as it is.
std::string ReplacePercent(std::string message, std::string_view value) {
    const auto at = message.find('%');
    if (at != std::string::npos) message.replace(at, 2, value);
    return message;
}

// Changes a name entry in place, so that it keeps its position, or appends it.
void SetNameKeepingPlace(TPdfDictionary& dictionary, std::string_view key, std::string value) {
    // Changing the existing name object, instead of putting a new one, keeps the key's place in
    // the dictionary's order.
    if (TPdfName* name = dictionary.LookupName(key)) {
        name->SetValue(std::move(value));
    } else {
        dictionary.PutName(key, std::move(value));
    }
}

bool InRange(float value, float low, float high) {
    // Comparisons with NaN are all false, so NaN is tested explicitly and rejected.
    return !std::isnan(value) && value >= low && value <= high;
}

} // namespace

// ================================================================ file layout

TPdfXrefEntry::TPdfXrefEntry(std::unique_ptr<TPdfObject> value)
    : FEntryType(value ? "n" : "f"), FGenerationNumber(value ? value->GenerationNumber() : 65535),
      FValue(std::move(value)) {}

// Each line is exactly 18 characters. For example, offset 1234, generation 0 and type "n" give
// "0000001234 00000 n". A negative offset, meaning the object has not been written yet, is written
// as zero.
std::string TPdfXrefEntry::AsLine() const {
    return ZeroPadded(FByteOffset < 0 ? 0 : FByteOffset, 10) + ' ' +
           ZeroPadded(FGenerationNumber, 5) + ' ' + FEntryType;
}

TPdfXref::TPdfXref() {
    // Entry 0 has no object, so it becomes the free head entry with generation 65535. Because of
    // it, the first object added later gets number 1.
    Entries.push_back(std::make_unique<TPdfXrefEntry>(nullptr));
}

TPdfObject* TPdfXref::AddObject(std::unique_ptr<TPdfObject> object) {
    // Only direct objects are taken in. An indirect one is released rather than destroyed on the
    // throw, because its own table still holds it.
    if (!object || object->ObjectKind() != okDirect) {
        // A registered object belongs to its table already; do not free it here.
        if (object && object->ObjectKind() == okIndirect) object.release();
        throw EPdfInvalidOperation("AddObject --wrong object type.");
    }
    TPdfObject* registered = object.get();
    Entries.push_back(std::make_unique<TPdfXrefEntry>(std::move(object)));
    // The object number is the entry's index in the table, so numbers follow the order in which
    // objects are added.
    registered->SetObjectNumber(EntryCount() - 1);
    return registered;
}

TPdfObject* TPdfXref::ObjectByNumber(int number) const {
    return EntryAt(number).Value();
}

TPdfXrefEntry& TPdfXref::EntryAt(int index) const {
    // Any index outside 0..EntryCount()-1, including 0 when used as an object number by a caller,
    // is checked here. Out-of-range values throw EListError.
    if (index < 0 || index >= EntryCount()) ThrowIndexError(index);
    return *Entries[static_cast<std::size_t>(index)];
}

void TPdfXref::WriteTo(TStream& stream) const {
    // A single subsection starting at object 0 and covering every entry. Each line plus its CR LF
    // is 20 bytes, which is where the reserve size comes from.
    std::string section = "xref\r\n0 " + IntToStr(EntryCount()) + "\r\n";
    section.reserve(section.size() + Entries.size() * 20);
    for (const auto& entry : Entries) {
        section += entry->AsLine();
        section += "\r\n";
    }
    stream.Write(section);
}

void TPdfHeader::WriteTo(TStream& stream) const {
    stream.Write("%PDF-1.2 \r\n");
}

TPdfTrailer::TPdfTrailer(TPdfXref& xref) : FTrailerDict(TPdfDictionary::CreateDictionary(&xref)) {
    // Size starts at 0 and is set to the real entry count by WriteFile just before the trailer is
    // written.
    FTrailerDict->PutNumber("Size", 0);
}

void TPdfTrailer::WriteTo(TStream& stream) {
    stream.Write("trailer\r\n");
    FTrailerDict->WriteTo(stream);
    // startxref holds the byte offset of the "xref" keyword, which WriteFile records before
    // writing the table.
    stream.Write("\r\nstartxref\r\n" + IntToStr(FXrefAddress) + "\r\n%%EOF\r\n");
}

// ================================================================ enumerations

std::string PageLayoutName(TPdfPageLayout value) {
    switch (value) {
    case plSinglePage:
        return "SinglePage";
    case plOneColumn:
        return "OneColumn";
    case plTwoColumnLeft:
        return "TwoColumnLeft";
    case plTwoColumnRight:
        return "TwoColumnRight";
    }
    // The return after the switch covers values outside the enumeration, which otherwise would
    // fall off the end of the function.
    return "SinglePage";
}

std::string PageModeName(TPdfPageMode value) {
    switch (value) {
    case pmUseNone:
        return "UseNone";
    case pmUseOutlines:
        return "UseOutlines";
    case pmUseThumbs:
        return "UseThumbs";
    case pmFullScreen:
        return "FullScreen";
    }
    return "UseNone";
}

std::string ViewerPreferenceName(TPdfViewerPreference value) {
    switch (value) {
    case vpHideToolbar:
        return "HideToolbar";
    case vpHideMenubar:
        return "HideMenubar";
    case vpHideWindowUI:
        return "HideWindowUI";
    case vpFitWindow:
        return "FitWindow";
    case vpCenterWindow:
        return "CenterWindow";
    }
    return "HideToolbar";
}

std::string DestinationTypeName(TPdfDestinationType value) {
    switch (value) {
    case dtXYZ:
        return "XYZ";
    case dtFit:
        return "Fit";
    case dtFitH:
        return "FitH";
    case dtFitV:
        return "FitV";
    case dtFitR:
        return "FitR";
    case dtFitB:
        return "FitB";
    case dtFitBH:
        return "FitBH";
    case dtFitBV:
        return "FitBV";
    }
    return "XYZ";
}

// ================================================================ information and catalog

void TPdfInfo::SetAuthor(const std::string& value) {
    Data()->Put("Author", TPdfText::CreateText(value));
}
void TPdfInfo::SetCreationDate(TDateTime) {
    // The date written comes from CurrentPdfDate; the TDateTime passed in does not affect it.
    Data()->Put("CreationDate", TPdfText::CreateText(CurrentPdfDate()));
}
void TPdfInfo::SetModDate(TDateTime) {
    Data()->Put("ModDate", TPdfText::CreateText(CurrentPdfDate()));
}
void TPdfInfo::SetCreator(const std::string& value) {
    Data()->Put("Creator", TPdfText::CreateText(value));
}
void TPdfInfo::SetTitle(const std::string& value) {
    Data()->Put("Title", TPdfText::CreateText(value));
}
void TPdfInfo::SetSubject(const std::string& value) {
    Data()->Put("Subject", TPdfText::CreateText(value));
}
void TPdfInfo::SetKeywords(const std::string& value) {
    Data()->Put("Keywords", TPdfText::CreateText(value));
}

void TPdfCatalog::SetPageLayout(TPdfPageLayout value) {
    SetNameKeepingPlace(*Data(), "PageLayout", PageLayoutName(value));
}

void TPdfCatalog::SetPageMode(TPdfPageMode value) {
    SetNameKeepingPlace(*Data(), "PageMode", PageModeName(value));
}

// Creates the preferences dictionary on first use. The reference is taken before ownership moves
// into the catalog, so it stays valid and points at the stored dictionary.
TPdfDictionary& TPdfCatalog::ViewerPreferences() {
    if (TPdfDictionary* existing = Data()->LookupDictionary("ViewerPreferences")) return *existing;
    auto created = TPdfDictionary::CreateDictionary(Data()->ObjectMgr());
    TPdfDictionary& result = *created;
    Data()->Put("ViewerPreferences", std::move(created));
    return result;
}

void TPdfCatalog::SetNonFullScreenPageMode(TPdfPageMode value) {
    TPdfDictionary& preferences = ViewerPreferences();
    // UseNone and FullScreen remove the key instead of storing it. Even so, the preferences
    // dictionary is created if it was missing.
    if (value == pmUseNone || value == pmFullScreen) {
        preferences.Remove("NonFullScreenPageMode");
    } else {
        SetNameKeepingPlace(preferences, "NonFullScreenPageMode", PageModeName(value));
    }
}

void TPdfCatalog::SetViewerPreference(TPdfViewerPreferences value) {
    // An empty set with no existing dictionary returns early, so no empty dictionary is added.
    // Otherwise each of the five flags is either set to true or removed, so the dictionary ends up
    // matching the set exactly.
    if (value.Empty() && !Data()->LookupDictionary("ViewerPreferences")) return;
    TPdfDictionary& preferences = ViewerPreferences();
    for (const auto preference :
         {vpHideToolbar, vpHideMenubar, vpHideWindowUI, vpFitWindow, vpCenterWindow}) {
        if (value.Contains(preference)) {
            preferences.Put(ViewerPreferenceName(preference), TPdfBoolean::CreateBoolean(true));
        } else {
            preferences.Remove(ViewerPreferenceName(preference));
        }
    }
}

void TPdfCatalog::SetPages(TPdfDictionary& pages) {
    // A dictionary whose Type is not Pages is ignored without an error.
    if (DictType(pages) == "Pages") Data()->Put("Pages", pages);
}

void TPdfCatalog::SaveOpenAction() {
    if (FOpenAction) {
        // The destination array is built at save time, so any changes made to the destination
        // before saving are written.
        Data()->Put("OpenAction", FOpenAction->GetValue());
    } else {
        Data()->Remove("OpenAction");
    }
}

// ================================================================ destinations

TPdfDestination::TPdfDestination(TPdfDoc* doc) : FDoc(doc), FPage(nullptr) {
    if (!doc || !doc->IsOpen())
        throw EPdfInvalidOperation("TPdfDestination --cannot destination object.");
    // The destination is bound to the page the canvas is on when it is created. GetPage throws if
    // no page has been added yet.
    FPage = doc->GetCanvas()->GetPage();
}

void TPdfDestination::SetElement(int index, int value) {
    // Any negative value is stored as -1, which GetValue writes as null for Bottom and Right. at()
    // throws for an index outside the array.
    Values.at(static_cast<std::size_t>(index)) = value < 0 ? -1 : value;
}

void TPdfDestination::SetZoom(float value) {
    if (value == FZoom) return;
    if (value < 0) throw EPdfInvalidValue("Zoom property cannot set to under 0.");
    if (value > 10) throw EPdfInvalidValue("Zoom property cannot set to over 10.");
    // NaN fails both range comparisons above, so it is caught here instead.
    if (std::isnan(value)) throw EPdfInvalidValue("Zoom property cannot set to under 0.");
    FZoom = value;
}

int TPdfDestination::GetPageHeight() const {
    // Element 3 of MediaBox is the upper-right y. Because AddPage uses a lower-left corner of 0,0,
    // it equals the page height. If it is missing or not a number, the document's height for new
    // pages is used.
    if (const TPdfArray* mediaBox = FPage->LookupArray("MediaBox")) {
        if (const auto* height = dynamic_cast<const TPdfNumber*>(mediaBox->ItemAt(3)))
            return height->Value();
    }
    return FDoc->NewPageHeight();
}

// Builds the array [page /Type params...]. For example, dtXYZ with Left 0 and Top 792 gives [page
// /XYZ 0 792 zoom]. dtFitR writes Left, Bottom, Right and Top in that order, with null in place of
// a negative Bottom or Right.
std::unique_ptr<TPdfArray> TPdfDestination::GetValue() const {
    auto array = TPdfArray::CreateArray(FDoc->Xref());
    array->Add(*FPage);
    array->Add(TPdfName::CreateName(DestinationTypeName(FDestinationType)));
    const auto integer = [&](int index) {
        array->Add(TPdfNumber::CreateNumber(GetElement(index)));
    };
    const auto integerOrNull = [&](int index) {
        if (GetElement(index) < 0) {
            array->Add(std::make_unique<TPdfNull>());
        } else {
            integer(index);
        }
    };
    switch (FDestinationType) {
    case dtXYZ:
        integer(Left);
        integer(Top);
        array->Add(TPdfReal::CreateReal(FZoom));
        break;
    case dtFitH:
    case dtFitBH:
        integer(Top);
        break;
    case dtFitV:
    case dtFitBV:
        integer(Left);
        break;
    case dtFitR:
        integer(Left);
        integerOrNull(Bottom);
        integerOrNull(Right);
        integer(Top);
        break;
    case dtFit:
    case dtFitB:
        break;
    }
    return array;
}

// ================================================================ outlines

void TPdfOutlineEntry::CreateDictionary() {
    // The outline dictionary is registered as an indirect object, so parent, sibling and child
    // links can refer to it.
    TPdfObject* dictionary =
        FDoc->Xref()->AddObject(TPdfDictionary::CreateDictionary(FDoc->Xref()));
    SetData(static_cast<TPdfDictionary*>(dictionary));
}

TPdfOutlineEntry* TPdfOutlineEntry::CreateEntry(TPdfOutlineEntry* parent) {
    if (!parent) throw Exception("CreateEntry --invalid parent.");
    std::unique_ptr<TPdfOutlineEntry> entry(new TPdfOutlineEntry());
    entry->FParent = parent;
    entry->FCount = 0;
    entry->FDoc = parent->FDoc;
    entry->CreateDictionary();
    // The document owns the entry; the returned pointer stays valid until the document is closed.
    return static_cast<TPdfOutlineEntry*>(entry->FDoc->AddOwnedObject(std::move(entry)));
}

TPdfOutlineEntry* TPdfOutlineEntry::AddChild(const std::string& title, TPdfDestination* dest,
                                             bool opened) {
    TPdfOutlineEntry* child = CreateEntry(this);
    child->FTitle = title;
    child->FDest = dest;
    child->FOpened = opened;
    // New children are appended at the end of the parent's sibling list, which is linked both ways
    // through FPrev and FNext.
    child->Data()->Put("Parent", *Data());
    if (FLast) {
        FLast->FNext = child;
        child->FPrev = FLast;
    } else {
        FFirst = child;
    }
    FLast = child;
    AddToCount(1);
    return child;
}

void TPdfOutlineEntry::AddToCount(int delta) {
    // Descendants of a closed item are hidden from everything above it.
    for (TPdfOutlineEntry* entry = this; entry; entry = entry->FParent) {
        // Each entry's own count changes, but the walk stops after the first closed entry. For
        // example, adding a child under a closed item A raises A's count by 1 and leaves the
        // root's count unchanged.
        entry->FCount += delta;
        if (!entry->FOpened) break;
    }
}

void TPdfOutlineEntry::SetOpened(bool opened) {
    if (opened == FOpened) return;
    FOpened = opened;
    // Opening an item shows its descendants to the open ancestors above it, and closing hides
    // them. For example, opening an item with count 3 adds 3 to its parent chain.
    if (FParent && FCount != 0) FParent->AddToCount(opened ? FCount : -FCount);
}

void TPdfOutlineEntry::SaveLinks() {
    if (FFirst) {
        // Saving the first child also saves all of its siblings. Call depth therefore grows with
        // the nesting depth of the tree, not with the number of items in a list.
        Data()->Put("First", *FFirst->Data());
        FFirst->Save();
    }
    if (FLast) Data()->Put("Last", *FLast->Data());
}

void TPdfOutlineEntry::Save() {
    // The siblings after this entry are saved in a loop rather than each by
    // the one before it, so that a long list of items does not nest calls.
    for (TPdfOutlineEntry* entry = this; entry; entry = entry->FNext)
        entry->SaveEntry();
}

void TPdfOutlineEntry::SaveEntry() {
    // A closed item stores its count as a negative number. For example, a closed item with 3
    // descendants writes -3.
    Data()->PutNumber("Count", FOpened ? FCount : -FCount);
    Data()->Put("Title", TPdfText::CreateText(FTitle));
    if (FDest) Data()->Put("Dest", FDest->GetValue());
    SaveLinks();
    if (FPrev) Data()->Put("Prev", *FPrev->Data());
    if (FNext) Data()->Put("Next", *FNext->Data());
}

TPdfOutlineRoot* TPdfOutlineRoot::CreateRoot(TPdfDoc& doc) {
    std::unique_ptr<TPdfOutlineRoot> root(new TPdfOutlineRoot());
    root->FCount = 0;
    root->FDoc = &doc;
    root->FOpened = true;
    root->CreateDictionary();
    root->Data()->PutName("Type", "Outlines");
    return static_cast<TPdfOutlineRoot*>(doc.AddOwnedObject(std::move(root)));
}

void TPdfOutlineRoot::Save() {
    // The root writes only its count and its First and Last links; it has no title, siblings or
    // destination.
    Data()->PutNumber("Count", FOpened ? FCount : -FCount);
    SaveLinks();
}

// ================================================================ canvas

void TPdfCanvasAttribute::SetWordSpace(float value) {
    if (std::isnan(value) || value < 0) throw EPdfInvalidValue("SetWordSpace --invalid word space");
    FWordSpace = value;
}

void TPdfCanvasAttribute::SetCharSpace(float value) {
    // Accepts -30..300 inclusive; NaN is rejected by InRange.
    if (!InRange(value, -30, 300)) throw EPdfInvalidValue("SetCharSpace --invalid char space");
    FCharSpace = value;
}

void TPdfCanvasAttribute::SetFontSize(float value) {
    if (!InRange(value, 0, 300)) throw EPdfInvalidValue("SetCharSpace --invalid font size");
    FFontSize = value;
}

void TPdfCanvasAttribute::SetLeading(float value) {
    if (!InRange(value, 0, 300)) throw EPdfInvalidValue("SetLeading --invalid font size");
    FLeading = value;
}

void TPdfCanvasAttribute::SetHorizontalScaling(std::uint16_t value) {
    // Accepts 10..300 inclusive.
    if (value < 10 || value > 300)
        throw EPdfInvalidValue("SetHorizontalScaling --invalid font size");
    FHorizontalScaling = value;
}

TPdfCanvas::TPdfCanvas(TPdfDoc* doc)
    : FDoc(doc), FAttribute(std::make_unique<TPdfCanvasAttribute>()) {}

// Keeps the canvas's text settings inside the page dictionary, so that returning to this page with
// SetPage can restore them.
void TPdfCanvas::SaveTextState(TPdfDictionary& page) const {
    const TPdfCanvasAttribute& state = *FAttribute;
    // With no font selected (its selection failed) there is no font to restore.
    if (state.Font()) page.PutInternal("_Font", TPdfName::CreateName(state.Font()->FontName()));
    page.PutInternal("_Font_Size", TPdfReal::CreateReal(state.FontSize()));
    page.PutInternal("_Word_Space", TPdfReal::CreateReal(state.WordSpace()));
    page.PutInternal("_Char_Space", TPdfReal::CreateReal(state.CharSpace()));
    page.PutInternal("_HScalling", TPdfNumber::CreateNumber(state.HorizontalScaling()));
    page.PutInternal("_Leading", TPdfReal::CreateReal(state.Leading()));
}

bool TPdfCanvas::RestoreTextState(const TPdfDictionary& page) {
    const TPdfName* font = page.LookupName("_Font");
    const TPdfReal* size = page.LookupReal("_Font_Size");
    // Without a saved font, nothing is restored. The false result tells SetPage to apply the
    // defaults instead. Other values are restored only when they are present.
    if (!font) return false;
    TPdfCanvasAttribute& state = *FAttribute;
    state.SetFont(GetDoc()->GetFont(font->Value()));
    if (size) state.SetFontSize(static_cast<float>(size->Value()));
    if (const TPdfReal* value = page.LookupReal("_Word_Space"))
        state.SetWordSpace(static_cast<float>(value->Value()));
    if (const TPdfReal* value = page.LookupReal("_Char_Space"))
        state.SetCharSpace(static_cast<float>(value->Value()));
    if (const TPdfNumber* value = page.LookupNumber("_HScalling"))
        state.SetHorizontalScaling(static_cast<std::uint16_t>(value->Value()));
    if (const TPdfReal* value = page.LookupReal("_Leading"))
        state.SetLeading(static_cast<float>(value->Value()));
    return true;
}

void TPdfCanvas::SetDefaultTextState() {
    // Clearing the font first defeats SetFont's early return when the font and size are unchanged.
    // This way the font is still registered in the new page's resources and Tf is written into its
    // stream.
    FAttribute->SetFont(nullptr);
    SetFont("Arial", 10);
    FAttribute->SetCharSpace(0);
    FAttribute->SetWordSpace(0);
    FAttribute->SetHorizontalScaling(100);
    FAttribute->SetLeading(0);
}

void TPdfCanvas::SetPage(TPdfDictionary* page) {
    // The old page's text state is stored before the switch, so that coming back to it later
    // restores that state.
    if (FPage) SaveTextState(*FPage);
    FPage = page;
    // If Contents is missing or is not a stream, FContents is null and WriteString discards
    // output.
    FContents = page ? dynamic_cast<TPdfStream*>(page->Lookup("Contents")) : nullptr;
    if (!page) return;
    if (!RestoreTextState(*page)) SetDefaultTextState();
}

TPdfDictionary* TPdfCanvas::GetPage() const {
    if (!FPage) throw EPdfInvalidOperation("GetPage --the Page is nil");
    return FPage;
}

TPdfDoc* TPdfCanvas::GetDoc() const {
    if (!FDoc) throw EPdfInvalidOperation("ERROR: GetDoc documant is nil.");
    return FDoc;
}

void TPdfCanvas::DetachPage() {
    FPage = nullptr;
    FContents = nullptr;
}

void TPdfCanvas::SetMediaBoxElement(int index, std::int32_t value) {
    TPdfArray* mediaBox = GetPage()->LookupArray("MediaBox");
    if (!mediaBox) throw EPdfInvalidOperation("Can not chenge width of this page..");
    // Index 2 is the page width and index 3 the height, because the MediaBox is [0 0 width
    // height]. A non-number item is left unchanged without an error.
    if (auto* number = dynamic_cast<TPdfNumber*>(mediaBox->ItemAt(index))) number->SetValue(value);
}

void TPdfCanvas::SetPageWidth(std::int32_t value) {
    SetMediaBoxElement(2, value);
}
void TPdfCanvas::SetPageHeight(std::int32_t value) {
    SetMediaBoxElement(3, value);
}

void TPdfCanvas::SetPageRotate(std::int32_t degrees) {
    if (degrees % 90 != 0) throw EPdfInvalidValue("SetPageRotate --invalid rotation");
    TPdfDictionary& page = *GetPage();
    // Normalises to 0..359. For example, -90 becomes 270, 450 becomes 90, and 360 becomes 0, which
    // removes the key.
    const std::int32_t turn = (degrees % 360 + 360) % 360;
    if (turn == 0) {
        page.Remove("Rotate");
    } else {
        page.PutNumber("Rotate", turn);
    }
}

void TPdfCanvas::WriteString(std::string_view text) {
    if (FContents) FContents->StreamData().Write(text);
}

void TPdfCanvas::SetFont(const std::string& name, float size) {
    TPdfFont* font = GetDoc()->GetFont(name);
    // Repeating the current font and size writes nothing. The font's resource name, such as F0, is
    // added to the page's Font resources only once. If the font has no Name, an empty key is used.
    if (font == FAttribute->Font() && size == FAttribute->FontSize()) return;
    const TPdfName* resourceName = font->Data()->LookupName("Name");
    const std::string key = resourceName ? resourceName->Value() : std::string();
    if (TPdfDictionary* fonts = PageResource(*GetPage(), "Font")) {
        if (!fonts->Lookup(key)) fonts->Put(key, *font->Data());
    }
    // Tf is written only when the page has a content stream, but the font and size are always
    // recorded in the canvas state.
    if (FContents) SetFontAndSize("/" + key, size);
    FAttribute->SetFont(font);
    FAttribute->SetFontSize(size);
}

void TPdfCanvas::GSave() {
    WriteString("q\n");
}
void TPdfCanvas::GRestore() {
    WriteString("Q\n");
}

void TPdfCanvas::Concat(float a, float b, float c, float d, float e, float f) {
    WriteString(FormatPdfReal(a) + ' ' + FormatPdfReal(b) + ' ' + FormatPdfReal(c) + ' ' +
                FormatPdfReal(d) + ' ' + FormatPdfReal(e) + ' ' + FormatPdfReal(f) + " cm\n");
}

void TPdfCanvas::Rectangle(float x, float y, float width, float height) {
    WriteString(FormatPdfReal(x) + ' ' + FormatPdfReal(y) + ' ' + FormatPdfReal(width) + ' ' +
                FormatPdfReal(height) + " re\n");
}

void TPdfCanvas::Clip() {
    WriteString("W\n");
}
void TPdfCanvas::NewPath() {
    WriteString("n\n");
}

void TPdfCanvas::SetFontAndSize(std::string_view fontName, float size) {
    WriteString(std::string(fontName) + ' ' + FormatPdfReal(size) + " Tf\n");
}

void TPdfCanvas::ExecuteXObject(std::string_view xObjectName) {
    WriteString("/" + std::string(xObjectName) + " Do\n");
}

TPdfXObject& TPdfCanvas::XObjectForDrawing(const std::string& name, const char* operation) {
    // An unknown name throws. Otherwise the XObject is added to the page's XObject resources under
    // that name, once per page.
    TPdfXObject* xObject = GetDoc()->FindXObject(name);
    if (!xObject) throw EPdfInvalidValue(std::string(operation) + " --XObject not found: " + name);
    if (TPdfDictionary* xObjects = PageResource(*GetPage(), "XObject")) {
        if (!xObjects->Lookup(name)) xObjects->Put(name, *xObject);
    }
    return *xObject;
}

void TPdfCanvas::DrawXObject(const std::string& name, float x, float y, float width, float height) {
    const TPdfXObject& xObject = XObjectForDrawing(name, "DrawXObject");
    GSave();
    // An image is drawn into the unit square. Scaling by width and height and then moving to x,y
    // places it in the rectangle (x, y, width, height).
    Concat(width, 0, 0, height, x, y);
    ExecuteXObject(xObject.StreamDict().LookupName("Name")->Value());
    GRestore();
}

void TPdfCanvas::DrawXObjectEx(const std::string& name, float x, float y, float width, float height,
                               float clipX, float clipY, float clipWidth, float clipHeight) {
    const TPdfXObject& xObject = XObjectForDrawing(name, "DrawXObjectEx");
    GSave();
    // The clip rectangle is set before the placement matrix, so it is given in the page
    // coordinates in force before Concat. W must come before n, so that the path becomes the clip
    // without being painted.
    Rectangle(clipX, clipY, clipWidth, clipHeight);
    Clip();
    NewPath();
    Concat(width, 0, 0, height, x, y);
    ExecuteXObject(xObject.StreamDict().LookupName("Name")->Value());
    GRestore();
}

void TPdfCanvas::DrawXObjectMatrix(const std::string& name, float a, float b, float c, float d,
                                   float e, float f) {
    const TPdfXObject& xObject = XObjectForDrawing(name, "DrawXObjectMatrix");
    GSave();
    Concat(a, b, c, d, e, f);
    ExecuteXObject(xObject.StreamDict().LookupName("Name")->Value());
    GRestore();
}

// ================================================================ document

void AddKid(TPdfDictionary& node, TPdfObject& kid) {
    // Count is set to the number of direct kids in this node's Kids array.
    TPdfArray* kids = node.LookupArray("Kids");
    kids->Add(kid);
    node.PutNumber("Count", kids->ItemCount());
}

TPdfDictionary* PageResource(const TPdfDictionary& page, std::string_view name) {
    const TPdfDictionary* resources = page.LookupDictionary("Resources");
    // Returns null when the page has no Resources, or when the resources lack the named
    // subdictionary.
    return resources ? resources->LookupDictionary(name) : nullptr;
}

TPdfDoc::TPdfDoc() : FCanvas(std::make_unique<TPdfCanvas>(this)) {}

TPdfDoc::~TPdfDoc() {
    CloseDocument();
}

void TPdfDoc::NewDocument() {
    CloseDocument();
    // The order matters. The table comes first because every object is registered in it. The
    // catalog must exist before the outline root and the page tree, because both link themselves
    // into it. Object numbers follow this order: the catalog is 1, then the outline root if used,
    // then the info dictionary, then the page tree.
    FXref = std::make_unique<TPdfXref>();
    FHeader = std::make_unique<TPdfHeader>();
    FTrailer = std::make_unique<TPdfTrailer>(*FXref);
    FXObjects = TPdfArray::CreateArray(FXref.get());
    BuildCatalog();
    if (FUseOutlines) BuildOutlineRoot();
    BuildInfo();
    FInfo->SetCreationDate(Now());
    FCurrentPageTree = BuildPageTree(nullptr);
    FRoot->SetPages(*FCurrentPageTree);
    FIsOpen = true;
}

void TPdfDoc::BuildCatalog() {
    auto* catalog = static_cast<TPdfDictionary*>(
        FXref->AddObject(TPdfDictionary::CreateDictionary(FXref.get())));
    catalog->PutName("Type", "Catalog");
    FTrailer->TrailerDict().Put("Root", *catalog);
    auto view = std::make_unique<TPdfCatalog>();
    view->SetData(catalog);
    FRoot = static_cast<TPdfCatalog*>(AddOwnedObject(std::move(view)));
}

void TPdfDoc::BuildOutlineRoot() {
    FOutlineRoot = TPdfOutlineRoot::CreateRoot(*this);
    FRoot->Data()->Put("Outlines", *FOutlineRoot->Data());
}

void TPdfDoc::BuildInfo() {
    auto* info = static_cast<TPdfDictionary*>(
        FXref->AddObject(TPdfDictionary::CreateDictionary(FXref.get())));
    info->Put("Producer", TPdfText::CreateText("Folioforge version 0.9"));
    FTrailer->TrailerDict().Put("Info", *info);
    auto view = std::make_unique<TPdfInfo>();
    view->SetData(info);
    FInfo = static_cast<TPdfInfo*>(AddOwnedObject(std::move(view)));
}

TPdfDictionary* TPdfDoc::BuildPageTree(TPdfDictionary* parent) {
    auto* tree = static_cast<TPdfDictionary*>(
        FXref->AddObject(TPdfDictionary::CreateDictionary(FXref.get())));
    tree->PutName("Type", "Pages");
    tree->Put("Kids", TPdfArray::CreateArray(FXref.get()));
    tree->PutNumber("Count", 0);
    // A nested tree is added as a kid of a Pages parent. Without such a parent, the tree becomes
    // the catalog's root page tree.
    if (parent && DictType(*parent) == "Pages") {
        AddKid(*parent, *tree);
    } else {
        FRoot->SetPages(*tree);
    }
    return tree;
}

void TPdfDoc::CloseDocument() {
    // Closing an already closed document, for example from the destructor, does nothing.
    if (!FIsOpen) return;
    FXObjects.reset();
    XObjectsByName.clear();
    // Fonts and owned views are released one at a time from the back, in reverse order of
    // creation, and before the table whose objects they refer to.
    while (!FFonts.empty())
        FFonts.pop_back();
    while (!OwnedObjects.empty())
        OwnedObjects.pop_back();
    FXref.reset();
    FHeader.reset();
    FTrailer.reset();
    FInfo = nullptr;
    FRoot = nullptr;
    FOutlineRoot = nullptr;
    FCurrentPageTree = nullptr;
    // Clears the canvas's pointers to the page and stream, which go away with the table.
    FCanvas->DetachPage();
    FIsOpen = false;
}

TPdfCanvas* TPdfDoc::GetCanvas() const {
    if (!FIsOpen) throw EPdfInvalidOperation("GetCanvas --Document is null");
    return FCanvas.get();
}

TPdfInfo* TPdfDoc::GetInfo() const {
    if (!FIsOpen) throw EPdfInvalidOperation("GetInfo --this method can not use this state..");
    return FInfo;
}

TPdfCatalog* TPdfDoc::GetRoot() const {
    if (!FIsOpen) throw EPdfInvalidOperation("GetRoot --this method can not use this state..");
    return FRoot;
}

TPdfOutlineRoot* TPdfDoc::GetOutlineRoot() const {
    if (!FIsOpen) throw EPdfInvalidOperation("GetOutlineRoot --document is null..");
    if (!FUseOutlines) throw EPdfInvalidOperation("GetOutlineRoot --not use outline mode..");
    return FOutlineRoot;
}

TPdfFont* TPdfDoc::GetFont(const std::string& name) {
    if (!FIsOpen) throw EPdfInvalidOperation("GetFont --document is null.");
    // Linear search by font name. A name not yet used creates and keeps a new font.
    for (const auto& font : FFonts) {
        if (font->FontName() == name) return font.get();
    }
    return CreateFont(name);
}

TPdfFont* TPdfDoc::CreateFont(const std::string& name) {
    const TPdfFontClass fontClass = FindFontClass(name);
    if (!fontClass) throw Exception("CreateFont --InvalidFontName:" + name);
    std::unique_ptr<TPdfFont> font = fontClass(*FXref, name);
    // The resource name comes from the font's position in the list: the first font is F0, the
    // second F1, and so on.
    font->Data()->PutName("Name", "F" + IntToStr(static_cast<std::int64_t>(FFonts.size())));
    FFonts.push_back(std::move(font));
    return FFonts.back().get();
}

void TPdfDoc::AddPage() {
    if (!FCurrentPageTree) throw EPdfInvalidOperation("AddPage --current pages null.");
    auto* page = static_cast<TPdfDictionary*>(
        FXref->AddObject(TPdfDictionary::CreateDictionary(FXref.get())));
    // The page is registered first, so that it can be listed as a kid and can refer back to its
    // parent tree.
    AddKid(*FCurrentPageTree, *page);
    page->PutName("Type", "Page");
    page->Put("Parent", *FCurrentPageTree);
    page->Put("MediaBox",
              TPdfArray::CreateNumberArray(FXref.get(), {0, 0, FNewPageWidth, FNewPageHeight}));
    auto resources = TPdfDictionary::CreateDictionary(FXref.get());
    resources->Put("Font", TPdfDictionary::CreateDictionary(FXref.get()));
    resources->Put("XObject", TPdfDictionary::CreateDictionary(FXref.get()));
    auto procSet = TPdfArray::CreateArray(FXref.get());
    for (const char* name : {"PDF", "Text", "ImageC"})
        procSet->Add(TPdfName::CreateName(name));
    resources->Put("ProcSet", std::move(procSet));
    page->Put("Resources", std::move(resources));
    // The content stream is its own indirect object, and the page refers to it.
    TPdfObject* contents = FXref->AddObject(TPdfStream::CreateStream(FXref.get()));
    page->Put("Contents", *contents);
    // The canvas saves the previous page's text state and moves to the new page.
    FCanvas->SetPage(page);
}

void TPdfDoc::AddImage(const std::string& name, std::unique_ptr<TPdfImage>&& image) {
    if (!FIsOpen) throw EPdfInvalidOperation("AddImage --document is null.");
    // Names are unique. The image must be an XObject with Subtype Image, and only then does the
    // table take ownership of it.
    if (FindXObject(name))
        throw Exception("AddImage --the image named " + name + " is already exists..");
    const TPdfName* subtype = image ? image->StreamDict().LookupName("Subtype") : nullptr;
    if (!image || DictType(image->StreamDict()) != "XObject" || !subtype ||
        subtype->Value() != "Image")
        throw Exception("AddImage --the image is not valid TPdfImage..");
    auto* registered = static_cast<TPdfXObject*>(FXref->AddObject(std::move(image)));
    RegisterXObject(registered, name);
}

void TPdfDoc::RegisterXObject(std::unique_ptr<TPdfXObject> object, const std::string& name) {
    if (!FIsOpen) throw EPdfInvalidOperation("RegisterXObject --document is null.");
    if (!object) throw EPdfInvalidValue("RegisterXObject --AObject is null");
    if (DictType(object->StreamDict()) != "XObject")
        throw EPdfInvalidValue("RegisterXObject --not XObject");
    TPdfXObject* registered = object.get();
    // Direct objects are registered in the table. Indirect ones are owned by the table already, so
    // the pointer is released instead of being freed.
    if (object->ObjectKind() == okDirect) {
        FXref->AddObject(std::move(object));
    } else {
        object.release(); // an indirect object belongs to the table already
    }
    RegisterXObject(registered, name);
}

void TPdfDoc::RegisterXObject(TPdfXObject* object, const std::string& name) {
    if (!FIsOpen) throw EPdfInvalidOperation("RegisterXObject --document is null.");
    if (!object) throw EPdfInvalidValue("RegisterXObject --AObject is null");
    if (DictType(object->StreamDict()) != "XObject")
        throw EPdfInvalidValue("RegisterXObject --not XObject");
    if (object->ObjectKind() != okIndirect)
        throw EPdfInvalidOperation("RegisterXObject --the object is not in this document");
    // An XObject that already has a Name is left as it is. Registering it again under another name
    // adds nothing, and FindXObject will not find that new name.
    if (object->StreamDict().Lookup("Name")) return;
    if (FindXObject(name))
        throw EPdfInvalidValue(ReplacePercent("RegisterXObject --dupulicate name: %s", name));
    AddXObjectName(*object, name);
}

void TPdfDoc::AddXObjectName(TPdfXObject& object, const std::string& name) {
    // The three records — the XObjects array, the Name entry and the lookup map — are kept
    // together, so FindXObject and the drawing code agree.
    FXObjects->Add(object);
    object.StreamDict().PutName("Name", name);
    XObjectsByName.emplace(name, &object);
}

TPdfXObject* TPdfDoc::FindXObject(std::string_view name) const {
    const auto found = XObjectsByName.find(std::string(name));
    return found == XObjectsByName.end() ? nullptr : found->second;
}

TPdfDestination* TPdfDoc::CreateDestination() {
    return static_cast<TPdfDestination*>(AddOwnedObject(std::make_unique<TPdfDestination>(this)));
}

TPdfOwnedObject* TPdfDoc::AddOwnedObject(std::unique_ptr<TPdfOwnedObject> object) {
    OwnedObjects.push_back(std::move(object));
    return OwnedObjects.back().get();
}

void TPdfDoc::SaveToStream(TStream& stream) {
    if (!FIsOpen) throw EPdfInvalidOperation("SaveToStream --there is no document to save.");
    // Throws when no page has been added, so a document is saved only once it has at least one
    // page.
    FCanvas->GetPage();
    // The late values are put into their objects before any bytes are written.
    FInfo->SetModDate(Now());
    FRoot->SaveOpenAction();
    if (FUseOutlines) FOutlineRoot->Save();
    WriteFile(stream);
}

void TPdfDoc::WriteFile(TStream& stream) {
    stream.SetPosition(0);
    FHeader->WriteTo(stream);
    // Objects are written in number order from 1. Each entry records the position before its
    // object is written, which is the offset the table needs.
    for (int number = 1; number < FXref->EntryCount(); ++number) {
        TPdfXrefEntry& entry = FXref->EntryAt(number);
        const std::int64_t offset = stream.Position();
        entry.Value()->WriteIndirect(stream);
        entry.SetByteOffset(offset);
    }
    // The table is written after all objects, so every offset is known. Size counts every entry,
    // including entry 0, and is set before the trailer is written.
    FTrailer->SetXrefAddress(stream.Position());
    FXref->WriteTo(stream);
    FTrailer->TrailerDict().LookupNumber("Size")->SetValue(FXref->EntryCount());
    FTrailer->WriteTo(stream);
}
