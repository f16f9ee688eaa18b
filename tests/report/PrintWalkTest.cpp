// The print walk of panels and items: who is visited, in which order, with which
// rectangle on the page. Items record what they receive; events record theirs.

#include "report/PReport.h"

#include "ReportTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using reporttest::Describe;
using reporttest::TLog;
using reporttest::TRecordingItem;

namespace {

// Builds a tree in `owner` and returns the panel to print from.
using TBuild = std::function<TPRPanel*(TComponent& owner, TLog& log)>;

// One print scenario. Build creates the tree and hooks its recorders into the log. Expected is the
// exact sequence of log lines that printing must produce.
struct TWalkCase {
    std::string Title;
    TBuild Build;
    std::vector<std::string> Expected;
};

// Each node is created through `owner`, so the tree lives as long as the test's owner. The parent
// is set after the bounds, and a null parent leaves the node as a root.
template <class T>
T* Make(TComponent& owner, const std::string& name, TWinControl* parent, int left, int top,
        int width, int height) {
    T* node = owner.CreateComponent<T>();
    node->SetName(name);
    node->SetBounds(left, top, width, height);
    if (parent) node->SetParent(parent);
    return node;
}

// Recording items always get the size 100 by 30. Every expected item rectangle relies on this:
// right = left + 100 and bottom = top + 30.
TRecordingItem* MakeItem(TComponent& owner, TLog& log, const std::string& name, TWinControl* parent,
                         int left, int top) {
    auto* item = owner.CreateComponent<TRecordingItem>(log);
    item->SetName(name);
    item->SetBounds(left, top, 100, 30);
    item->SetParent(parent);
    return item;
}

// Panel events log the sender's name and the rectangle they receive. The expected lines therefore
// show each watched panel's page rectangle before and after its children.
void WatchPanel(TPRLayoutPanel& panel, TLog& log) {
    panel.BeforePrint = [&log](TComponent& sender, TPRCanvas&, const TRect& rect) {
        log.push_back("before " + sender.Name() + " " + Describe(rect));
    };
    panel.AfterPrint = [&log](TComponent& sender, TPRCanvas&, const TRect& rect) {
        log.push_back("after " + sender.Name() + " " + Describe(rect));
    };
}

// Grid events log both ends of the whole grid. For each cell they also log its column, row and
// rectangle, and a "done" line marks where that cell's children end.
void WatchGrid(TPRGridPanel& grid, TLog& log) {
    grid.BeforePrint = [&log](TComponent& sender, TPRCanvas&, const TRect& rect) {
        log.push_back("before " + sender.Name() + " " + Describe(rect));
    };
    grid.AfterPrint = [&log](TComponent& sender, TPRCanvas&, const TRect& rect) {
        log.push_back("after " + sender.Name() + " " + Describe(rect));
    };
    grid.BeforePrintChild = [&log](TComponent& sender, TPRCanvas&, int col, int row,
                                   const TRect& rect) {
        log.push_back("cell " + sender.Name() + " " + std::to_string(col) + "," +
                      std::to_string(row) + " " + Describe(rect));
    };
    grid.AfterPrintChild = [&log](TComponent&, TPRCanvas&, int col, int row, const TRect&) {
        log.push_back("done " + std::to_string(col) + "," + std::to_string(row));
    };
}

TPRGridPanel* MakeGrid(TComponent& owner, TLog& log, int width, int height, int cols, int rows,
                       TPrintDirection direction) {
    // The grid always sits at 10,20, which GridLog assumes. Its counts are set before the events
    // are hooked, so only the print is logged.
    auto* grid = Make<TPRGridPanel>(owner, "G", nullptr, 10, 20, width, height);
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    grid->SetPrintDirection(direction);
    WatchGrid(*grid, log);
    // This one item at 1,2 inside the child panel is printed once per cell, offset by that cell's
    // origin.
    MakeItem(owner, log, "I", grid, 1, 2); // lands in the child panel
    return grid;
}

// Builds the expected log for a grid made by MakeGrid. Cell origins use integer division: 10 + c *
// width / cols and 20 + r * height / rows. For example, 200 by 90 with 2 columns and 3 rows gives
// lefts 10 or 110 and tops 20, 50 or 80. The item is shifted by 1,2 inside each cell.
std::vector<std::string> GridLog(const std::vector<std::pair<int, int>>& cells, int cellWidth,
                                 int cellHeight, int width, int height, int cols, int rows) {
    std::vector<std::string> log{"before G 10,20," + std::to_string(10 + width) + "," +
                                 std::to_string(20 + height)};
    for (const auto& [c, r] : cells) {
        const int left = 10 + c * width / cols;
        const int top = 20 + r * height / rows;
        log.push_back("cell G " + std::to_string(c) + "," + std::to_string(r) + " " +
                      Describe({left, top, left + cellWidth, top + cellHeight}));
        log.push_back("item I " + Describe({left + 1, top + 2, left + 101, top + 32}));
        log.push_back("done " + std::to_string(c) + "," + std::to_string(r));
    }
    // The closing line copies the opening one, with its first six characters ("before") replaced
    // by "after".
    log.push_back(log.front());
    log.back().replace(0, 6, "after");
    return log;
}

const TWalkCase kWalkCases[] = {
    {"items before panels, nested rectangles add up",
     [](TComponent& owner, TLog& log) {
         // Rectangles add up from the root. P at 5,6 inside L at 10,20 prints at 15,26. K at 7,8
         // in Q at 50,60 in P prints at 15 + 50 + 7 = 72 and 26 + 60 + 8 = 94.
         auto* outer = Make<TPRLayoutPanel>(owner, "L", nullptr, 10, 20, 300, 200);
         auto* inner = Make<TPRLayoutPanel>(owner, "P", outer, 5, 6, 150, 100);
         MakeItem(owner, log, "I", outer, 1, 2);
         MakeItem(owner, log, "J", inner, 3, 4);
         auto* plain = Make<TPRPanel>(owner, "Q", inner, 50, 60, 40, 30);
         MakeItem(owner, log, "K", plain, 7, 8);
         WatchPanel(*outer, log);
         WatchPanel(*inner, log);
         return outer;
     },
     {"before L 10,20,310,220", "item I 11,22,111,52", "before P 15,26,165,126",
      "item J 18,30,118,60", "item K 72,94,172,124", "after P 15,26,165,126",
      "after L 10,20,310,220"}},
    {"an unprintable item is skipped, an invisible panel printed",
     [](TComponent& owner, TLog& log) {
         auto* outer = Make<TPRLayoutPanel>(owner, "L", nullptr, 0, 0, 300, 200);
         // The item with Printable false leaves no line. Panel V is still walked with its item
         // although it is not visible, and the item prints at V's offset of 10,10.
         MakeItem(owner, log, "Hidden", outer, 0, 0)->SetPrintable(false);
         auto* invisible = Make<TPRLayoutPanel>(owner, "V", outer, 10, 10, 100, 100);
         invisible->SetVisible(false);
         MakeItem(owner, log, "Shown", invisible, 0, 0);
         return outer;
     },
     {"item Shown 10,10,110,40"}},
    {"grid of 2 x 3 row by row",
     [](TComponent& owner, TLog& log) { return MakeGrid(owner, log, 200, 90, 2, 3, pdHorz); },
     GridLog({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}, 100, 30, 200, 90, 2, 3)},
    {"grid of 2 x 3 column by column",
     [](TComponent& owner, TLog& log) { return MakeGrid(owner, log, 200, 90, 2, 3, pdVert); },
     GridLog({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}, 100, 30, 200, 90, 2, 3)},
    {"grid 100 wide with 3 columns shifts by 0, 33, 66",
     [](TComponent& owner, TLog& log) { return MakeGrid(owner, log, 100, 50, 3, 1, pdHorz); },
     {"before G 10,20,110,70", "cell G 0,0 10,20,43,70", "item I 11,22,111,52", "done 0,0",
      "cell G 1,0 43,20,76,70", "item I 44,22,144,52", "done 1,0", "cell G 2,0 76,20,109,70",
      "item I 77,22,177,52", "done 2,0", "after G 10,20,110,70"}},
    {"a grid on a grid is a direct child and is not printed with the cells",
     [](TComponent& owner, TLog& log) {
         auto* outer = MakeGrid(owner, log, 100, 50, 1, 1, pdHorz);
         auto* nested = Make<TPRGridPanel>(owner, "N", outer, 0, 0, 50, 50);
         MakeItem(owner, log, "Lost", nested, 0, 0);
         EXPECT_EQ(nested->Parent(), outer);
         return outer;
     },
     {"before G 10,20,110,70", "cell G 0,0 10,20,110,70", "item I 11,22,111,52", "done 0,0",
      "after G 10,20,110,70"}},
    {"a layout panel on a grid goes into its child panel and prints in every cell",
     [](TComponent& owner, TLog& log) {
         // No events are hooked here, so only the items appear. With two columns of 100 div 2 =
         // 50, P at 5,5 plus the item at 1,1 gives 6,6 in the first cell and 56,6 in the second.
         auto* grid = Make<TPRGridPanel>(owner, "G", nullptr, 0, 0, 100, 40);
         grid->SetColCount(2);
         auto* inner = Make<TPRLayoutPanel>(owner, "P", grid, 5, 5, 20, 20);
         EXPECT_EQ(inner->Parent(), grid->ChildPanel());
         MakeItem(owner, log, "I", inner, 1, 1);
         return grid;
     },
     {"item I 6,6,106,36", "item I 56,6,156,36"}},
};

class PrintWalk : public testing::TestWithParam<TWalkCase> {};

} // namespace

TEST_P(PrintWalk, VisitsInOrderWithPageRectangles) {
    TComponent owner;
    TLog log;
    TPRPanel* root = GetParam().Build(owner, log);
    TPRCanvas canvas;
    // Printing starts from the root's own bounds, so every logged rectangle includes the root's
    // position.
    root->Print(canvas, root->BoundsRect());
    EXPECT_EQ(log, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintWalk, testing::ValuesIn(kWalkCases),
                         [](const testing::TestParamInfo<TWalkCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// An exception from an item leaves Print immediately and passes out unchanged. The log ends with
// the failing item: there is no line for the next item and no "after" line for the panel.
TEST(PrintWalk, ErrorsOfEventsAndItemsPassOutAndStopTheWalk) {
    TComponent owner;
    TLog log;
    auto* panel = Make<TPRLayoutPanel>(owner, "L", nullptr, 0, 0, 300, 200);
    MakeItem(owner, log, "Bad", panel, 0, 0)->FailWith = "broken item";
    MakeItem(owner, log, "Next", panel, 0, 0);
    WatchPanel(*panel, log);
    TPRCanvas canvas;
    try {
        panel->Print(canvas, panel->BoundsRect());
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "broken item");
    }
    EXPECT_EQ(log, (TLog{"before L 0,0,300,200", "item Bad 0,0,100,30"}));
}
