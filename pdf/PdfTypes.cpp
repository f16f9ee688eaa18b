/*
 * Writes the PDF object model in its text syntax. Each scalar, array, dictionary and stream
 * renders its value through WriteValue, and WriteTo writes either that value or an "N G R"
 * reference for registered and virtual objects. Arrays and dictionaries do not hold a registered
 * object itself: Add and Append swap it for a virtual placeholder that carries only its number.
 * ItemAt and Lookup resolve placeholders back through the object manager and give null when there
 * is none. Streams set Length from their memory data or external source when written. The free
 * routines at the end escape literal strings and names, hex-encode text as UTF-16, and format
 * dates and numbers.
 */
#include "pdf/PdfTypes.h"

#include "platform/Clock.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

// Uppercase digits, so every hex escape and hex string comes out as e.g. "2F", never "2f".
constexpr char kHexDigits[] = "0123456789ABCDEF";

// 24 bytes hold any int64, whose longest form "-9223372036854775808" is 20 characters. to_chars
// ignores the locale, so no separators or localized digits appear.
std::string IntToStr(std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Pads on the left only: value 7 at width 2 gives "07". A value already at least width digits long
// is left whole, so 12345 at width 4 stays "12345".
std::string ZeroPadded(std::int64_t value, std::size_t width) {
    std::string digits = IntToStr(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

void WriteInt(TStream& stream, std::int64_t value) {
    stream.Write(IntToStr(value));
}

// Out-of-range positions in arrays and dictionaries all fail with this EListError, which carries
// the bad index.
[[noreturn]] void ThrowIndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// High nibble first, so byte 0x2F appends "2F".
void AppendHexByte(std::string& out, unsigned char byte) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

// The bytes a name writes as #XX: outside the printable range, or delimiters.
constexpr std::array<bool, 256> kNameEscapes = [] {
    std::array<bool, 256> escapes{};
    // Bytes below 33 (space and control characters) and above 126 (DEL and every 8-bit byte) are
    // escaped.
    for (int byte = 0; byte < 256; ++byte)
        escapes[static_cast<std::size_t>(byte)] = byte < 33 || byte > 126;
    // '#' is listed with the delimiters so that a literal '#' in a name is never read back as the
    // start of an escape.
    for (const char delimiter : std::string_view("#%()/<>[]{}"))
        escapes[static_cast<unsigned char>(delimiter)] = true;
    return escapes;
}();

// A table lookup; the table is built once at compile time.
bool NeedsNameEscape(unsigned char byte) {
    return kNameEscapes[byte];
}

// Returns the letter that follows the backslash, or 0 when the byte is copied unchanged. A NUL
// byte also maps to 0 and is therefore copied as is.
char LiteralEscape(char byte) {
    switch (byte) {
    case '(':
        return '(';
    case ')':
        return ')';
    case '\\':
        return '\\';
    case '\r':
        return 'r';
    case '\n':
        return 'n';
    case '\t':
        return 't';
    case '\b':
        return 'b';
    case '\f':
        return 'f';
    default:
        return 0;
    }
}

} // namespace

// ---------------------------------------------------------------- TPdfObject

void TPdfObject::WriteValue(TStream&) {}

// Registered and virtual objects write only a reference such as "12 0 R". Direct objects write
// their value inline.
void TPdfObject::WriteTo(TStream& stream) {
    if (Kind == okIndirect || Kind == okVirtual) {
        stream.Write(IntToStr(Number) + ' ' + IntToStr(Generation) + " R");
    } else {
        WriteValue(stream);
    }
}

// Writes the object's own definition in the body, framed by "N G obj" and "endobj" with CRLF line
// ends. Only a registered object has a number to frame it with.
void TPdfObject::WriteIndirect(TStream& stream) {
    if (Kind != okIndirect) throw EPdfInvalidOperation("internal error wrong object type");
    stream.Write(IntToStr(Number) + ' ' + IntToStr(Generation) + " obj\r\n");
    WriteValue(stream);
    stream.Write("\r\nendobj\r\n");
}

// A number of 0 or less turns the object back into a direct one. The generation is left as it was.
void TPdfObject::SetObjectNumber(int number) {
    Number = number;
    Kind = number > 0 ? okIndirect : okDirect;
}

// Placeholders always reference generation 0.
void TPdfObject::MakeVirtual(int number) {
    Number = number;
    Generation = 0;
    Kind = okVirtual;
}

// ---------------------------------------------------------------- scalars

std::unique_ptr<TPdfVirtualObject> TPdfVirtualObject::CreateVirtual(int number) {
    // A virtual object is nothing but a number standing in for an object owned by the table.
    return std::make_unique<TPdfVirtualObject>(TKey{}, number);
}

// The generic Create cannot supply a number, so it refuses.
std::unique_ptr<TPdfObject> TPdfVirtualObject::Create() const {
    throw Exception("virtualObject must be create by CreateVirtual method.");
}

void TPdfNull::WriteValue(TStream& stream) {
    stream.Write("null");
}
std::unique_ptr<TPdfObject> TPdfNull::Create() const {
    return std::make_unique<TPdfNull>();
}

std::unique_ptr<TPdfBoolean> TPdfBoolean::CreateBoolean(bool value) {
    return std::make_unique<TPdfBoolean>(value);
}
void TPdfBoolean::WriteValue(TStream& stream) {
    stream.Write(FValue ? "true" : "false");
}
std::unique_ptr<TPdfObject> TPdfBoolean::Create() const {
    return std::make_unique<TPdfBoolean>();
}

std::unique_ptr<TPdfNumber> TPdfNumber::CreateNumber(std::int32_t value) {
    return std::make_unique<TPdfNumber>(value);
}
void TPdfNumber::WriteValue(TStream& stream) {
    WriteInt(stream, FValue);
}
std::unique_ptr<TPdfObject> TPdfNumber::Create() const {
    return std::make_unique<TPdfNumber>();
}

std::unique_ptr<TPdfReal> TPdfReal::CreateReal(double value) {
    return std::make_unique<TPdfReal>(value);
}
// Written with at most 15 significant digits.
void TPdfReal::WriteValue(TStream& stream) {
    stream.Write(FormatPdfGeneral(FValue));
}
std::unique_ptr<TPdfObject> TPdfReal::Create() const {
    return std::make_unique<TPdfReal>();
}

std::unique_ptr<TPdfText> TPdfText::CreateText(std::string value) {
    return std::make_unique<TPdfText>(std::move(value));
}

void TPdfText::WriteValue(TStream& stream) {
    // A text that does not convert from the active code page keeps its bytes
    // in the literal form rather than failing the whole document. The hex form
    // carries the byte-order mark only: a language escape after it is a later
    // addition to PDF that readers of 1.2 files (pdfinfo, Evince, Okular) show
    // as stray characters in front of the title.
    if (HasMultiByteChar(FValue)) {
        // Empty when the text does not convert from the active code page, which sends it to the
        // literal form below.
        const std::string hex = UnicodeHex(FValue);
        if (!hex.empty()) {
            stream.Write("<FEFF" + hex + ">");
            return;
        }
    }
    // Single-byte text, or text that did not convert, is written as a parenthesised literal with
    // its special bytes escaped.
    stream.Write("(" + EscapeLiteral(FValue) + ")");
}

std::unique_ptr<TPdfObject> TPdfText::Create() const {
    return std::make_unique<TPdfText>();
}

std::unique_ptr<TPdfName> TPdfName::CreateName(std::string value) {
    return std::make_unique<TPdfName>(std::move(value));
}
// The slash is written here; the stored value never contains it.
void TPdfName::WriteValue(TStream& stream) {
    stream.Write("/" + EscapeName(FValue));
}
std::unique_ptr<TPdfObject> TPdfName::Create() const {
    return std::make_unique<TPdfName>();
}

// ---------------------------------------------------------------- TPdfArray

std::unique_ptr<TPdfArray> TPdfArray::CreateArray(TPdfObjectMgr* objectMgr) {
    return std::make_unique<TPdfArray>(objectMgr);
}

// Builds an array of integer objects in the given order, e.g. {1, 0} writes "[1 0 ]".
std::unique_ptr<TPdfArray> TPdfArray::CreateNumberArray(TPdfObjectMgr* objectMgr,
                                                        const std::vector<std::int32_t>& values) {
    auto array = CreateArray(objectMgr);
    array->Items.reserve(values.size());
    for (const std::int32_t value : values)
        array->Add(TPdfNumber::CreateNumber(value));
    return array;
}

std::unique_ptr<TPdfObject> TPdfArray::Create() const {
    return CreateArray(FObjectMgr);
}

// Each item is followed by a space, the last one too, so two numbers write as "[1 0 ]".
void TPdfArray::WriteValue(TStream& stream) {
    stream.Write("[");
    for (const auto& item : Items) {
        item->WriteTo(stream);
        stream.Write(" ");
    }
    stream.Write("]");
}

void TPdfArray::Add(std::unique_ptr<TPdfObject> object) {
    if (!object) throw EPdfInvalidValue("internal error. wrong object.");
    if (object->ObjectKind() == okIndirect) {
        // The table owns registered objects; only the reference goes in.
        TPdfObject& registered = *object.release();
        Add(registered);
        return;
    }
    // Direct and virtual objects are owned by the array.
    Items.push_back(std::move(object));
}

// A direct object has no number to reference. It is accepted only when it is already one of this
// array's items, and then nothing is added; otherwise the call throws. Registered or virtual
// objects get a fresh placeholder with their number.
void TPdfArray::Add(TPdfObject& object) {
    if (object.ObjectKind() == okDirect) {
        const bool isItem = std::any_of(Items.begin(), Items.end(),
                                        [&](const auto& item) { return item.get() == &object; });
        if (isItem) return;
        throw EPdfInvalidValue("internal error. wrong object.");
    }
    Items.push_back(TPdfVirtualObject::CreateVirtual(object.ObjectNumber()));
}

// Placeholders are resolved through the object manager. Without a manager a placeholder item
// yields null rather than the placeholder.
TPdfObject* TPdfArray::ItemAt(int index) const {
    if (index < 0 || index >= ItemCount()) ThrowIndexError(index);
    TPdfObject* item = Items[static_cast<std::size_t>(index)].get();
    if (item->ObjectKind() != okVirtual) return item;
    return FObjectMgr ? FObjectMgr->ObjectByNumber(item->ObjectNumber()) : nullptr;
}

// Returns the first item, resolved, that is a name with this value.
TPdfObject* TPdfArray::FindNameItem(std::string_view name) const {
    for (int i = 0; i < ItemCount(); ++i) {
        auto* item = dynamic_cast<TPdfName*>(ItemAt(i));
        if (item && item->Value() == name) return item;
    }
    return nullptr;
}

// Removes only the first matching item, and reports whether one was found.
bool TPdfArray::RemoveNameItem(std::string_view name) {
    for (std::size_t i = 0; i < Items.size(); ++i) {
        auto* item = dynamic_cast<TPdfName*>(ItemAt(static_cast<int>(i)));
        if (item && item->Value() == name) {
            // A placeholder item is freed; the named object stays with the table.
            Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- TPdfDictionary

TPdfDictionaryElement::TPdfDictionaryElement(std::string key, std::unique_ptr<TPdfObject> value,
                                             bool isInternal)
    : FKey(TPdfName::CreateName(std::move(key))), FValue(std::move(value)),
      FIsInternal(isInternal) {}

std::unique_ptr<TPdfDictionary> TPdfDictionary::CreateDictionary(TPdfObjectMgr* objectMgr) {
    return std::make_unique<TPdfDictionary>(objectMgr);
}

std::unique_ptr<TPdfObject> TPdfDictionary::Create() const {
    return CreateDictionary(FObjectMgr);
}

// Elements are written in insertion order, one per CRLF-ended line. Internal elements are kept for
// lookup but never written.
void TPdfDictionary::WriteValue(TStream& stream) {
    stream.Write("<<\r\n");
    for (const auto& element : Elements) {
        if (element->IsInternal()) continue;
        element->Key().WriteTo(stream);
        stream.Write(" ");
        element->Value().WriteTo(stream);
        stream.Write("\r\n");
    }
    stream.Write(">>");
}

// A linear search comparing each key's name value; keys are unique because Append removes the old
// entry first.
std::vector<std::unique_ptr<TPdfDictionaryElement>>::const_iterator
TPdfDictionary::Find(std::string_view key) const {
    return std::find_if(Elements.begin(), Elements.end(),
                        [&](const auto& element) { return element->Key().Value() == key; });
}

// Replacing a key removes the old element and appends the new one. Putting "Length" again
// therefore moves it to the end of the written order.
void TPdfDictionary::Append(std::string_view key, std::unique_ptr<TPdfObject> value,
                            bool isInternal) {
    if (!value) throw EPdfInvalidValue("internal error. wrong object.");
    if (value->ObjectKind() == okIndirect) {
        // The table owns registered objects; only the reference goes in.
        const int number = value.release()->ObjectNumber();
        value = TPdfVirtualObject::CreateVirtual(number);
    }
    Remove(key);
    Elements.push_back(
        std::make_unique<TPdfDictionaryElement>(std::string(key), std::move(value), isInternal));
}

void TPdfDictionary::Put(std::string_view key, std::unique_ptr<TPdfObject> value) {
    Append(key, std::move(value), false);
}

// Stores a reference to an object already registered or virtual; a direct object has no number to
// point at.
void TPdfDictionary::Put(std::string_view key, TPdfObject& value) {
    if (value.ObjectKind() == okDirect) throw EPdfInvalidValue("internal error. wrong object.");
    Append(key, TPdfVirtualObject::CreateVirtual(value.ObjectNumber()), false);
}

// Internal entries behave like normal ones for Lookup, but WriteValue skips them.
void TPdfDictionary::PutInternal(std::string_view key, std::unique_ptr<TPdfObject> value) {
    Append(key, std::move(value), true);
}

void TPdfDictionary::PutInternal(std::string_view key, TPdfObject& value) {
    if (value.ObjectKind() == okDirect) throw EPdfInvalidValue("internal error. wrong object.");
    Append(key, TPdfVirtualObject::CreateVirtual(value.ObjectNumber()), true);
}

void TPdfDictionary::PutNumber(std::string_view key, std::int32_t value) {
    Put(key, TPdfNumber::CreateNumber(value));
}

void TPdfDictionary::PutName(std::string_view key, std::string value) {
    Put(key, TPdfName::CreateName(std::move(value)));
}

void TPdfDictionary::Remove(std::string_view key) {
    const auto found = Find(key);
    if (found != Elements.end()) Elements.erase(found);
}

// Null when the key is absent, or when its value is a placeholder and the dictionary has no object
// manager.
TPdfObject* TPdfDictionary::Lookup(std::string_view key) const {
    const auto found = Find(key);
    if (found == Elements.end()) return nullptr;
    TPdfObject& value = (*found)->Value();
    if (value.ObjectKind() != okVirtual) return &value;
    return FObjectMgr ? FObjectMgr->ObjectByNumber(value.ObjectNumber()) : nullptr;
}

// Each typed lookup also returns null when the value exists but has another type.
TPdfNumber* TPdfDictionary::LookupNumber(std::string_view key) const {
    return dynamic_cast<TPdfNumber*>(Lookup(key));
}
TPdfReal* TPdfDictionary::LookupReal(std::string_view key) const {
    return dynamic_cast<TPdfReal*>(Lookup(key));
}
TPdfName* TPdfDictionary::LookupName(std::string_view key) const {
    return dynamic_cast<TPdfName*>(Lookup(key));
}
TPdfText* TPdfDictionary::LookupText(std::string_view key) const {
    return dynamic_cast<TPdfText*>(Lookup(key));
}
TPdfBoolean* TPdfDictionary::LookupBoolean(std::string_view key) const {
    return dynamic_cast<TPdfBoolean*>(Lookup(key));
}
TPdfDictionary* TPdfDictionary::LookupDictionary(std::string_view key) const {
    return dynamic_cast<TPdfDictionary*>(Lookup(key));
}
TPdfArray* TPdfDictionary::LookupArray(std::string_view key) const {
    return dynamic_cast<TPdfArray*>(Lookup(key));
}

// Elements are counted in insertion order, internal ones included.
const TPdfDictionaryElement& TPdfDictionary::ElementAt(int index) const {
    if (index < 0 || index >= ElementCount()) ThrowIndexError(index);
    return *Elements[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------- streams

TPdfStream::TPdfStream(TPdfObjectMgr* objectMgr)
    : FStreamDict(TPdfDictionary::CreateDictionary(objectMgr)),
      FStreamData(std::make_unique<TMemoryStream>()) {
    // Length starts at 0 and is overwritten in WriteValue. Filter starts as an empty array, so
    // callers may LookupArray("Filter")->Add without a null check.
    FStreamDict->PutNumber("Length", 0);
    FStreamDict->Put("Filter", TPdfArray::CreateArray(objectMgr));
}

std::unique_ptr<TPdfStream> TPdfStream::CreateStream(TPdfObjectMgr* objectMgr) {
    return std::make_unique<TPdfStream>(objectMgr);
}

std::unique_ptr<TPdfObject> TPdfStream::Create() const {
    return CreateStream(FStreamDict->ObjectMgr());
}

// An external source, when set, takes precedence over the in-memory data.
std::int64_t TPdfStream::DataSize() const {
    return FSource ? FSource->Size() : static_cast<std::int64_t>(FStreamData->Size());
}

// The data are written as held, without compressing them, so any FlateDecode entry is dropped from
// Filter first. Length is then set from DataSize, cast to 32 bits.
void TPdfStream::WriteValue(TStream& stream) {
    if (TPdfArray* filter = FStreamDict->LookupArray("Filter"))
        filter->RemoveNameItem("FlateDecode");
    if (TPdfNumber* length = FStreamDict->LookupNumber("Length"))
        length->SetValue(static_cast<std::int32_t>(DataSize()));
    FStreamDict->WriteTo(stream);
    stream.Write("\r\nstream\r\n");
    if (FSource) {
        FSource->WriteTo(stream);
    } else {
        stream.Write(FStreamData->Memory(), FStreamData->Size());
    }
    // The LF before endstream is not part of the data and is not counted in Length.
    stream.Write("\nendstream");
}

std::unique_ptr<TPdfXObject> TPdfXObject::CreateStream(TPdfObjectMgr* objectMgr) {
    return std::make_unique<TPdfXObject>(objectMgr);
}

std::unique_ptr<TPdfObject> TPdfXObject::Create() const {
    return CreateStream(StreamDict().ObjectMgr());
}

std::unique_ptr<TPdfImage> TPdfImage::CreateStream(TPdfObjectMgr* objectMgr) {
    return std::make_unique<TPdfImage>(objectMgr);
}

std::unique_ptr<TPdfObject> TPdfImage::Create() const {
    return CreateStream(StreamDict().ObjectMgr());
}

// Writes the raw bytes as held, with no delimiters or framing around them.
void TPdfBinary::WriteValue(TStream& stream) {
    stream.Write(FRawData->Memory(), FRawData->Size());
}
std::unique_ptr<TPdfObject> TPdfBinary::Create() const {
    return std::make_unique<TPdfBinary>();
}

// ---------------------------------------------------------------- free routines

void WriteRaw(TStream& stream, std::string_view text) {
    stream.Write(text);
}

// Reserves an eighth extra for backslashes. For example, "a(b" becomes "a\(b" and a CR byte
// becomes "\r".
std::string EscapeLiteral(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char byte : text) {
        if (const char escape = LiteralEscape(byte)) {
            out += '\\';
            out += escape;
        } else {
            out += byte;
        }
    }
    return out;
}

// A name containing a space, "A B", becomes "A#20B". The slash is added by TPdfName::WriteValue,
// not here.
std::string EscapeName(std::string_view name) {
    // Nearly every name is plain: keys, types, the documents' own names.
    if (std::none_of(name.begin(), name.end(),
                     [](char c) { return NeedsNameEscape(static_cast<unsigned char>(c)); }))
        return std::string(name);
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (NeedsNameEscape(byte)) {
            out += '#';
            AppendHexByte(out, byte);
        } else {
            out += c;
        }
    }
    return out;
}

// Two hex digits per byte, e.g. "en" becomes "656E".
std::string HexBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text)
        AppendHexByte(out, static_cast<unsigned char>(c));
    return out;
}

// Under a single-byte code page nothing is multi-byte. Under UTF-8 any byte of 0x80 or above
// counts.
bool HasMultiByteChar(std::string_view text) {
    switch (ActiveCodePage()) {
    case TCodePage::cpSingleByte:
        return false;
    case TCodePage::cpUTF8:
        return std::any_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    case TCodePage::cpShiftJIS:
    case TCodePage::cpGBK:
        // A trail byte only ever follows a lead byte, so a lead byte decides.
        return std::any_of(text.begin(), text.end(),
                           [](char c) { return IsLeadByte(static_cast<unsigned char>(c)); });
    }
    return false;
}

// Each UTF-16 unit becomes four hex digits, high byte first: "A" gives "0041". Characters outside
// the BMP come out as two surrogate units. An empty result means the conversion failed.
std::string UnicodeHex(std::string_view text) {
    const auto units = AnsiToUtf16(text);
    if (!units) return {};
    std::string out;
    out.reserve(units->size() * 4);
    for (const char16_t unit : *units) {
        AppendHexByte(out, static_cast<unsigned char>(unit >> 8));
        AppendHexByte(out, static_cast<unsigned char>(unit & 0xFF));
    }
    return out;
}

// The byte-order mark, then the language code "en" between two 001B escapes: "FEFF001B656E001B".
std::string UnicodeTextPrefix() {
    return "FEFF001B" + HexBytes("en") + "001B";
}

// Local time as "D:YYYYMMDDHHmmSS", with no time-zone offset.
std::string CurrentPdfDate() {
    const TCivilTime now = CurrentLocalTime();
    return "D:" + ZeroPadded(now.Year, 4) + ZeroPadded(now.Month, 2) + ZeroPadded(now.Day, 2) +
           ZeroPadded(now.Hour, 2) + ZeroPadded(now.Minute, 2) + ZeroPadded(now.Second, 2);
}

// General format with 15 significant digits: 0.5 gives "0.5" and 1e20 gives "1e+20".
std::string FormatPdfGeneral(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

// Rounds to hundredths: 1.006 gives 100.6 + 0.5 = 101.1, truncated to 101, written as "1.01".
std::string FormatPdfReal(double value) {
    // Truncating x*100+0.5 moves negative halves toward zero; that is the
    // rounding every reader of these files has seen, so it stays.
    const auto hundredths = static_cast<std::int64_t>(std::trunc(value * 100.0L + 0.5L));
    return FormatPdfGeneral(static_cast<double>(hundredths) / 100.0);
}

// Empty when the dictionary has no Type, or when its Type is not a name.
std::string DictType(const TPdfDictionary& dictionary) {
    const TPdfName* type = dictionary.LookupName("Type");
    return type ? type->Value() : std::string();
}
