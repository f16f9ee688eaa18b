// The layout rules of report nodes: which parents they accept, the guarded
// setters of margins and grid counts, and how margins and grids dock children.

#include "report/PReport.h"

#include "platform/Exception.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using testsupport::ErrorOf;

namespace {

// One row of the parent table holds a factory for the node, a factory for the candidate parent,
// and the exact text SetParent must throw; an empty Error means the move must succeed.
struct TParentCase {
    std::string Title;
    std::function<std::unique_ptr<TControl>()> MakeNode;
    std::function<std::unique_ptr<TWinControl>()> MakeParent;
    std::string Error; // empty: accepted
};

// Node and Container return factories rather than objects, so each parameterised run builds fresh
// instances. The two differ only in the pointer type they hand back, which matches the two fields
// of TParentCase.
template <class T> std::function<std::unique_ptr<TControl>()> Node() {
    return [] { return std::make_unique<T>(); };
}

template <class T> std::function<std::unique_ptr<TWinControl>()> Container() {
    return [] { return std::make_unique<T>(); };
}

// Error texts are compared exactly. Layout panels and grid panels refused by a plain TWinControl
// report the page message. Items refused by a page or a plain container report the panel message.
const TParentCase kParentCases[] = {
    {"layout panel on page", Node<TPRLayoutPanel>(), Container<TPRPage>(), ""},
    {"layout panel on panel", Node<TPRLayoutPanel>(), Container<TPRPanel>(), ""},
    {"layout panel on layout panel", Node<TPRLayoutPanel>(), Container<TPRLayoutPanel>(), ""},
    {"layout panel on plain container", Node<TPRLayoutPanel>(), Container<TWinControl>(),
     "TPRPage can not set on TWinControl"},
    {"grid panel on page", Node<TPRGridPanel>(), Container<TPRPage>(), ""},
    {"grid panel on child panel", Node<TPRGridPanel>(), Container<TPRChildPanel>(), ""},
    {"grid panel on plain container", Node<TPRGridPanel>(), Container<TWinControl>(),
     "TPRPage can not set on TWinControl"},
    {"item on panel", Node<TPRItem>(), Container<TPRPanel>(), ""},
    {"item on layout panel", Node<TPRItem>(), Container<TPRLayoutPanel>(), ""},
    {"item on page", Node<TPRItem>(), Container<TPRPage>(), "this component must set on TPRPanel"},
    {"item on plain container", Node<TPRItem>(), Container<TWinControl>(),
     "this component must set on TPRPanel"},
    {"page anywhere", Node<TPRPage>(), Container<TWinControl>(), ""},
    {"page on page", Node<TPRPage>(), Container<TPRPage>(), ""},
    {"panel anywhere", Node<TPRPanel>(), Container<TWinControl>(), ""},
    {"child panel anywhere", Node<TPRChildPanel>(), Container<TWinControl>(), ""},
};

class ParentRules : public testing::TestWithParam<TParentCase> {};

} // namespace

TEST_P(ParentRules, AcceptOrRefuseKeepingThePreviousParent) {
    const TParentCase& c = GetParam();
    auto previous = std::make_unique<TPRLayoutPanel>(); // accepted by every node
    auto parent = c.MakeParent();
    auto node = c.MakeNode();
    // Putting the node on a layout panel first gives it a known previous parent. This lets the
    // next check tell a refused move, where the parent is unchanged, from an accepted one.
    node->SetParent(previous.get());
    EXPECT_EQ(ErrorOf([&] { node->SetParent(parent.get()); }), c.Error) << c.Title;
    // The expected parent is chosen per case: the new container when Error is empty, otherwise the
    // layout panel set just before.
    EXPECT_EQ(node->Parent(), c.Error.empty() ? parent.get() : previous.get()) << c.Title;
    node->SetParent(nullptr); // none is always accepted
    EXPECT_EQ(node->Parent(), nullptr);
}

// Cases are named by index because Title contains spaces, and gtest parameter names accept only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ParentRules, testing::ValuesIn(kParentCases),
                         [](const testing::TestParamInfo<TParentCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// Layout panels and items given a grid panel as parent land on its child panel. Another grid panel
// stays a direct child of the grid.
TEST(ParentRules, GridPanelRedirectsLayoutPanelsAndItemsToItsChildPanel) {
    TPRGridPanel grid;
    TPRLayoutPanel panel;
    TPRItem item;
    TPRGridPanel nested;
    panel.SetParent(&grid);
    item.SetParent(&grid);
    nested.SetParent(&grid);
    EXPECT_EQ(panel.Parent(), grid.ChildPanel());
    EXPECT_EQ(item.Parent(), grid.ChildPanel());
    EXPECT_EQ(nested.Parent(), &grid);
}

// Page() climbs the parent chain, including through a grid's child panel. Detaching the outer
// panel from the page cuts that chain, so the item then finds no page.
TEST(Report, PageFoundThroughPanels) {
    TPRPage page;
    TPRLayoutPanel outer;
    TPRGridPanel grid;
    TPRItem item;
    outer.SetParent(&page);
    grid.SetParent(&outer);
    item.SetParent(&grid);
    EXPECT_EQ(item.Page(), &page);
    EXPECT_EQ(grid.ChildPanel()->Page(), &page);
    outer.SetParent(nullptr);
    EXPECT_EQ(item.Page(), nullptr);
}

// The default page is 596 by 842, with a layout rectangle 32 inside on every side (596 - 32 = 564,
// 842 - 32 = 810). A grid's child panel starts at the default panel size and is owned by the grid.
TEST(Report, ConstructedSizes) {
    TPRPage page;
    TPRPanel panel;
    TPRItem item;
    TPRGridPanel grid;
    EXPECT_EQ(page.BoundsRect(), (TRect{0, 0, 596, 842}));
    EXPECT_EQ(page.LayoutRect(), (TRect{32, 32, 564, 810}));
    EXPECT_EQ(panel.BoundsRect(), (TRect{0, 0, 185, 100}));
    EXPECT_EQ(item.BoundsRect(), (TRect{0, 0, 100, 30}));
    EXPECT_TRUE(item.Printable());
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.PrintDirection(), pdHorz);
    EXPECT_EQ(grid.ChildPanel()->BoundsRect(), (TRect{0, 0, 185, 100}));
    EXPECT_EQ(grid.ChildPanel()->Owner(), &grid);
}

// Each of the four margin setters is tried against every value on a fresh page. Values of 298 or
// more, or below zero, are dropped and the default 32 remains. The values 297 and 0 are stored.
TEST(Margins, IgnoredAtOrAboveHalfTheWidthOrBelowZero) {
    const struct {
        int Value;
        int Expected;
    } cases[] = {{298, 32}, {400, 32}, {297, 297}, {-1, 32}, {0, 0}, {32, 32}};
    using TSetter = void (TPRPage::*)(int);
    using TGetter = int (TPRPage::*)() const;
    // Pairs of member-function pointers let one loop drive each setter together with its matching
    // getter.
    const std::pair<TSetter, TGetter> margins[] = {
        {&TPRPage::SetMarginTop, &TPRPage::MarginTop},
        {&TPRPage::SetMarginLeft, &TPRPage::MarginLeft},
        {&TPRPage::SetMarginRight, &TPRPage::MarginRight},
        {&TPRPage::SetMarginBottom, &TPRPage::MarginBottom},
    };
    for (const auto& [set, get] : margins) {
        for (const auto& c : cases) {
            TPRPage page; // 596 wide: the bound is 298, whatever the height
            page.SetHeight(100);
            (page.*set)(c.Value);
            EXPECT_EQ((page.*get)(), c.Expected) << c.Value;
        }
    }
}

// Margins affect only aligned children. The alTop panel spans the margin width at its own height
// of 50 (top 32 to 82). The alClient panel takes the rest down to 842 - 32 = 810. The unaligned
// panel keeps its default rectangle.
TEST(Margins, MoveOnlyAlignedChildren) {
    TPRPage page;
    TPRLayoutPanel loose, top, client;
    loose.SetParent(&page);
    top.SetAlign(alTop);
    top.SetHeight(50);
    top.SetParent(&page);
    client.SetAlign(alClient);
    client.SetParent(&page);
    EXPECT_EQ(loose.BoundsRect(), (TRect{0, 0, 185, 100}));
    EXPECT_EQ(top.BoundsRect(), (TRect{32, 32, 564, 82}));
    EXPECT_EQ(client.BoundsRect(), (TRect{32, 82, 564, 810}));

    // Changing the margins re-docks the aligned panels at once. The right edge becomes 596 - 100 =
    // 496, the top panel runs from 10 to 60, and the client panel from 60 to 842 - 42 = 800.
    page.SetMarginTop(10);
    page.SetMarginLeft(0);
    page.SetMarginRight(100);
    page.SetMarginBottom(42);
    EXPECT_EQ(loose.BoundsRect(), (TRect{0, 0, 185, 100}));
    EXPECT_EQ(top.BoundsRect(), (TRect{0, 10, 496, 60}));
    EXPECT_EQ(client.BoundsRect(), (TRect{0, 60, 496, 800}));
}

// A count is refused with its message when it is below 1 or leaves cells narrower than 10. A
// refused count leaves the default 1 in place. On a 100 by 50 grid this makes 10 columns and 5
// rows the largest accepted values.
TEST(GridCounts, BoundsAndTheirMessages) {
    const struct {
        bool Columns;
        int Value;
        std::string Error;
    } cases[] = {
        {true, 0, "invalid colcount"},
        {true, -1, "invalid colcount"},
        {true, 11, "invalid colcount"}, // 100 div 11 = 9: cells narrower than 10
        {true, 10, ""},
        {false, 0, "invalid rowcount"},
        {false, 6, "invalid rowcount"}, // 50 div 6 = 8
        {false, 5, ""},
    };
    for (const auto& c : cases) {
        TPRGridPanel grid;
        grid.SetBounds(0, 0, 100, 50);
        const std::string error = ErrorOf([&] {
            if (c.Columns)
                grid.SetColCount(c.Value);
            else
                grid.SetRowCount(c.Value);
        });
        EXPECT_EQ(error, c.Error) << c.Value;
        const int expected = c.Error.empty() ? c.Value : 1;
        EXPECT_EQ(c.Columns ? grid.ColCount() : grid.RowCount(), expected) << c.Value;
    }
}

// With 3 columns and 2 rows on a 100 by 60 grid, the child panel covers the first cell: 100 div 3
// = 33 wide and 60 div 2 = 30 high.
TEST(GridCounts, CurrentValueIsAcceptedEvenWhenNowInvalidAndChildPanelFollowsTheFirstCell) {
    TPRGridPanel grid;
    grid.SetBounds(0, 0, 100, 60);
    grid.SetColCount(3);
    grid.SetRowCount(2);
    EXPECT_EQ(grid.ChildPanel()->BoundsRect(), (TRect{0, 0, 33, 30}));
    grid.SetWidth(20); // now 20 div 3 < 10
    // The child panel follows the width change immediately: 20 div 3 = 6.
    EXPECT_EQ(grid.ChildPanel()->BoundsRect(), (TRect{0, 0, 6, 30}));
    // Setting the count already held is accepted even though its cells are now too narrow. A
    // different count is checked against the new width, and 20 div 4 = 5 is refused.
    EXPECT_NO_THROW(grid.SetColCount(3));
    EXPECT_EQ(ErrorOf([&] { grid.SetColCount(4); }), "invalid colcount");
    grid.SetWidth(100);
    grid.SetColCount(1);
    // Back at width 100 with one column, the first cell and so the child panel span the full
    // width.
    EXPECT_EQ(grid.ChildPanel()->BoundsRect(), (TRect{0, 0, 100, 30}));
}
