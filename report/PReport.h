#pragma once
// The report layer: pages laid out as trees of panels and items, printed into
// a PDF document one page after the other by the report component.
//
// Layout coordinates have their origin at the page's top-left corner with y
// growing downwards; one unit is one PDF unit (1/72 inch). Items turn them into
// PDF coordinates (origin at the bottom-left corner) when they draw.

#include "platform/Controls.h"

#include <functional>
#include <string>

class TPdfCanvas;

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
using TPRPrintChildPanelEvent = std::function<void(TComponent& Sender, TPRCanvas& ACanvas,
                                                   int ACol, int ARow, const TRect& Rect)>;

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

private:
    void SetMargin(int& margin, int value);

    int FMarginTop = 32;
    int FMarginLeft = 32;
    int FMarginRight = 32;
    int FMarginBottom = 32;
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
