#pragma once
// The image list of the main window without its widgets: the ordered paths,
// the selection, the list buttons, and the tests a file must pass to join.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The part of a path after its last "/".
std::string FileNameOf(const std::string& path);
// The extension of the file name (from its last "." on), empty when it has none.
std::string ExtractFileExt(const std::string& path);
// The path with its extension replaced by `extension` (appended when none).
std::string ChangeFileExt(const std::string& path, const std::string& extension);
// A command-line argument made absolute from the current folder and
// normalised ("." and ".." resolved, repeated and trailing "/" removed).
std::string GetLongPath(const std::string& path);
// True for an existing file (not a folder) whose name ends in ".jpg" or
// ".jpeg" in any letter case.
bool IsListableImage(const std::string& path);

// Orders names as people read them: letters without regard to case, runs of
// digits by their value, so "page2" comes before "page10". Negative, zero or
// positive as `a` comes first, ties, or comes last; names that differ only in
// case or leading zeros tie.
int NaturalCompare(std::string_view a, std::string_view b);

// The status line of the list: "3 枚 · 4.2 MB" (UTF-8), the size in units of
// 1024 bytes with one decimal from KB on.
std::string ListSummary(int count, std::uintmax_t totalBytes);

// What the window has to do after a change of the list.
struct TListUpdate {
    bool Refresh = false; // rebuild the list box from PathList
    bool Select = false;  // select ItemIndex in the list box (none when -1)
    bool Preview = false; // show entry CurrentIndex in the preview
    bool operator==(const TListUpdate&) const = default;
};

class TImageList {
public:
    std::vector<std::string> PathList;
    int ItemIndex = -1;    // the list box's selected index
    int CurrentIndex = -1; // the entry shown in the preview

    int Count() const { return static_cast<int>(PathList.size()); }

    // Appends the names that pass IsListableImage, in order, and asks for the
    // first entry to be shown (also when nothing was added).
    TListUpdate AddFiles(const std::vector<std::string>& names);

    // The list buttons. Each but Clear starts from the list box's selection.
    TListUpdate Back();
    TListUpdate Forward();
    TListUpdate Up();
    TListUpdate Down();
    TListUpdate Delete();
    TListUpdate Clear();

    // Entry `from` taken out and put back at index `to` (counted after taking
    // it out), as a drag within the list box leaves it; it stays selected.
    TListUpdate Move(int from, int to);
    // Sorts by file name in natural order (NaturalCompare; ties keep their
    // order). The selected entry stays selected wherever it moves.
    TListUpdate SortByName();

    // The sizes of the listed files added up; files that cannot be read count 0.
    std::uintmax_t TotalSize() const;
};
