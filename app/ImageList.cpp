#include "app/ImageList.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

std::string FileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFileExt(const std::string& path) {
    const std::string name = FileNameOf(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
    const std::size_t nameStart = path.size() - FileNameOf(path).size();
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) return path + extension;
    return path.substr(0, dot) + extension;
}

std::string GetLongPath(const std::string& path) {
    if (path.empty()) return path;
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) return path;
    std::string result = absolute.lexically_normal().string();
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

bool IsListableImage(const std::string& path) {
    std::string extension = ExtractFileExt(path);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    });
    if (extension != ".jpg" && extension != ".jpeg") return false;
    std::error_code error;
    return fs::is_regular_file(path, error);
}

TListUpdate TImageList::AddFiles(const std::vector<std::string>& names) {
    for (const auto& name : names)
        if (IsListableImage(name)) PathList.push_back(name);
    CurrentIndex = 0;
    return {.Refresh = true, .Select = false, .Preview = true};
}

TListUpdate TImageList::Back() {
    CurrentIndex = ItemIndex;
    if (CurrentIndex < 1) return {};
    ItemIndex = --CurrentIndex;
    return {.Refresh = false, .Select = true, .Preview = true};
}

TListUpdate TImageList::Forward() {
    CurrentIndex = ItemIndex;
    if (CurrentIndex >= Count() - 1) return {};
    ItemIndex = ++CurrentIndex;
    return {.Refresh = false, .Select = true, .Preview = true};
}

TListUpdate TImageList::Up() {
    CurrentIndex = ItemIndex;
    if (CurrentIndex < 1) return {};
    std::swap(PathList[CurrentIndex], PathList[CurrentIndex - 1]);
    ItemIndex = --CurrentIndex;
    return {.Refresh = true, .Select = true, .Preview = false};
}

TListUpdate TImageList::Down() {
    CurrentIndex = ItemIndex;
    if (CurrentIndex < 0 || CurrentIndex >= Count() - 1) return {};
    std::swap(PathList[CurrentIndex], PathList[CurrentIndex + 1]);
    ItemIndex = ++CurrentIndex;
    return {.Refresh = true, .Select = true, .Preview = false};
}

TListUpdate TImageList::Delete() {
    CurrentIndex = ItemIndex;
    if (CurrentIndex < 0 || CurrentIndex >= Count()) return {};
    PathList.erase(PathList.begin() + CurrentIndex);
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
