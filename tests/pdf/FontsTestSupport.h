#pragma once
// Helpers of the font tests: a minimal object registry and the written form
// of a dictionary.

#include "pdf/PdfTypes.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"

#include <memory>
#include <string>
#include <vector>

namespace fontstest {

// Numbers objects 1, 2, 3... in registration order, as the document's table does.
class TObjectList : public TPdfObjectMgr {
public:
    TPdfObject* AddObject(std::unique_ptr<TPdfObject> object) override {
        Objects.push_back(std::move(object));
        Objects.back()->SetObjectNumber(static_cast<int>(Objects.size()));
        return Objects.back().get();
    }
    TPdfObject* ObjectByNumber(int number) const override {
        return number >= 1 && number <= static_cast<int>(Objects.size())
                   ? Objects[static_cast<std::size_t>(number - 1)].get()
                   : nullptr;
    }
    int Count() const { return static_cast<int>(Objects.size()); }

private:
    std::vector<std::unique_ptr<TPdfObject>> Objects;
};

inline std::string Written(TPdfObject& object) {
    TMemoryStream stream;
    object.WriteValue(stream);
    return stream.ToString();
}

// The bytes of a text as hex digits, for messages.
inline std::string HexOf(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const unsigned char byte : text) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// Makes a code page active for the life of the guard.
class TCodePageGuard {
public:
    explicit TCodePageGuard(TCodePage codePage) : Saved(ActiveCodePage()) {
        SetActiveCodePage(codePage);
    }
    ~TCodePageGuard() { SetActiveCodePage(Saved); }
    TCodePageGuard(const TCodePageGuard&) = delete;
    TCodePageGuard& operator=(const TCodePageGuard&) = delete;

private:
    TCodePage Saved;
};

} // namespace fontstest
