// The settings file's text, whatever it holds: reading never fails, and
// writing the values changes nothing but their lines.

#include "app/Rw_ini.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

// The lines of a text as the settings reader splits them: at LF, a CR before
// it dropped.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Length of the longest common subsequence of two lists of lines.
std::size_t CommonLines(const std::vector<std::string_view>& a,
                        const std::vector<std::string_view>& b) {
    std::vector<std::size_t> row(b.size() + 1, 0), previous(b.size() + 1, 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::swap(row, previous);
        for (std::size_t j = 1; j <= b.size(); ++j)
            row[j] = a[i - 1] == b[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], row[j - 1]);
    }
    return row[b.size()];
}

bool Same(const TSettingsValues& a, const TSettingsValues& b) {
    return a.Top == b.Top && a.Left == b.Left && a.DoLaunch == b.DoLaunch &&
           a.AutoRotate == b.AutoRotate;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TSettingsValues read = ReadSettingsText(text);

    // Values other than the ones read, so that every key's line is rewritten.
    const TSettingsValues written{read.Top ^ 0x5A5A, read.Left == 0 ? -7 : -read.Left / 2,
                                  read.DoLaunch == 1 ? 0 : 1, read.AutoRotate == 0 ? 1 : 0};
    const std::string saved = WriteSettingsText(text, written);
    Require(Same(ReadSettingsText(saved), written), "the values written are the values read back");
    Require(WriteSettingsText(saved, written) == saved,
            "writing the same values again changes nothing");

    // Every other line stays, in its order: at most the four keys' lines are
    // replaced, and at most two sections with their keys and a blank line added.
    const auto before = Lines(text), after = Lines(saved);
    if (before.size() <= 400 && after.size() <= 410) {
        Require(CommonLines(before, after) + 4 >= before.size(), "other lines are kept");
        Require(after.size() <= before.size() + 8, "no more than the keys is added");
    }
    return 0;
}
