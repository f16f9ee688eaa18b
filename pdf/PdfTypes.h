#pragma once
// PDF value objects: null, boolean, integer, real, string, name, array,
// dictionary and stream, plus the reference placeholder and verbatim bytes.
// Each object writes its own PDF syntax, byte for byte. Objects are created
// direct; the cross-reference table (PdfDoc.h) registers them, which makes them
// indirect and hands their ownership to the table.

#include "platform/Exception.h"
#include "platform/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A bad argument: a value out of range, an unknown name, a wrong object.
class EPdfInvalidValue : public Exception {
public:
    using Exception::Exception;
};

// An operation called in the wrong state.
class EPdfInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

enum TPdfObjectKind : std::uint8_t {
    okDirect,   // written inline wherever it is used
    okIndirect, // registered; written once in the body and referred to as "N 0 R"
    okVirtual,  // a placeholder standing for the indirect object with its number
};

class TPdfObject;

// Registers objects as numbered indirect objects and resolves references.
class TPdfObjectMgr {
public:
    virtual ~TPdfObjectMgr() = default;
    // Takes the object over and returns it, now indirect.
    virtual TPdfObject* AddObject(std::unique_ptr<TPdfObject> object) = 0;
    // The registered object with that number; none for 0.
    virtual TPdfObject* ObjectByNumber(int number) const = 0;
};

class TPdfObject {
public:
    TPdfObject() = default;
    TPdfObject(const TPdfObject&) = delete;
    TPdfObject& operator=(const TPdfObject&) = delete;
    virtual ~TPdfObject() = default;

    // The value form of the object. Streams bring their Length up to date
    // before writing, hence not const.
    virtual void WriteValue(TStream& stream);
    // A new direct object of the same class holding the class's default value.
    virtual std::unique_ptr<TPdfObject> Create() const = 0;

    // A reference "N G R" for indirect objects and placeholders, the value otherwise.
    void WriteTo(TStream& stream);
    // "N G obj\r\n" value "\r\nendobj\r\n"; only for registered objects.
    void WriteIndirect(TStream& stream);
    // Only the cross-reference table calls it: a number above 0 makes the object indirect.
    void SetObjectNumber(int number);

    TPdfObjectKind ObjectKind() const { return Kind; }
    int ObjectNumber() const { return Number; }
    int GenerationNumber() const { return Generation; }

protected:
    void MakeVirtual(int number);

private:
    TPdfObjectKind Kind = okDirect;
    int Number = -1;
    int Generation = 0;
};

class TPdfVirtualObject : public TPdfObject {
public:
    static std::unique_ptr<TPdfVirtualObject> CreateVirtual(int number);
    // Placeholders come from CreateVirtual only.
    std::unique_ptr<TPdfObject> Create() const override;

private:
    struct TKey {};

public:
    TPdfVirtualObject(TKey, int number) { MakeVirtual(number); }
};

class TPdfNull : public TPdfObject {
public:
    void WriteValue(TStream& stream) override;
    std::unique_ptr<TPdfObject> Create() const override;
};

class TPdfBoolean : public TPdfObject {
public:
    explicit TPdfBoolean(bool value = false) : FValue(value) {}
    static std::unique_ptr<TPdfBoolean> CreateBoolean(bool value);
    void WriteValue(TStream& stream) override;
    std::unique_ptr<TPdfObject> Create() const override;

    bool Value() const { return FValue; }
    void SetValue(bool value) { FValue = value; }

private:
    bool FValue;
};

class TPdfNumber : public TPdfObject {
public:
    explicit TPdfNumber(std::int32_t value = 0) : FValue(value) {}
    static std::unique_ptr<TPdfNumber> CreateNumber(std::int32_t value);
    void WriteValue(TStream& stream) override;
    std::unique_ptr<TPdfObject> Create() const override;

    std::int32_t Value() const { return FValue; }
    void SetValue(std::int32_t value) { FValue = value; }

private:
    std::int32_t FValue;
};

class TPdfReal : public TPdfObject {
public:
    explicit TPdfReal(double value = 0.0) : FValue(value) {}
    static std::unique_ptr<TPdfReal> CreateReal(double value);
    void WriteValue(TStream& stream) override;
    std::unique_ptr<TPdfObject> Create() const override;

    double Value() const { return FValue; }
    void SetValue(double value) { FValue = value; }

private:
    double FValue;
};

// A string in the active code page: literal form, or UTF-16 hex form
// ("<FEFF...>") when it holds multibyte characters.
class TPdfText : public TPdfObject {
public:
    explicit TPdfText(std::string value = {}) : FValue(std::move(value)) {}
    static std::unique_ptr<TPdfText> CreateText(std::string value);
    void WriteValue(TStream& stream) override;
    std::unique_ptr<TPdfObject> Create() const override;

    const std::string& Value() const { return FValue; }
    void SetValue(std::string value) { FValue = std::move(value); }

private:
    std::string FValue;
};

// A name; the value is kept without its leading slash.
class TPdfName : public TPdfObject {
public:
    explicit TPdfName(std::string value = {}) : FValue(std::move(value)) {}
    static std::unique_ptr<TPdfName> CreateName(std::string value);
    void WriteValue(TStream& stream) override;
    std::unique_ptr<TPdfObject> Create() const override;

    const std::string& Value() const { return FValue; }
    void SetValue(std::string value) { FValue = std::move(value); }

private:
    std::string FValue;
};

class TPdfArray : public TPdfObject {
public:
    explicit TPdfArray(TPdfObjectMgr* objectMgr = nullptr) : FObjectMgr(objectMgr) {}
    static std::unique_ptr<TPdfArray> CreateArray(TPdfObjectMgr* objectMgr);
    static std::unique_ptr<TPdfArray> CreateNumberArray(TPdfObjectMgr* objectMgr,
                                                        const std::vector<std::int32_t>& values);
    void WriteValue(TStream& stream) override;
    std::unique_ptr<TPdfObject> Create() const override;

    // Takes a direct object over. A registered object handed in this way stays
    // with the table and is added as a reference.
    void Add(std::unique_ptr<TPdfObject> object);
    // Adds a reference to a registered object (or a copy of a placeholder). A
    // direct object that is already an item is left alone.
    void Add(TPdfObject& object);

    // The item at the 0-based index, placeholders resolved (none without an
    // object manager). Throws EListError outside 0..ItemCount()-1.
    TPdfObject* ItemAt(int index) const;
    int ItemCount() const { return static_cast<int>(Items.size()); }
    TPdfObject* FindNameItem(std::string_view name) const;
    bool RemoveNameItem(std::string_view name);

    TPdfObjectMgr* ObjectMgr() const { return FObjectMgr; }

private:
    std::vector<std::unique_ptr<TPdfObject>> Items;
    TPdfObjectMgr* FObjectMgr;
};

class TPdfDictionaryElement {
public:
    TPdfDictionaryElement(std::string key, std::unique_ptr<TPdfObject> value, bool isInternal);

    TPdfName& Key() const { return *FKey; }
    TPdfObject& Value() const { return *FValue; }
    bool IsInternal() const { return FIsInternal; }

private:
    std::unique_ptr<TPdfName> FKey;
    std::unique_ptr<TPdfObject> FValue;
    bool FIsInternal;
};

class TPdfDictionary : public TPdfObject {
public:
    explicit TPdfDictionary(TPdfObjectMgr* objectMgr = nullptr) : FObjectMgr(objectMgr) {}
    static std::unique_ptr<TPdfDictionary> CreateDictionary(TPdfObjectMgr* objectMgr);
    void WriteValue(TStream& stream) override;
    std::unique_ptr<TPdfObject> Create() const override;

    // Removes the key, then appends it with the value at the end. A null value
    // throws EPdfInvalidValue and leaves the dictionary unchanged.
    void Put(std::string_view key, std::unique_ptr<TPdfObject> value);
    // Puts a reference to a registered object.
    void Put(std::string_view key, TPdfObject& value);
    // As Put, but the entry is kept in memory only and never written.
    void PutInternal(std::string_view key, std::unique_ptr<TPdfObject> value);
    void PutInternal(std::string_view key, TPdfObject& value);
    void PutNumber(std::string_view key, std::int32_t value);
    void PutName(std::string_view key, std::string value);
    void Remove(std::string_view key);

    // The value under the key, internal entries included, placeholders resolved;
    // none for an absent key or an unresolvable placeholder.
    TPdfObject* Lookup(std::string_view key) const;
    TPdfNumber* LookupNumber(std::string_view key) const;
    TPdfReal* LookupReal(std::string_view key) const;
    TPdfName* LookupName(std::string_view key) const;
    TPdfText* LookupText(std::string_view key) const;
    TPdfBoolean* LookupBoolean(std::string_view key) const;
    TPdfDictionary* LookupDictionary(std::string_view key) const;
    TPdfArray* LookupArray(std::string_view key) const;

    // Throws EListError outside 0..ElementCount()-1.
    const TPdfDictionaryElement& ElementAt(int index) const;
    int ElementCount() const { return static_cast<int>(Elements.size()); }

    TPdfObjectMgr* ObjectMgr() const { return FObjectMgr; }

private:
    void Append(std::string_view key, std::unique_ptr<TPdfObject> value, bool isInternal);
    std::vector<std::unique_ptr<TPdfDictionaryElement>>::const_iterator
    Find(std::string_view key) const;

    std::vector<std::unique_ptr<TPdfDictionaryElement>> Elements;
    TPdfObjectMgr* FObjectMgr;
};

// Stream data that live outside the stream object (a picture's file bytes), so
// that they are written straight to the output without a copy in memory.
class TPdfStreamSource {
public:
    virtual ~TPdfStreamSource() = default;
    virtual std::int64_t Size() const = 0;
    // Writes all Size() bytes to the stream.
    virtual void WriteTo(TStream& stream) const = 0;
};

class TPdfStream : public TPdfObject {
public:
    explicit TPdfStream(TPdfObjectMgr* objectMgr = nullptr);
    static std::unique_ptr<TPdfStream> CreateStream(TPdfObjectMgr* objectMgr);
    void WriteValue(TStream& stream) override;
    std::unique_ptr<TPdfObject> Create() const override;

    // Always holds Length and Filter.
    TPdfDictionary& StreamDict() { return *FStreamDict; }
    const TPdfDictionary& StreamDict() const { return *FStreamDict; }
    TMemoryStream& StreamData() { return *FStreamData; }
    const TMemoryStream& StreamData() const { return *FStreamData; }

    // With a source attached, the source's bytes are the stream data in place
    // of StreamData(); null detaches it.
    void SetSource(std::shared_ptr<const TPdfStreamSource> source) { FSource = std::move(source); }
    const std::shared_ptr<const TPdfStreamSource>& Source() const { return FSource; }
    // The number of data bytes the stream writes.
    std::int64_t DataSize() const;

private:
    std::unique_ptr<TPdfDictionary> FStreamDict;
    std::unique_ptr<TMemoryStream> FStreamData;
    std::shared_ptr<const TPdfStreamSource> FSource;
};

// Marks a stream as an external object.
class TPdfXObject : public TPdfStream {
public:
    using TPdfStream::TPdfStream;
    static std::unique_ptr<TPdfXObject> CreateStream(TPdfObjectMgr* objectMgr);
    std::unique_ptr<TPdfObject> Create() const override;
};

// Marks an external object as an image.
class TPdfImage : public TPdfXObject {
public:
    using TPdfXObject::TPdfXObject;
    static std::unique_ptr<TPdfImage> CreateStream(TPdfObjectMgr* objectMgr);
    std::unique_ptr<TPdfObject> Create() const override;
};

// Bytes written verbatim, as they stand.
class TPdfBinary : public TPdfObject {
public:
    TPdfBinary() : FRawData(std::make_unique<TMemoryStream>()) {}
    void WriteValue(TStream& stream) override;
    std::unique_ptr<TPdfObject> Create() const override;

    TMemoryStream& RawData() { return *FRawData; }
    const TMemoryStream& RawData() const { return *FRawData; }

private:
    std::unique_ptr<TMemoryStream> FRawData;
};

// The base of the helper objects a document keeps until it is closed (views,
// destinations, outline entries) and of the wrappers that other layers hang on
// them, so that one list can own them all.
class TPdfOwnedObject {
public:
    virtual ~TPdfOwnedObject() = default;
};

// The base of every typed view over one dictionary. The dictionary belongs to
// the document's object registry; the view only points at it.
class TPdfDictionaryWrapper : public TPdfOwnedObject {
public:
    TPdfDictionaryWrapper() = default;
    TPdfDictionaryWrapper(const TPdfDictionaryWrapper&) = delete;
    TPdfDictionaryWrapper& operator=(const TPdfDictionaryWrapper&) = delete;

    // Attaches the view; descendants read what they need from the dictionary here.
    virtual void SetData(TPdfDictionary* data) { FData = data; }
    TPdfDictionary* Data() const { return FData; }
    bool HasData() const { return FData != nullptr; }

private:
    TPdfDictionary* FData = nullptr;
};

// Writes the text's bytes, nothing else.
void WriteRaw(TStream& stream, std::string_view text);
// The text with the escapes of the literal string form: ( ) \ CR LF TAB BS FF.
std::string EscapeLiteral(std::string_view text);
// Each byte that may not stand in a name written as "#" and two hex digits.
std::string EscapeName(std::string_view name);
// Every byte as two upper-case hexadecimal digits.
std::string HexBytes(std::string_view text);
// True when the text holds multibyte characters of the active code page.
bool HasMultiByteChar(std::string_view text);
// The text as UTF-16 code units, four hex digits each, high byte first; empty
// when the text is not valid in the active code page.
std::string UnicodeHex(std::string_view text);
// The byte-order mark and the language escape for "en": "FEFF001B656E001B".
// Text objects do not write it (see TPdfText): readers of PDF 1.2 files show
// the escape as characters.
std::string UnicodeTextPrefix();
// "D:" and the current local time as yyyymmddhhnnss.
std::string CurrentPdfDate();
// A page-content number: rounded to two decimals, "." as separator.
std::string FormatPdfReal(double value);
// A real in general form with at most 15 significant digits, "." as separator.
std::string FormatPdfGeneral(double value);
// The dictionary's Type name, or the empty text.
std::string DictType(const TPdfDictionary& dictionary);
