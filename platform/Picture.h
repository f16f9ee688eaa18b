#pragma once
// The picture object: holds at most one graphic, a JPEG picture or a bitmap.

#include "platform/Graphic.h"

#include <memory>
#include <string>

class TPicture {
public:
    TPicture() = default;
    // A copy holds a copy of the graphic (a JPEG copy shares the stored bytes).
    TPicture(const TPicture& other);
    TPicture& operator=(const TPicture& other);
    TPicture(TPicture&&) noexcept = default;
    TPicture& operator=(TPicture&&) noexcept = default;
    ~TPicture() = default;

    // Loads a file with the reader its extension names, in any letter case:
    // ".jpg" and ".jpeg" for JPEG pictures. Another extension throws
    // EInvalidGraphic; the reader's errors pass on. On failure the picture keeps
    // what it held.
    void LoadFromFile(const std::string& path);

    const TGraphic* Graphic() const { return Held.get(); }
    TGraphic* Graphic() { return Held.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic) { Held = std::move(graphic); }
    // Holds a copy of the graphic, or nothing for none.
    void Assign(const TGraphic* graphic);
    void Clear() { Held.reset(); }

    // Size in pixels of the graphic; 0 × 0 when there is none.
    int Width() const { return Held ? Held->Width() : 0; }
    int Height() const { return Held ? Held->Height() : 0; }

private:
    std::unique_ptr<TGraphic> Held;
};
