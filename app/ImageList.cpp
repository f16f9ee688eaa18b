/*
 * Path helpers, natural name ordering, the list's status line and the list model the window
 * drives. Each list operation edits PathList, ItemIndex and CurrentIndex together and returns a
 * TListUpdate that tells the window what to redraw. Back, Forward, Up, Down and Delete first copy
 * the list box selection ItemIndex into CurrentIndex, so the window must store its list box's
 * selection in ItemIndex before calling them. AddFiles, Move, SortByName and Clear set the indexes
 * themselves.
 */
#include "app/ImageList.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <numeric>
#include <string_view>
#include <utility>

namespace fs = std::filesystem;

// Only '/' counts as a separator: "a/b.jpg" gives "b.jpg", a path without a slash is returned
// whole, and "a/" gives an empty name.
std::string FileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The dot is looked for only in the file name, so "v1.2/photo" has no extension, while
// "a/b.tar.gz" gives ".gz".
std::string ExtractFileExt(const std::string& path) {
    const std::string name = FileNameOf(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
    // Index where the file name starts. A dot before it belongs to a folder name, so "a.d/file"
    // with ".pdf" becomes "a.d/file.pdf", while "x/p.jpg" becomes "x/p.pdf".
    const std::size_t nameStart = path.size() - FileNameOf(path).size();
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) return path + extension;
    return path.substr(0, dot) + extension;
}

namespace {

// An absolute path without empty, "." or ".." parts and without a slash at its
// end is its own long form, as nearly every path given is; it needs neither
// the current folder nor taking apart.
bool IsPlainAbsolute(std::string_view path) {
    if (path.empty() || path.front() != '/') return false;
    if (path.size() > 1 && path.back() == '/') return false;
    std::size_t start = 1;
    // Splits on '/'. A doubled slash, as in "/a//b", yields an empty part and so fails the test.
    // "/" alone never enters the loop and passes.
    while (start < path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

} // namespace

std::string GetLongPath(const std::string& path) {
    // An empty path and a path that fs::absolute cannot resolve are returned unchanged.
    if (path.empty() || IsPlainAbsolute(path)) return path;
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) return path;
    // lexically_normal resolves "." and ".." by text alone, with no look at the disk, and can
    // leave a trailing '/'. The loop below strips it but keeps a lone "/".
    std::string result = absolute.lexically_normal().string();
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

bool IsListableImage(const std::string& path) {
    std::string extension = ExtractFileExt(path);
    // Only ASCII letters are lowered, so ".JPG" and ".JpEg" match. The extension is checked before
    // the disk is touched. Through the error_code form, a missing file counts as not listable and
    // does not throw.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    });
    if (extension != ".jpg" && extension != ".jpeg") return false;
    std::error_code error;
    return fs::is_regular_file(path, error);
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The run of digits at the front of `text`, taken off it.
std::string_view TakeDigits(std::string_view& text) {
    std::size_t end = 0;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    const std::string_view digits = text.substr(0, end);
    text.remove_prefix(end);
    return digits;
}

// Compares two runs of digits by value, however long they are.
int CompareNumbers(std::string_view a, std::string_view b) {
    // Leading zeros are dropped, so "007" ties with "7" and an all-zero run becomes empty ("0"
    // ties with "000"). A longer significant run is the larger number. Runs of equal length
    // compare digit by digit, which matches their value. Example: "10" against "9" gives 1 by
    // length.
    const auto significant = [](std::string_view digits) {
        const auto first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : digits.substr(first);
    };
    a = significant(a);
    b = significant(b);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

std::string OneDecimal(double value) {
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

} // namespace

int NaturalCompare(std::string_view a, std::string_view b) {
    while (!a.empty() && !b.empty()) {
        if (IsDigit(a.front()) && IsDigit(b.front())) {
            // A digit run is taken only when both names start with one. A digit facing a letter is
            // compared as a character. With "page2" and "page10", "page" matches, then runs "2"
            // and "10" give -1.
            if (const int order = CompareNumbers(TakeDigits(a), TakeDigits(b))) return order;
            continue;
        }
        // Bytes compare unsigned, so UTF-8 letters sort after all ASCII.
        const auto x = static_cast<unsigned char>(LowerAscii(a.front()));
        const auto y = static_cast<unsigned char>(LowerAscii(b.front()));
        if (x != y) return x < y ? -1 : 1;
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    // When one name is a prefix of the other, the shorter comes first.
    return a.empty() ? (b.empty() ? 0 : -1) : 1;
}

std::string ListSummary(int count, std::uintmax_t totalBytes) {
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    // The size stays in bytes below 1024, e.g. "1023 B". Each pass divides by 1024 once more:
    // 4404019 bytes gives 4300.8 KB, then "4.2 MB". It stops at TB, so 2048 TB reads "2048.0 TB".
    std::string size = std::to_string(totalBytes) + " B";
    double value = static_cast<double>(totalBytes);
    for (const char* unit : kUnits) {
        if (value < 1024) break;
        value /= 1024;
        size = OneDecimal(value) + " " + unit;
    }
    return std::to_string(count) + " 枚 · " + size;
}

TListUpdate TImageList::AddFiles(const std::vector<std::string>& names) {
    for (const auto& name : names)
        if (IsListableImage(name)) PathList.push_back(name);
    // The preview is asked for entry 0 even when entries were already listed. ItemIndex is left as
    // it was and Select stays false.
    CurrentIndex = 0;
    return {.Refresh = true, .Select = false, .Preview = true};
}

TListUpdate TImageList::Back() {
    CurrentIndex = ItemIndex;
    // With no selection (-1) or the first entry selected, nothing changes except CurrentIndex.
    // ItemIndex 3 becomes 2.
    if (CurrentIndex < 1) return {};
    ItemIndex = --CurrentIndex;
    return {.Refresh = false, .Select = true, .Preview = true};
}

TListUpdate TImageList::Forward() {
    CurrentIndex = ItemIndex;
    // On an empty list Count() - 1 is -1, so every index stops here. With no selection on a list
    // of 3, -1 passes and entry 0 gets selected.
    if (CurrentIndex >= Count() - 1) return {};
    ItemIndex = ++CurrentIndex;
    return {.Refresh = false, .Select = true, .Preview = true};
}

TListUpdate TImageList::Up() {
    CurrentIndex = ItemIndex;
    if (CurrentIndex < 1) return {};
    // The selection moves with its entry, so the previewed picture stays the same and Preview is
    // false.
    std::swap(PathList[CurrentIndex], PathList[CurrentIndex - 1]);
    ItemIndex = --CurrentIndex;
    return {.Refresh = true, .Select = true, .Preview = false};
}

TListUpdate TImageList::Down() {
    CurrentIndex = ItemIndex;
    // The explicit -1 check keeps the swap from indexing before the first entry.
    if (CurrentIndex < 0 || CurrentIndex >= Count() - 1) return {};
    std::swap(PathList[CurrentIndex], PathList[CurrentIndex + 1]);
    ItemIndex = ++CurrentIndex;
    return {.Refresh = true, .Select = true, .Preview = false};
}

TListUpdate TImageList::Delete() {
    CurrentIndex = ItemIndex;
    if (CurrentIndex < 0 || CurrentIndex >= Count()) return {};
    PathList.erase(PathList.begin() + CurrentIndex);
    // Deleting the last entry selects the new last one: with 3 entries, deleting index 2 selects
    // 1. Deleting the only entry leaves -1, so nothing is selected.
    if (CurrentIndex > Count() - 1) CurrentIndex = Count() - 1;
    ItemIndex = CurrentIndex;
    return {.Refresh = true, .Select = true, .Preview = false};
}

TListUpdate TImageList::Clear() {
    PathList.clear();
    CurrentIndex = -1;
    ItemIndex = -1;
    return {.Refresh = true, .Select = true, .Preview = false};
}

TListUpdate TImageList::Move(int from, int to) {
    if (from < 0 || from >= Count() || to < 0 || to >= Count()) return {};
    const auto first = PathList.begin();
    // With [a,b,c,d], from 1 to 3 gives [a,c,d,b], and from 3 to 1 gives [a,d,b,c]. When from
    // equals to, the second rotate has an empty first range and changes nothing.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    ItemIndex = CurrentIndex = to;
    return {.Refresh = true, .Select = true, .Preview = false};
}

TListUpdate TImageList::SortByName() {
    // Indices are sorted instead of the paths, so the selected entry's old position can be found
    // in the new order. Each file name is extracted once, not at every comparison.
    std::vector<int> order(PathList.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::string> names;
    names.reserve(PathList.size());
    for (const auto& path : PathList)
        names.push_back(FileNameOf(path));
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return NaturalCompare(names[a], names[b]) < 0; });
    std::vector<std::string> sorted;
    sorted.reserve(PathList.size());
    // Stays -1 when ItemIndex is -1 or names no entry, and the sorted list then has no selection.
    int selected = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(PathList[order[i]]));
        if (order[i] == ItemIndex) selected = static_cast<int>(i);
    }
    PathList = std::move(sorted);
    ItemIndex = CurrentIndex = selected;
    return {.Refresh = true, .Select = true, .Preview = false};
}

std::uintmax_t TImageList::TotalSize() const {
    std::uintmax_t total = 0;
    for (const auto& path : PathList) {
        std::error_code error;
        // The error_code form skips files it cannot size instead of throwing.
        const std::uintmax_t size = fs::file_size(path, error);
        if (!error) total += size;
    }
    return total;
}
