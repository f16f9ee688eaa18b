/*
 * Builds a report as a tree of controls: pages hold panels, and panels hold items and further
 * panels. TPReport owns one TPdfDoc at a time. BeginDocument opens it, PrintPage adds a page and
 * prints a TPRPage tree onto it, and EndDocument writes it to FFileName or AbortDocument drops it.
 * Metadata setters are refused while a document is open, because BeginDocument copies the settings
 * into the document. Printing passes each child a rectangle shifted by its bounds. Image items add
 * their pictures to the document as named XObjects and flip y, since PDF places its origin at the
 * bottom.
 */
#include "report/PReport.h"

#include "pdf/PdfImages.h"
#include "platform/Bitmap.h"
#include "platform/Exception.h"
#include "platform/Orientation.h"
#include "platform/ProgressStream.h"
#include "platform/ReplaceFile.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace {

// A layout panel or grid panel may sit only on a panel or a page.
bool IsPanelOrPage(const TWinControl* parent) {
    return dynamic_cast<const TPRPanel*>(parent) || dynamic_cast<const TPRPage*>(parent);
}

// Whatever is put on a grid panel by the layout goes into its child panel,
// which is what the grid prints in every cell.
TWinControl* CellContainer(TWinControl* parent) {
    if (auto* grid = dynamic_cast<TPRGridPanel*>(parent)) return grid->ChildPanel();
    return parent;
}

// A null parent is accepted, so a control can always be detached.
void CheckPanelParent(const TWinControl* parent) {
    if (parent && !IsPanelOrPage(parent)) {
        throw Exception("TPRPage can not set on " + parent->ClassName());
    }
}

// The child's bounds are relative to its parent, so they are shifted by the parent's printed
// rectangle. Panels always print, while items print only when Printable.
void PrintChild(TControl& child, TPRCanvas& ACanvas, const TRect& Rect) {
    const TRect rect = child.BoundsRect().Offset(Rect.Left, Rect.Top);
    if (auto* panel = dynamic_cast<TPRPanel*>(&child)) {
        panel->Print(ACanvas, rect);
    } else if (auto* item = dynamic_cast<TPRItem*>(&child); item && item->Printable()) {
        item->Print(ACanvas, rect);
    }
}

// The offset of cell `index` of `count` cells across `extent` units.
int CellOffset(int index, int extent, int count) {
    // The product is taken in 64 bits so index times extent cannot overflow. Cell 2 of 3 across
    // 596 starts at 2*596/3 = 397.
    return static_cast<int>(static_cast<std::int64_t>(index) * extent / count);
}

// Reseeded by every image item: a generator whose seeding costs next to nothing.
std::minstd_rand& RandomGenerator() {
    // A function-local static, so all image items share one generator, and each new TPRImage
    // reseeds it.
    static std::minstd_rand generator;
    return generator;
}

} // namespace

// ---------------------------------------------------------------- TPRPage

TPRPage::TPRPage() {
    // The default page is 596 by 842 units.
    SetBounds(0, 0, 596, 842);
}

void TPRPage::SetMargin(int& margin, int value) {
    // An unchanged value, a negative value, or one of half the width or more is ignored silently.
    // On a 596-wide page, a margin of 298 is refused.
    if (value == margin || value < 0 || value >= Width() / 2) return;
    margin = value;
    Realign();
}

TRect TPRPage::LayoutRect() const {
    return {FMarginLeft, FMarginTop, Width() - FMarginRight, Height() - FMarginBottom};
}

// The canvas exists only after TPReport::PrintPage has added a page, so printing a page directly
// throws.
void TPRPage::Print(TPRCanvas& ACanvas) {
    TPdfCanvas* pdfCanvas = ACanvas.PdfCanvas();
    if (!pdfCanvas) throw EPdfInvalidOperation("Print --the canvas has no page.");
    pdfCanvas->SetPageHeight(Height());
    pdfCanvas->SetPageWidth(Width());
    if (FRotate != 0) pdfCanvas->SetPageRotate(FRotate);
    if (OnPrintPage) OnPrintPage(*this, ACanvas);
    // Only panel children are printed, and each gets its bounds in page units.
    for (TControl* child : ContainerChildren()) {
        if (auto* panel = dynamic_cast<TPRPanel*>(child))
            panel->Print(ACanvas, child->BoundsRect());
    }
}

void TPRPage::SetRotate(int value) {
    if (value % 90 != 0) throw Exception("invalid rotate");
    // The value is normalized into 0 to 270. For example, -90 becomes 270 and 450 becomes 90.
    FRotate = (value % 360 + 360) % 360;
}

// ---------------------------------------------------------------- TPRPanel

TPRPanel::TPRPanel() {
    SetBounds(0, 0, 185, 100);
}

// Item children are printed before container children, so nested panels are drawn after the items
// of this panel.
void TPRPanel::Print(TPRCanvas& ACanvas, const TRect& Rect) {
    for (TControl* child : ItemChildren())
        PrintChild(*child, ACanvas, Rect);
    for (TControl* child : ContainerChildren())
        PrintChild(*child, ACanvas, Rect);
}

TPRPage* TPRPanel::Page() const {
    TWinControl* node = Parent();
    // Climbs past every enclosing panel. The result is null when the top of the chain is not a
    // page.
    while (dynamic_cast<TPRPanel*>(node))
        node = node->Parent();
    return dynamic_cast<TPRPage*>(node);
}

// ---------------------------------------------------------- TPRLayoutPanel

void TPRLayoutPanel::SetParent(TWinControl* parent) {
    // The grid is swapped for its child panel before the check, so the parent actually stored is
    // the child panel.
    parent = CellContainer(parent);
    CheckPanelParent(parent);
    TPRPanel::SetParent(parent);
}

void TPRLayoutPanel::Print(TPRCanvas& ACanvas, const TRect& Rect) {
    if (BeforePrint) BeforePrint(*this, ACanvas, Rect);
    TPRPanel::Print(ACanvas, Rect);
    if (AfterPrint) AfterPrint(*this, ACanvas, Rect);
}

// ------------------------------------------------------------ TPRGridPanel

TPRGridPanel::TPRGridPanel() {
    // The child panel is what the grid prints in every cell. Layout panels and items placed on the
    // grid land here through CellContainer.
    FChildPanel = CreateComponent<TPRChildPanel>();
    FChildPanel->SetParent(this);
    FChildPanel->SetAlign(alClient);
}

void TPRGridPanel::SetColCount(int value) {
    if (value == FColCount) return;
    // Each column must be at least 10 units wide. A 185-wide grid accepts 18 columns, since 185/18
    // is 10, and refuses 19.
    if (value < 1 || Width() / value < 10) throw Exception("invalid colcount");
    FColCount = value;
    Realign();
    Invalidate();
}

void TPRGridPanel::SetRowCount(int value) {
    if (value == FRowCount) return;
    if (value < 1 || Height() / value < 10) throw Exception("invalid rowcount");
    FRowCount = value;
    Realign();
    Invalidate();
}

void TPRGridPanel::SetParent(TWinControl* parent) {
    CheckPanelParent(parent);
    TPRPanel::SetParent(parent);
}

TRect TPRGridPanel::LayoutRect() const {
    TRect cell{0, 0, Width(), Height()};
    // With 3 columns on a 185-wide grid, the cell spans 0 to 61, since 185/3 is 61.
    if (FColCount > 1) cell.Right = cell.Left + cell.Width() / FColCount;
    if (FRowCount > 1) cell.Bottom = cell.Top + cell.Height() / FRowCount;
    return cell;
}

void TPRGridPanel::Print(TPRCanvas& ACanvas, const TRect& Rect) {
    if (BeforePrint) BeforePrint(*this, ACanvas, Rect);
    // pdVert fills column by column, down every row before moving right. Otherwise the grid fills
    // row by row.
    const bool byColumn = FPrintDirection == pdVert;
    const int outer = byColumn ? FColCount : FRowCount;
    const int inner = byColumn ? FRowCount : FColCount;
    for (int o = 0; o < outer; ++o) {
        for (int i = 0; i < inner; ++i) {
            const int col = byColumn ? o : i;
            const int row = byColumn ? i : o;
            // Every cell has the child panel's size and is shifted by the cell's start. Column 1
            // of 3 on a 185-wide grid starts 61 units right of Rect.Left.
            const TRect cell = TRect{Rect.Left, Rect.Top, Rect.Left + FChildPanel->Width(),
                                     Rect.Top + FChildPanel->Height()}
                                   .Offset(CellOffset(col, Width(), FColCount),
                                           CellOffset(row, Height(), FRowCount));
            if (BeforePrintChild) BeforePrintChild(*this, ACanvas, col, row, cell);
            FChildPanel->Print(ACanvas, cell);
            if (AfterPrintChild) AfterPrintChild(*this, ACanvas, col, row, cell);
        }
    }
    if (AfterPrint) AfterPrint(*this, ACanvas, Rect);
}

// ----------------------------------------------------------------- TPRItem

TPRItem::TPRItem() {
    SetBounds(0, 0, 100, 30);
}

void TPRItem::SetParent(TWinControl* parent) {
    parent = CellContainer(parent);
    // Only a panel, or a grid's child panel after CellContainer, can hold an item. A null parent
    // is allowed.
    if (parent && !dynamic_cast<TPRPanel*>(parent)) {
        throw Exception("this component must set on TPRPanel");
    }
    TGraphicControl::SetParent(parent);
}

// The base item prints nothing, and subclasses supply the drawing.
void TPRItem::Print(TPRCanvas&, const TRect&) {}

TPRPage* TPRItem::Page() const {
    const auto* panel = dynamic_cast<const TPRPanel*>(Parent());
    return panel ? panel->Page() : nullptr;
}

// ---------------------------------------------------------------- TPRImage

TPRImage::TPRImage() {
    // Tick counts of the high-resolution clock seed the shared generator, so names drawn by
    // different runs differ.
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    RandomGenerator().seed(static_cast<std::minstd_rand::result_type>(ticks));
}

int TPRImage::RandomBelow(int bound) {
    // Draws from 0 to bound - 1 inclusive, so bound must be at least 1.
    std::uniform_int_distribution<int> distribution(0, bound - 1);
    return distribution(RandomGenerator());
}

bool TPRImage::IsOwnKind(const TGraphic& graphic) const {
    return dynamic_cast<const TBitmap*>(&graphic) != nullptr;
}

void TPRImage::SetPicture(const TPicture* value) {
    AssignPicture(value, "only bitmap image is allowed.");
}

void TPRImage::AssignPicture(const TPicture* value, const char* kindMessage) {
    // The kind is checked before anything changes, so a refused picture leaves the current one in
    // place. A picture without a graphic is accepted.
    if (value && value->Graphic() && !IsOwnKind(*value->Graphic())) throw Exception(kindMessage);
    if (!value) {
        FPicture.Clear();
    } else if (value != &FPicture) {
        FPicture = *value;
    }
    Invalidate();
}

void TPRImage::SetStretch(bool value) {
    if (value == FStretch) return;
    FStretch = value;
    Invalidate();
}

void TPRImage::SetOrientation(int value) {
    const int orientation = UprightOrientation(value);
    if (orientation == FOrientation) return;
    FOrientation = orientation;
    Invalidate();
}

bool TPRImage::IsFreeName(const TPdfDoc& doc, int n, std::string& name) const {
    // The candidate name is the item's Name followed by the number. It is free when the document
    // has no XObject of that name.
    name = Name() + std::to_string(n);
    return doc.FindXObject(name) == nullptr;
}

std::string TPRImage::NewImageName(const TPdfDoc& doc) const {
    // The scan starts at a random number and wraps around, so every number below kNameNumbers is
    // tried once. Starting at 5, it tries 5 up to kNameNumbers - 1 and then 0 to 4.
    const int first = RandomBelow(kNameNumbers - 1);
    std::string name;
    for (int k = 0; k < kNameNumbers; ++k) {
        if (IsFreeName(doc, (first + k) % kNameNumbers, name)) return name;
    }
    throw Exception("image count over max value..");
}

void TPRImage::Print(TPRCanvas& ACanvas, const TRect& Rect) {
    const TGraphic* graphic = FPicture.Graphic();
    // Silently prints nothing for a missing or empty graphic, or one of another kind, such as a
    // bitmap in a JPEG item.
    if (!graphic || graphic->Empty() || !IsOwnKind(*graphic)) return;
    TPdfCanvas* canvas = ACanvas.PdfCanvas();
    if (!canvas) throw EPdfInvalidOperation("Print --the canvas has no page.");
    const TPRPage* page = Page();
    if (!page) throw EPdfInvalidOperation("Print --the item is not on a page.");

    TPdfDoc& doc = *canvas->GetDoc();
    // A shared image uses the item's Name and is added once per document. Otherwise each print
    // adds its picture under a fresh name.
    const std::string name = FSharedImage ? Name() : NewImageName(doc);
    if (!FSharedImage || !doc.FindXObject(name)) {
        std::unique_ptr<TPdfImage> image = ConvertImage(graphic, ConverterName());
        doc.AddImage(name, std::move(image));
    }
    // The page height lets Draw turn top-down report coordinates into PDF's bottom-up ones.
    Draw(*canvas, name, Rect, page->Height());
}

void TPRImage::Draw(TPdfCanvas& canvas, const std::string& name, const TRect& Rect,
                    int pageHeight) const {
    if (FOrientation != 1) {
        DrawTurned(canvas, name, Rect, pageHeight);
        return;
    }
    const auto f = [](int value) { return static_cast<float>(value); };
    if (FStretch) {
        // Stretching fills the item's own width and height, with the bottom edge at page height
        // minus Rect.Bottom.
        canvas.DrawXObject(name, f(Rect.Left), f(pageHeight - Rect.Bottom), f(Width()),
                           f(Height()));
        return;
    }
    // At one unit per pixel the picture hangs from the item's top-left corner;
    // whatever reaches beyond the item's right or bottom edge is clipped.
    const int pictureWidth = FPicture.Width();
    const int pictureHeight = FPicture.Height();
    // With page height 842, Rect.Top 100 and a 50-high picture, the picture's bottom sits at 692.
    // The clip rectangle covers the item's area below y = 842 - 100 - Height().
    canvas.DrawXObjectEx(name, f(Rect.Left), f(pageHeight - Rect.Top - pictureHeight),
                         f(pictureWidth), f(pictureHeight), f(Rect.Left),
                         f(pageHeight - Rect.Top - Height()), f(Width()), f(Height()));
}

void TPRImage::DrawTurned(TPdfCanvas& canvas, const std::string& name, const TRect& Rect,
                          int pageHeight) const {
    const auto f = [](int value) { return static_cast<float>(value); };
    // The lambda places the picture with its bottom-left at Rect.Left and bottom, in the given
    // size, through the matrix that OrientedPlacement builds for FOrientation.
    const auto draw = [&](int width, int height, int bottom) {
        const TOrientedPlacement m =
            OrientedPlacement(FOrientation, f(Rect.Left), f(bottom), f(width), f(height));
        canvas.DrawXObjectMatrix(name, m.A, m.B, m.C, m.D, m.E, m.F);
    };
    if (FStretch) {
        draw(Width(), Height(), pageHeight - Rect.Bottom);
        return;
    }
    // For orientations where SwapsSides holds, the picture's width and height trade places on the
    // page.
    const bool swaps = SwapsSides(FOrientation);
    const int shownWidth = swaps ? FPicture.Height() : FPicture.Width();
    const int shownHeight = swaps ? FPicture.Width() : FPicture.Height();
    // GSave and GRestore confine the clip to this picture, so later drawing on the page is not
    // clipped.
    canvas.GSave();
    canvas.Rectangle(f(Rect.Left), f(pageHeight - Rect.Top - Height()), f(Width()), f(Height()));
    canvas.Clip();
    // NewPath ends the clip rectangle's path without painting it.
    canvas.NewPath();
    draw(shownWidth, shownHeight, pageHeight - Rect.Top - shownHeight);
    canvas.GRestore();
}

// ---------------------------------------------------------- TPRDestination

TPRDestination* TPRDestination::Create(TPdfDestination& data) {
    // The data object takes ownership of the wrapper. The returned pointer is valid as long as
    // that data object keeps it.
    std::unique_ptr<TPRDestination> wrapper(new TPRDestination(data));
    TPRDestination* result = wrapper.get();
    data.SetWrapper(std::move(wrapper));
    return result;
}

void TPRDestination::SetLeft(int value) {
    FData->SetElement(TPdfDestination::Left, value);
}

void TPRDestination::SetTop(int value) {
    // The y value is flipped against the page height. On an 842-high page, a top of 100 is stored
    // as 742.
    FData->SetElement(TPdfDestination::Top, FData->GetPageHeight() - value);
}

void TPRDestination::SetRight(int value) {
    FData->SetElement(TPdfDestination::Right, value);
}

void TPRDestination::SetBottom(int value) {
    FData->SetElement(TPdfDestination::Bottom, FData->GetPageHeight() - value);
}

// --------------------------------------------------------- outline wrappers

TPROutlineEntry* TPROutlineEntry::Create(TPdfOutlineEntry& data) {
    std::unique_ptr<TPROutlineEntry> wrapper(new TPROutlineEntry(data));
    TPROutlineEntry* result = wrapper.get();
    data.SetWrapper(std::move(wrapper));
    return result;
}

TPROutlineEntry* TPROutlineEntry::AddChild(const std::string& title, TPRDestination* dest,
                                           bool opened) {
    TPdfOutlineEntry* child = FData->AddChild(title, dest ? dest->Data() : nullptr, opened);
    // Each new child gets its own wrapper, owned by the child's data, like the wrapper that Create
    // makes.
    return Create(*child);
}

TPROutlineRoot* TPROutlineRoot::Create(TPdfDoc& doc) {
    TPdfOutlineRoot* root = doc.GetOutlineRoot();
    std::unique_ptr<TPROutlineRoot> wrapper(new TPROutlineRoot(*root));
    TPROutlineRoot* result = wrapper.get();
    root->SetWrapper(std::move(wrapper));
    return result;
}

// ----------------------------------------------------------------- TPReport

TPReport::TPReport() : FCreationDate(Now()), FCanvas(std::make_unique<TPRCanvas>()) {}

TPReport::~TPReport() {
    // Destroying the report drops any open document unsaved.
    AbortDocument();
}

void TPReport::CheckClosed(const char* operation) const {
    // Settings change only while no document is open, because BeginDocument copies them into the
    // document.
    if (FDoc) throw EPdfInvalidOperation(std::string(operation) + " --invalid operation.");
}

void TPReport::SetAuthor(const std::string& value) {
    CheckClosed("SetAuthor");
    FAuthor = value;
}

void TPReport::SetCreationDate(TDateTime value) {
    CheckClosed("SetCreationDate");
    FCreationDate = value;
}

void TPReport::SetCreator(const std::string& value) {
    CheckClosed("SetCreator");
    FCreator = value;
}

void TPReport::SetKeywords(const std::string& value) {
    CheckClosed("SetKeyWords");
    FKeywords = value;
}

void TPReport::SetModDate(TDateTime value) {
    CheckClosed("SetModDate");
    FModDate = value;
}

void TPReport::SetSubject(const std::string& value) {
    CheckClosed("SetSubject");
    FSubject = value;
}

void TPReport::SetTitle(const std::string& value) {
    CheckClosed("SetTitle");
    FTitle = value;
}

void TPReport::SetPageLayout(TPdfPageLayout value) {
    CheckClosed("SetPageLayout");
    FPageLayout = value;
}

void TPReport::SetPageMode(TPdfPageMode value) {
    CheckClosed("SetPageMode");
    FPageMode = value;
}

void TPReport::SetNonFullScreenPageMode(TPdfPageMode value) {
    CheckClosed("SetNonFullScreenPageMode");
    // Full screen is not allowed as the mode to leave full screen for, so it becomes pmUseNone.
    FNonFullScreenPageMode = value == pmFullScreen ? pmUseNone : value;
}

void TPReport::SetUseOutlines(bool value) {
    CheckClosed("SetUseOutlines");
    FUseOutlines = value;
}

void TPReport::SetViewerPreference(TPdfViewerPreferences value) {
    CheckClosed("SetViewerPreference");
    FViewerPreference = value;
}

void TPReport::BeginDocument() {
    // Any document still open is discarded unsaved.
    AbortDocument();
    auto doc = std::make_unique<TPdfDoc>();
    doc->SetUseOutlines(FUseOutlines);
    doc->SetCompressionMethod(FCompressionMethod);
    doc->NewDocument();
    TPROutlineRoot* outlineRoot = doc->UseOutlines() ? TPROutlineRoot::Create(*doc) : nullptr;
    ApplySettings(*doc);
    // The document is stored only after its setup has succeeded, so a throw before this point
    // leaves the report with no document.
    FDoc = std::move(doc);
    FOutlineRoot = outlineRoot;
    FPageCount = 0;
}

void TPReport::ApplySettings(TPdfDoc& doc) const {
    TPdfCatalog& root = *doc.GetRoot();
    root.SetPageMode(FPageMode);
    root.SetPageLayout(FPageLayout);
    // pmUseNone and empty viewer preferences are left out of the catalog, so the document's
    // defaults apply.
    if (FNonFullScreenPageMode != pmUseNone) root.SetNonFullScreenPageMode(FNonFullScreenPageMode);
    if (!FViewerPreference.Empty()) root.SetViewerPreference(FViewerPreference);

    TPdfInfo& info = *doc.GetInfo();
    info.SetAuthor(FAuthor);
    info.SetCreationDate(FCreationDate);
    info.SetCreator(FCreator);
    info.SetKeywords(FKeywords);
    info.SetModDate(FModDate);
    info.SetSubject(FSubject);
    info.SetTitle(FTitle);
}

void TPReport::PrintPage(TPRPage& page) {
    if (!FDoc) throw EPdfInvalidOperation("PrintPage --there is no open document.");
    FDoc->AddPage();
    ++FPageCount;
    // Points the shared canvas at the new page before printing, so every item draws onto that
    // page.
    FCanvas->SetPdfCanvas(FDoc->GetCanvas());
    page.Print(*FCanvas);
}

void TPReport::EndDocument() {
    if (!FDoc) throw EInvalidOperation("document is null..");
    // When writing fails, the old file stays as it was and the exception passes on before
    // AbortDocument. The document therefore stays open, and EndDocument can be called again.
    ReplaceFileWhole(FFileName, [this](TStream& stream) {
        if (!OnWriteProgress) {
            FDoc->SaveToStream(stream);
            return;
        }
        // Wraps the stream so that OnWriteProgress hears each written count while the document
        // saves.
        TProgressStream watched(stream,
                                [this](std::int64_t written) { OnWriteProgress(*this, written); });
        FDoc->SaveToStream(watched);
    });
    AbortDocument();
}

void TPReport::AbortDocument() {
    if (!FDoc) return;
    // The canvas is detached before the document is freed, because it points into that document.
    FCanvas->SetPdfCanvas(nullptr);
    FOutlineRoot = nullptr;
    FOpenAction = nullptr;
    FDoc.reset();
}

TPRDestination* TPReport::CreateDestination() {
    if (!FDoc || !FDoc->IsOpen()) {
        throw EPdfInvalidOperation("CreateDestination --invalid operation.");
    }
    TPRDestination* destination = TPRDestination::Create(*FDoc->CreateDestination());
    // The top is flipped against the page height, so -10 is stored as page height + 10, just above
    // the page's upper edge.
    destination->SetTop(-10);
    destination->SetZoom(1);
    return destination;
}

void TPReport::SetOpenAction(TPRDestination* destination) {
    if (!FDoc || !FDoc->IsOpen()) throw EPdfInvalidOperation("SetOpenAction --invalid operation.");
    FDoc->GetRoot()->SetOpenAction(destination ? destination->Data() : nullptr);
    // Keeps the wrapper too, and AbortDocument clears it together with the document that owns it.
    FOpenAction = destination;
}
