#pragma once
// The report layer: pages laid out as trees of panels and items, printed into
// a PDF document one page after the other by the report component.
//
// Layout coordinates have their origin at the page's top-left corner with y
// growing downwards; one unit is one PDF unit (1/72 inch). Items turn them into
// PDF coordinates (origin at the bottom-left corner) when they draw.

#include "pdf/PdfDoc.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Picture.h"

#include <functional>
#include <memory>
#include <string>

// The canvas handed to print events and items: the PDF canvas of the page
// being printed (not owned), or none before the first page.
class TPRCanvas {
public:
    TPdfCanvas* PdfCanvas() const { return FPdfCanvas; }
    void SetPdfCanvas(TPdfCanvas* canvas) { FPdfCanvas = canvas; }

private:
    TPdfCanvas* FPdfCanvas = nullptr;
};

class TPRPage;
class TPRChildPanel;

// Print events; Sender is the node that fires, Rect its rectangle on the page.
using TPRPrintPageEvent = std::function<void(TComponent& Sender, TPRCanvas& ACanvas)>;
using TPRPrintPanelEvent =
    std::function<void(TComponent& Sender, TPRCanvas& ACanvas, const TRect& Rect)>;
using TPRPrintChildPanelEvent = std::function<void(TComponent& Sender, TPRCanvas& ACanvas, int ACol,
                                                   int ARow, const TRect& Rect)>;

enum TPrintDirection {
    pdHorz, // row by row
    pdVert, // column by column
};

// A report page: 596 x 842 units (A4 in points) with margins of 32. The margins
// narrow only the rectangle that aligned children are docked in.
class TPRPage : public TWinControl {
public:
    TPRPage();
    std::string ClassName() const override { return "TPRPage"; }

    TPRPrintPageEvent OnPrintPage;

    int MarginTop() const { return FMarginTop; }
    int MarginLeft() const { return FMarginLeft; }
    int MarginRight() const { return FMarginRight; }
    int MarginBottom() const { return FMarginBottom; }
    // A value equal to the current one, negative, or not below Width div 2 is
    // ignored (half the width bounds the top and bottom margins too).
    void SetMarginTop(int value) { SetMargin(FMarginTop, value); }
    void SetMarginLeft(int value) { SetMargin(FMarginLeft, value); }
    void SetMarginRight(int value) { SetMargin(FMarginRight, value); }
    void SetMarginBottom(int value) { SetMargin(FMarginBottom, value); }

    TRect LayoutRect() const override;

    // Degrees the page is turned clockwise when it is shown (the PDF page's
    // Rotate entry), 0, 90, 180 or 270. The layout stays unturned: a page 400
    // wide and 300 high turned by 90 is shown 300 wide and 400 high. Another
    // multiple of 90 is stored as its equivalent in that range; anything else
    // fails with "invalid rotate" and leaves the value as it was.
    int Rotate() const { return FRotate; }
    void SetRotate(int value);

    // Sizes the canvas's PDF page like this page, turns it when Rotate says so,
    // fires OnPrintPage and prints the panels on the page.
    void Print(TPRCanvas& ACanvas);

private:
    void SetMargin(int& margin, int value);

    int FMarginTop = 32;
    int FMarginLeft = 32;
    int FMarginRight = 32;
    int FMarginBottom = 32;
    int FRotate = 0;
};

// A panel: a container on a page or in another panel.
class TPRPanel : public TWinControl {
public:
    TPRPanel();
    std::string ClassName() const override { return "TPRPanel"; }

    // Prints the items, then the panels, each with its bounds shifted to Rect's corner.
    virtual void Print(TPRCanvas& ACanvas, const TRect& Rect);
    // The page found by following parents upwards through panels, or none.
    TPRPage* Page() const;
};

// The single child panel of a grid panel, printed once per cell.
class TPRChildPanel : public TPRPanel {
public:
    std::string ClassName() const override { return "TPRChildPanel"; }
};

// A panel whose children sit where they are placed.
class TPRLayoutPanel : public TPRPanel {
public:
    std::string ClassName() const override { return "TPRLayoutPanel"; }

    TPRPrintPanelEvent BeforePrint;
    TPRPrintPanelEvent AfterPrint;

    // Accepts none, a panel or a page; a grid panel is replaced by its ChildPanel.
    void SetParent(TWinControl* parent) override;
    void Print(TPRCanvas& ACanvas, const TRect& Rect) override;
};

// A panel that prints its ChildPanel once per cell of a ColCount x RowCount grid.
class TPRGridPanel : public TPRPanel {
public:
    TPRGridPanel();
    std::string ClassName() const override { return "TPRGridPanel"; }

    TPRPrintPanelEvent BeforePrint;
    TPRPrintPanelEvent AfterPrint;
    TPRPrintChildPanelEvent BeforePrintChild;
    TPRPrintChildPanelEvent AfterPrintChild;

    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    // Fails with "invalid colcount" for a count below 1 or cells narrower than 10.
    void SetColCount(int value);
    // Fails with "invalid rowcount" for a count below 1 or cells lower than 10.
    void SetRowCount(int value);
    TPrintDirection PrintDirection() const { return FPrintDirection; }
    void SetPrintDirection(TPrintDirection value) { FPrintDirection = value; }

    // Owned by the grid panel, placed in it and aligned to its first cell.
    TPRChildPanel* ChildPanel() const { return FChildPanel; }

    // Accepts none, a panel or a page.
    void SetParent(TWinControl* parent) override;
    // The first cell.
    TRect LayoutRect() const override;
    void Print(TPRCanvas& ACanvas, const TRect& Rect) override;

private:
    TPRChildPanel* FChildPanel = nullptr;
    int FColCount = 1;
    int FRowCount = 1;
    TPrintDirection FPrintDirection = pdHorz;
};

// A drawing-only node on a panel. The base item draws nothing.
class TPRItem : public TGraphicControl {
public:
    TPRItem();
    std::string ClassName() const override { return "TPRItem"; }

    bool Printable() const { return FPrintable; }
    void SetPrintable(bool value) { FPrintable = value; }

    // Accepts none or a panel; a grid panel is replaced by its ChildPanel.
    void SetParent(TWinControl* parent) override;
    // Rect is the item's bounds on the page.
    virtual void Print(TPRCanvas& ACanvas, const TRect& Rect);
    // The page of the parent panel, or none.
    TPRPage* Page() const;

private:
    bool FPrintable = true;
};

// An item that prints a bitmap picture, stretched over its area or at one
// unit per pixel hanging from its top-left corner, clipped to the item.
class TPRImage : public TPRItem {
public:
    // Reseeds the pseudo-random generator from the clock.
    TPRImage();
    std::string ClassName() const override { return "TPRImage"; }

    // The item's own picture; filling it directly skips the kind check.
    TPicture& Picture() { return FPicture; }
    const TPicture& Picture() const { return FPicture; }
    // Copies the picture (none empties the item's picture). A graphic of
    // another kind fails with "only bitmap image is allowed.".
    virtual void SetPicture(const TPicture* value);

    // True: the image is named after the item and made once per document.
    // False: every print adds another image under a new name.
    bool SharedImage() const { return FSharedImage; }
    void SetSharedImage(bool value) { FSharedImage = value; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    // How the picture is turned or mirrored when it is drawn, as an Exif
    // orientation value (platform/Orientation.h): 1, the default, draws it as
    // stored; 6 turns it a quarter clockwise, 2 mirrors it, and so on. Stretched,
    // the turned picture fills the item; at its own size it hangs from the
    // item's top-left corner with its sides as shown. Values outside 1 to 8
    // are stored as 1.
    int Orientation() const { return FOrientation; }
    void SetOrientation(int value);

    // Puts the picture into the document once and draws it into Rect. A
    // missing, empty or foreign picture prints nothing.
    void Print(TPRCanvas& ACanvas, const TRect& Rect) override;

protected:
    // What the item prints and SetPicture accepts.
    virtual bool IsOwnKind(const TGraphic& graphic) const;
    virtual std::string ConverterName() const { return "Pdf-Bitmap"; }
    // A name "<Name><n>" under which the document holds no XObject yet.
    virtual std::string NewImageName(const TPdfDoc& doc) const;
    // Checks the kind, then copies.
    void AssignPicture(const TPicture* value, const char* kindMessage);
    // A name for candidate n, if the document does not hold it yet.
    bool IsFreeName(const TPdfDoc& doc, int n, std::string& name) const;
    // A pseudo-random integer from 0 to bound - 1.
    static int RandomBelow(int bound);

    // Unshared names carry a number from 0 to kNameNumbers - 1.
    static constexpr int kNameNumbers = 65535;

private:
    void Draw(TPdfCanvas& canvas, const std::string& name, const TRect& Rect, int pageHeight) const;
    void DrawTurned(TPdfCanvas& canvas, const std::string& name, const TRect& Rect,
                    int pageHeight) const;

    TPicture FPicture;
    bool FSharedImage = true;
    bool FStretch = true;
    int FOrientation = 1;
};

// A destination in report coordinates (origin at the page's top-left corner,
// y downwards) over a destination of the document. The destination owns it.
class TPRDestination : public TPdfOwnedObject {
public:
    // Wraps the destination and hands the wrapper to it.
    static TPRDestination* Create(TPdfDestination& data);

    TPdfDestination* Data() const { return FData; }
    TPdfDestinationType DestinationType() const { return FData->DestinationType(); }
    void SetDestinationType(TPdfDestinationType value) { FData->SetDestinationType(value); }
    void SetLeft(int value);
    void SetTop(int value);
    void SetRight(int value);
    void SetBottom(int value);
    float Zoom() const { return FData->Zoom(); }
    void SetZoom(float value) { FData->SetZoom(value); }

private:
    explicit TPRDestination(TPdfDestination& data) : FData(&data) {}

    TPdfDestination* FData;
};

// An outline item of the document. The item owns its wrapper.
class TPROutlineEntry : public TPdfOwnedObject {
public:
    // Wraps the item and hands the wrapper to it.
    static TPROutlineEntry* Create(TPdfOutlineEntry& data);

    TPdfOutlineEntry* Data() const { return FData; }
    // Adds an item as the last child of this one and returns its wrapper.
    TPROutlineEntry* AddChild(const std::string& title, TPRDestination* dest = nullptr,
                              bool opened = false);

protected:
    explicit TPROutlineEntry(TPdfOutlineEntry& data) : FData(&data) {}

private:
    TPdfOutlineEntry* FData;
};

// The outline root of the document; the root owns its wrapper.
class TPROutlineRoot : public TPROutlineEntry {
public:
    static TPROutlineRoot* Create(TPdfDoc& doc);

private:
    explicit TPROutlineRoot(TPdfOutlineRoot& data) : TPROutlineEntry(data) {}
};

// The report component: keeps the settings of one output, prints report pages
// into a document and writes it to FileName.
class TPReport : public TAbstractPReport {
public:
    TPReport();
    ~TPReport() override;
    std::string ClassName() const override { return "TPReport"; }

    // Opens a new document from the settings, discarding one still open.
    void BeginDocument();
    // Adds a PDF page and prints the report page into it.
    void PrintPage(TPRPage& page);
    // Writes the document to FileName and closes it. The file is replaced whole
    // or not at all: the document goes to a new file beside it, which takes the
    // name only once everything was written.
    void EndDocument();
    // Fired while EndDocument writes, with the number of bytes written so far.
    // A handler that throws stops the writing: the error leaves EndDocument,
    // the file of that name stays as it was and the document stays open.
    std::function<void(TPReport& Sender, std::int64_t Written)> OnWriteProgress;
    // Closes the open document without writing it.
    void AbortDocument();
    // A new destination on the page being printed; the document owns it.
    TPRDestination* CreateDestination();
    void SetOpenAction(TPRDestination* destination);

    int PageCount() const { return FPageCount; }
    TPRCanvas& Canvas() const { return *FCanvas; }
    // The open document, or none.
    TPdfDoc* Doc() const { return FDoc.get(); }
    TPROutlineRoot* OutlineRoot() const { return FOutlineRoot; }
    TPRDestination* OpenAction() const { return FOpenAction; }

    // FileName and CompressionMethod may change while a document is open; every
    // other setter fails then with EPdfInvalidOperation.
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& value) { FFileName = value; }
    const std::string& Author() const { return FAuthor; }
    void SetAuthor(const std::string& value);
    TDateTime CreationDate() const { return FCreationDate; }
    void SetCreationDate(TDateTime value);
    const std::string& Creator() const { return FCreator; }
    void SetCreator(const std::string& value);
    const std::string& Keywords() const { return FKeywords; }
    void SetKeywords(const std::string& value);
    TDateTime ModDate() const { return FModDate; }
    void SetModDate(TDateTime value);
    const std::string& Subject() const { return FSubject; }
    void SetSubject(const std::string& value);
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& value);
    TPdfPageLayout PageLayout() const { return FPageLayout; }
    void SetPageLayout(TPdfPageLayout value);
    TPdfPageMode PageMode() const { return FPageMode; }
    void SetPageMode(TPdfPageMode value);
    TPdfPageMode NonFullScreenPageMode() const { return FNonFullScreenPageMode; }
    // pmFullScreen is stored as pmUseNone.
    void SetNonFullScreenPageMode(TPdfPageMode value);
    TPdfCompressionMethod CompressionMethod() const { return FCompressionMethod; }
    void SetCompressionMethod(TPdfCompressionMethod value) { FCompressionMethod = value; }
    bool UseOutlines() const { return FUseOutlines; }
    void SetUseOutlines(bool value);
    TPdfViewerPreferences ViewerPreference() const { return FViewerPreference; }
    void SetViewerPreference(TPdfViewerPreferences value);

private:
    void CheckClosed(const char* operation) const;
    void ApplySettings(TPdfDoc& doc) const;

    std::string FFileName = "default.pdf";
    std::string FAuthor;
    TDateTime FCreationDate;
    std::string FCreator;
    std::string FKeywords;
    TDateTime FModDate = 0;
    std::string FSubject;
    std::string FTitle;
    TPdfPageLayout FPageLayout = plSinglePage;
    TPdfPageMode FPageMode = pmUseNone;
    TPdfPageMode FNonFullScreenPageMode = pmUseNone;
    TPdfCompressionMethod FCompressionMethod = cmNone;
    bool FUseOutlines = false;
    TPdfViewerPreferences FViewerPreference;

    int FPageCount = 0;
    std::unique_ptr<TPRCanvas> FCanvas;
    std::unique_ptr<TPdfDoc> FDoc;
    TPROutlineRoot* FOutlineRoot = nullptr;
    TPRDestination* FOpenAction = nullptr;
};
