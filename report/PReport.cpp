#include "report/PReport.h"

#include "platform/Exception.h"

#include <cstdint>

namespace {

bool IsPanelOrPage(const TWinControl* parent)
{
    return dynamic_cast<const TPRPanel*>(parent) || dynamic_cast<const TPRPage*>(parent);
}

// Whatever is put on a grid panel by the layout goes into its child panel,
// which is what the grid prints in every cell.
TWinControl* CellContainer(TWinControl* parent)
{
    if (auto* grid = dynamic_cast<TPRGridPanel*>(parent)) return grid->ChildPanel();
    return parent;
}

void CheckPanelParent(const TWinControl* parent)
{
    if (parent && !IsPanelOrPage(parent)) {
        throw Exception("TPRPage can not set on " + parent->ClassName());
    }
}

void PrintChild(TControl& child, TPRCanvas& ACanvas, const TRect& Rect)
{
    const TRect rect = child.BoundsRect().Offset(Rect.Left, Rect.Top);
    if (auto* panel = dynamic_cast<TPRPanel*>(&child)) {
        panel->Print(ACanvas, rect);
    } else if (auto* item = dynamic_cast<TPRItem*>(&child); item && item->Printable()) {
        item->Print(ACanvas, rect);
    }
}

// The offset of cell `index` of `count` cells across `extent` units.
int CellOffset(int index, int extent, int count)
{
    return static_cast<int>(static_cast<std::int64_t>(index) * extent / count);
}

} // namespace

// ---------------------------------------------------------------- TPRPage

TPRPage::TPRPage()
{
    SetBounds(0, 0, 596, 842);
}

void TPRPage::SetMargin(int& margin, int value)
{
    if (value == margin || value < 0 || value >= Width() / 2) return;
    margin = value;
    Realign();
}

TRect TPRPage::LayoutRect() const
{
    return {FMarginLeft, FMarginTop, Width() - FMarginRight, Height() - FMarginBottom};
}

// ---------------------------------------------------------------- TPRPanel

TPRPanel::TPRPanel()
{
    SetBounds(0, 0, 185, 100);
}

void TPRPanel::Print(TPRCanvas& ACanvas, const TRect& Rect)
{
    for (TControl* child : ItemChildren()) PrintChild(*child, ACanvas, Rect);
    for (TControl* child : ContainerChildren()) PrintChild(*child, ACanvas, Rect);
}

TPRPage* TPRPanel::Page() const
{
    TWinControl* node = Parent();
    while (dynamic_cast<TPRPanel*>(node)) node = node->Parent();
    return dynamic_cast<TPRPage*>(node);
}

// ---------------------------------------------------------- TPRLayoutPanel

void TPRLayoutPanel::SetParent(TWinControl* parent)
{
    parent = CellContainer(parent);
    CheckPanelParent(parent);
    TPRPanel::SetParent(parent);
}

void TPRLayoutPanel::Print(TPRCanvas& ACanvas, const TRect& Rect)
{
    if (BeforePrint) BeforePrint(*this, ACanvas, Rect);
    TPRPanel::Print(ACanvas, Rect);
    if (AfterPrint) AfterPrint(*this, ACanvas, Rect);
}

// ------------------------------------------------------------ TPRGridPanel

TPRGridPanel::TPRGridPanel()
{
    FChildPanel = CreateComponent<TPRChildPanel>();
    FChildPanel->SetParent(this);
    FChildPanel->SetAlign(alClient);
}

void TPRGridPanel::SetColCount(int value)
{
    if (value == FColCount) return;
    if (value < 1 || Width() / value < 10) throw Exception("invalid colcount");
    FColCount = value;
    Realign();
    Invalidate();
}

void TPRGridPanel::SetRowCount(int value)
{
    if (value == FRowCount) return;
    if (value < 1 || Height() / value < 10) throw Exception("invalid rowcount");
    FRowCount = value;
    Realign();
    Invalidate();
}

void TPRGridPanel::SetParent(TWinControl* parent)
{
    CheckPanelParent(parent);
    TPRPanel::SetParent(parent);
}

TRect TPRGridPanel::LayoutRect() const
{
    TRect cell{0, 0, Width(), Height()};
    if (FColCount > 1) cell.Right = cell.Left + cell.Width() / FColCount;
    if (FRowCount > 1) cell.Bottom = cell.Top + cell.Height() / FRowCount;
    return cell;
}

void TPRGridPanel::Print(TPRCanvas& ACanvas, const TRect& Rect)
{
    if (BeforePrint) BeforePrint(*this, ACanvas, Rect);
    const bool byColumn = FPrintDirection == pdVert;
    const int outer = byColumn ? FColCount : FRowCount;
    const int inner = byColumn ? FRowCount : FColCount;
    for (int o = 0; o < outer; ++o) {
        for (int i = 0; i < inner; ++i) {
            const int col = byColumn ? o : i;
            const int row = byColumn ? i : o;
            const TRect cell =
                TRect{Rect.Left, Rect.Top, Rect.Left + FChildPanel->Width(),
                      Rect.Top + FChildPanel->Height()}
                    .Offset(CellOffset(col, Width(), FColCount), CellOffset(row, Height(), FRowCount));
            if (BeforePrintChild) BeforePrintChild(*this, ACanvas, col, row, cell);
            FChildPanel->Print(ACanvas, cell);
            if (AfterPrintChild) AfterPrintChild(*this, ACanvas, col, row, cell);
        }
    }
    if (AfterPrint) AfterPrint(*this, ACanvas, Rect);
}

// ----------------------------------------------------------------- TPRItem

TPRItem::TPRItem()
{
    SetBounds(0, 0, 100, 30);
}

void TPRItem::SetParent(TWinControl* parent)
{
    parent = CellContainer(parent);
    if (parent && !dynamic_cast<TPRPanel*>(parent)) {
        throw Exception("this component must set on TPRPanel");
    }
    TGraphicControl::SetParent(parent);
}

void TPRItem::Print(TPRCanvas&, const TRect&) {}

TPRPage* TPRItem::Page() const
{
    const auto* panel = dynamic_cast<const TPRPanel*>(Parent());
    return panel ? panel->Page() : nullptr;
}
