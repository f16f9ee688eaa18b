/*
 * Checks the image list's model without a window: each test sets PathList, ItemIndex and
 * CurrentIndex on a bare TImageList, calls one method, then compares the resulting list,
 * selection, shown entry and returned TListUpdate flags. The button test drives Back, Forward, Up,
 * Down, Delete and Clear from one table through member function pointers. The later tests cover
 * adding dropped files with their filtering, the path helpers, natural name order, sorting, moving
 * entries, and the status line's byte total and text.
 */
#include "app/ImageList.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// One row of the button table: the method to call, the list's shape before the call, and the
// expected paths, ItemIndex, CurrentIndex and flags after it.
struct TButtonCase {
    const char* Name;
    // Pointer to a TImageList member that takes no arguments and returns TListUpdate, so a single
    // loop can call any of the six buttons.
    TListUpdate (TImageList::*Button)();
    int Count;    // entries "0", "1", ... before
    int Selected; // the list box's selection before
    std::vector<std::string> Paths;
    // Expected selection after the call; -1 means nothing is selected, as in every empty-list row.
    int ItemIndex;
    int CurrentIndex;
    TListUpdate Update;
};

// Names each entry by its starting index, so a moved entry shows where it came from: Up from 2 on
// three entries gives {"0", "2", "1"}.
std::vector<std::string> Entries(int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i)
        paths.push_back(std::to_string(i));
    return paths;
}

// Default-built flags, the answer a button gives when it had nothing to do.
constexpr TListUpdate kNothing{};
// Plain navigation: the selection and preview change but the list's text stays as it was.
constexpr TListUpdate kShow{.Refresh = false, .Select = true, .Preview = true};
// The list's content or order changed, so it is refreshed and reselected; no preview is asked for.
constexpr TListUpdate kMoved{.Refresh = true, .Select = true, .Preview = false};

} // namespace

TEST(ImageList, ListButtons) {
    // Delete and Clear differ on an empty list: Delete with no selection answers kNothing, while
    // Clear answers kMoved even when the list was already empty. Deleting the last of three
    // entries moves the selection back to the new last entry, index 1.
    const TButtonCase cases[] = {
        {"back from 2", &TImageList::Back, 3, 2, {"0", "1", "2"}, 1, 1, kShow},
        {"back on first", &TImageList::Back, 3, 0, {"0", "1", "2"}, 0, 0, kNothing},
        {"back on empty", &TImageList::Back, 0, -1, {}, -1, -1, kNothing},
        {"forward from 0", &TImageList::Forward, 3, 0, {"0", "1", "2"}, 1, 1, kShow},
        {"forward on last", &TImageList::Forward, 3, 2, {"0", "1", "2"}, 2, 2, kNothing},
        {"forward on empty", &TImageList::Forward, 0, -1, {}, -1, -1, kNothing},
        {"up from 2", &TImageList::Up, 3, 2, {"0", "2", "1"}, 1, 1, kMoved},
        {"up on first", &TImageList::Up, 3, 0, {"0", "1", "2"}, 0, 0, kNothing},
        {"down from 0", &TImageList::Down, 3, 0, {"1", "0", "2"}, 1, 1, kMoved},
        {"down on last", &TImageList::Down, 3, 2, {"0", "1", "2"}, 2, 2, kNothing},
        {"down with no selection", &TImageList::Down, 0, -1, {}, -1, -1, kNothing},
        {"delete middle", &TImageList::Delete, 3, 1, {"0", "2"}, 1, 1, kMoved},
        {"delete last selects new last", &TImageList::Delete, 3, 2, {"0", "1"}, 1, 1, kMoved},
        {"delete only entry", &TImageList::Delete, 1, 0, {}, -1, -1, kMoved},
        {"delete with no selection", &TImageList::Delete, 0, -1, {}, -1, -1, kNothing},
        {"clear", &TImageList::Clear, 3, 1, {}, -1, -1, kMoved},
        {"clear empty", &TImageList::Clear, 0, -1, {}, -1, -1, kMoved},
    };
    for (const auto& c : cases) {
        TImageList list;
        list.PathList = Entries(c.Count);
        list.ItemIndex = c.Selected;
        // 99 is out of range in every row, so matching the expected CurrentIndex shows that the
        // button wrote it rather than left it.
        list.CurrentIndex = 99; // every button but clear starts from the selection
        // .* calls the member through the pointer taken from the row.
        const TListUpdate update = (list.*c.Button)();
        EXPECT_EQ(list.PathList, c.Paths) << c.Name;
        EXPECT_EQ(list.ItemIndex, c.ItemIndex) << c.Name;
        EXPECT_EQ(list.CurrentIndex, c.CurrentIndex) << c.Name;
        EXPECT_EQ(update, c.Update) << c.Name;
    }
}

// Only existing regular files whose extension is .jpg or .jpeg in any letter case are kept; .jpe,
// .txt, .png, a missing file and a name with no extension are dropped. Accepted files are appended
// after the existing entries in argument order, duplicates included.
TEST(ImageList, AddsOnlyExistingJpegFilesInOrderAndShowsTheFirst) {
    TempDir dir;
    for (const char* name : {"a.JPG", "b.txt", "c.jpeg", "d.Jpeg", "x.jpe", "e.png", ".jpg"})
        WriteFile(dir.file(name), "x");
    // A folder with a JPEG name, so existing alone does not make a path acceptable.
    std::filesystem::create_directory(dir.file("folder.jpg"));
    TImageList list;
    list.PathList = {"/kept/first.jpg"};
    const TListUpdate update = list.AddFiles(
        {dir.file("a.JPG"), dir.file("b.txt"), dir.file("c.jpeg"), dir.file("folder.jpg"),
         dir.file("missing.jpg"), dir.file("x.jpe"), dir.file("e.png"), dir.file("d.Jpeg"),
         dir.file("a.JPG"), dir.file(".jpg"), dir.path().string() + "/noext"});
    EXPECT_EQ(list.PathList,
              (std::vector<std::string>{"/kept/first.jpg", dir.file("a.JPG"), dir.file("c.jpeg"),
                                        dir.file("d.Jpeg"), dir.file("a.JPG"), dir.file(".jpg")}));
    // The preview goes to entry 0, the entry that was already there, not to the first file added.
    EXPECT_EQ(list.CurrentIndex, 0);
    // The list is refreshed and previewed, but Select stays false when files are added.
    EXPECT_EQ(update, (TListUpdate{.Refresh = true, .Select = false, .Preview = true}));

    const TListUpdate none = list.AddFiles({dir.file("e.png")});
    EXPECT_EQ(list.PathList.size(), 6u);
    EXPECT_TRUE(none.Preview) << "a drop of nothing listable still shows entry 0";
}

TEST(ImagePaths, FileNamesExtensionsAndOutputNames) {
    // FileNameOf keeps the text after the last slash, so a trailing slash gives an empty name.
    EXPECT_EQ(FileNameOf("/scans/2004/a.JPEG"), "a.JPEG");
    EXPECT_EQ(FileNameOf("a.jpg"), "a.jpg");
    EXPECT_EQ(FileNameOf("/scans/"), "");
    // Only the last path component is searched for an extension, so the dot in the folder "a.b"
    // does not count; only the last dot counts, so ".tar.JPG" gives ".JPG".
    EXPECT_EQ(ExtractFileExt("/scans/a.b/c"), "");
    EXPECT_EQ(ExtractFileExt("/scans/a.tar.JPG"), ".JPG");
    // ChangeFileExt replaces the last extension of the last component, or appends the new one when
    // there is none.
    EXPECT_EQ(ChangeFileExt("/scans/a.JPEG", ".pdf"), "/scans/a.pdf");
    EXPECT_EQ(ChangeFileExt("/scans.d/a", ".pdf"), "/scans.d/a.pdf");
    EXPECT_EQ(ChangeFileExt("/scans/a.b.jpg", ".pdf"), "/scans/a.b.pdf");
}

TEST(ImagePaths, GetLongPathMakesArgumentsAbsoluteAndNormal) {
    TempDir dir;
    // The test changes the process's working folder, so the old one is kept to put back at the
    // end.
    const auto previous = std::filesystem::current_path();
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::current_path(dir.path() / "sub");
    // The base is read back from current_path() after the change, so the expected text is spelled
    // the way the system reports the folder.
    const std::string base = std::filesystem::current_path().string();
    const std::string parent = std::filesystem::path(base).parent_path().string();
    // Empty text stays empty. Relative paths are joined to the working folder, "." and ".." are
    // resolved in the text (x need not exist), doubled slashes are folded, and a trailing slash is
    // dropped except on the root.
    EXPECT_EQ(GetLongPath(""), "");
    EXPECT_EQ(GetLongPath("a.jpg"), base + "/a.jpg");
    EXPECT_EQ(GetLongPath("./x/../a.jpg"), base + "/a.jpg");
    EXPECT_EQ(GetLongPath("../a.jpg"), parent + "/a.jpg");
    EXPECT_EQ(GetLongPath("/in//b/./c.jpeg"), "/in/b/c.jpeg");
    EXPECT_EQ(GetLongPath("/in/dir/"), "/in/dir");
    EXPECT_EQ(GetLongPath("/"), "/");
    // Put back so that later tests in the same process do not run from inside this test's
    // temporary folder.
    std::filesystem::current_path(previous);
}

// Each case is checked in both argument orders. Digit runs compare by value whatever their leading
// zeros ("page02" equals "page2"), letters ignore case, and the 23-digit runs are bigger than any
// 64-bit integer, so they must be compared without overflowing.
TEST(NaturalOrder, ComparesLettersWithoutCaseAndDigitRunsByValue) {
    const struct {
        const char* A;
        const char* B;
        int Expected; // the sign of NaturalCompare(A, B)
    } cases[] = {
        {"page2.jpg", "page10.jpg", -1},
        {"page10.jpg", "page9.jpg", 1},
        {"Page2.jpg", "page10.jpg", -1},
        {"IMG_0009.JPG", "img_0010.jpg", -1},
        {"a.jpg", "B.jpg", -1},
        {"b.jpg", "A.jpg", 1},
        {"ABC.jpg", "abc.jpg", 0},
        {"page02.jpg", "page2.jpg", 0},
        {"page002.jpg", "page10.jpg", -1},
        {"x9.jpg", "x.jpg", 1}, // "x.jpg" first: "." sorts before the digits
        {"scan", "scan1", -1},
        {"", "a", -1},
        {"", "", 0},
        {"2004-12-31 10.jpg", "2004-12-31 9.jpg", 1},
        {"v1.10.jpg", "v1.9.jpg", 1},
        {"n99999999999999999999999.jpg", "n100000000000000000000000.jpg", -1},
        {"n100000000000000000000000.jpg", "n99999999999999999999999.jpg", 1},
        {"写真2.jpg", "写真10.jpg", -1},
        {"写真.jpg", "Zebra.jpg", 1}, // bytes past ASCII after the letters
    };
    // Folds any result to -1, 0 or 1: for -7, (false) - (true) gives -1.
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(NaturalCompare(c.A, c.B)), c.Expected) << c.A << " vs " << c.B;
        // Swapping the arguments must flip the sign, and equal cases must stay 0.
        EXPECT_EQ(sign(NaturalCompare(c.B, c.A)), -c.Expected) << c.B << " vs " << c.A;
    }
}

TEST(ImageList, SortByNameKeepsTheSelectedEntrySelectedAndTiesInOrder) {
    TImageList list;
    list.PathList = {"/z/page10.jpg", "/a/Page2.JPG", "/b/page02.jpg", "/c/cover.jpg",
                     "/d/page1.jpg"};
    list.ItemIndex = 1; // Page2.JPG
    const TListUpdate update = list.SortByName();
    EXPECT_EQ(list.PathList,
              (std::vector<std::string>{"/c/cover.jpg", "/d/page1.jpg", "/a/Page2.JPG",
                                        "/b/page02.jpg", "/z/page10.jpg"}));
    EXPECT_EQ(list.ItemIndex, 2);
    EXPECT_EQ(list.CurrentIndex, 2);
    EXPECT_EQ(update, kMoved);

    TImageList empty;
    // An empty list still answers kMoved, and the selection stays at -1.
    EXPECT_EQ(empty.SortByName(), kMoved);
    EXPECT_EQ(empty.ItemIndex, -1);
}

TEST(ImageList, MoveTakesAnEntryOutAndPutsItBack) {
    const struct {
        int From, To;
        std::vector<std::string> Paths;
        TListUpdate Update;
    } cases[] = {
        {0, 2, {"1", "2", "0", "3"}, kMoved},   {3, 0, {"3", "0", "1", "2"}, kMoved},
        {1, 2, {"0", "2", "1", "3"}, kMoved},   {2, 2, {"0", "1", "2", "3"}, kMoved},
        {4, 0, {"0", "1", "2", "3"}, kNothing}, {0, -1, {"0", "1", "2", "3"}, kNothing},
    };
    for (const auto& c : cases) {
        TImageList list;
        list.PathList = Entries(4);
        list.ItemIndex = 1;
        const TListUpdate update = list.Move(c.From, c.To);
        EXPECT_EQ(list.PathList, c.Paths) << c.From << "->" << c.To;
        EXPECT_EQ(update, c.Update) << c.From << "->" << c.To;
        // Only a move that happened must move the selection onto the moved entry.
        if (update.Refresh) {
            EXPECT_EQ(list.ItemIndex, c.To);
        }
    }
}

TEST(ImageList, StatusLineCountsTheFilesAndAddsUpTheirSizes) {
    TempDir dir;
    WriteFile(dir.file("a.jpg"), std::string(1000, 'x'));
    WriteFile(dir.file("b.jpg"), std::string(2000, 'x'));
    TImageList list;
    list.PathList = {dir.file("a.jpg"), dir.file("b.jpg"), dir.file("gone.jpg"), dir.file("a.jpg")};
    // Every listed entry is counted, so a.jpg counts twice (1000 + 2000 + 1000), and the missing
    // gone.jpg adds nothing.
    EXPECT_EQ(list.TotalSize(), 4000u);

    // Under 1024 bytes the size is shown in whole bytes. From 1024 up it is divided by 1024 per
    // unit and shown with one decimal: 4404019 / 1048576 = 4.19999..., shown as 4.2 MB.
    const struct {
        int Count;
        std::uintmax_t Bytes;
        const char* Expected;
    } cases[] = {
        {0, 0, "0 枚 · 0 B"},
        {1, 1023, "1 枚 · 1023 B"},
        {1, 1024, "1 枚 · 1.0 KB"},
        {3, 4404019, "3 枚 · 4.2 MB"},
        {200, 812ull << 20, "200 枚 · 812.0 MB"},
        {9, 3ull << 30, "9 枚 · 3.0 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListSummary(c.Count, c.Bytes), c.Expected) << c.Bytes;
}
