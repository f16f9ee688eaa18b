/*
 * Holds one graphic, picks a reader from the file's extension, and copies through Assign, which
 * clones the held graphic.
 */
#include "platform/Picture.h"

#include "platform/Exception.h"
#include "platform/Jpeg.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

std::string LowerCaseExtension(const std::string& path) {
    // extension() keeps the dot and is lowercased here, so "photo.JPG" gives ".jpg"; a path
    // without an extension gives "" and the message shows "()".
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

TPicture::TPicture(const TPicture& other) {
    Assign(other.Graphic());
}

TPicture& TPicture::operator=(const TPicture& other) {
    if (this != &other) Assign(other.Graphic());
    return *this;
}

void TPicture::Assign(const TGraphic* graphic) {
    Held = graphic ? graphic->Clone() : nullptr;
}

void TPicture::LoadFromFile(const std::string& path) {
    const std::string extension = LowerCaseExtension(path);
    if (extension != ".jpg" && extension != ".jpeg")
        throw EInvalidGraphic("Unknown picture file extension (" + extension + ")");
    // Loads into a fresh object and replaces Held only after loading succeeds, so a failed load
    // leaves the old graphic in place.
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->LoadFromFile(path);
    Held = std::move(jpeg);
}
