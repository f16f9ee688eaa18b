/*
 * Checks the PDF object types byte for byte: the written form of each value kind, how text is
 * escaped or turned into hex Unicode by the active code page, how arrays and dictionaries hold,
 * replace and resolve items, and how streams and indirect objects are framed. A small object
 * manager numbers registered objects by position, so references can be written and resolved.
 * CodePageScope and the locale test change process-wide settings and put them back at the end, so
 * no test leaks a code page or decimal separator into another. The last tests cover real
 * formatting, hex helpers, the date string and multibyte detection.
 */
#include "pdf/PdfTypes.h"

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <locale>

namespace {

// Renders an object through its WriteTo into a memory stream and returns the bytes, the form each
// expectation below compares.
std::string Written(TPdfObject& object) {
    TMemoryStream stream;
    object.WriteTo(stream);
    return stream.ToString();
}

// Keeps an owned object alive while it is written and frees it afterwards, so factory results can
// be passed straight in.
std::string Written(std::unique_ptr<TPdfObject> object) {
    return Written(*object);
}

// Sets the active code page for one test and restores the previous one.
class CodePageScope {
public:
    explicit CodePageScope(TCodePage codePage) : Saved(ActiveCodePage()) {
        SetActiveCodePage(codePage);
    }
    ~CodePageScope() { SetActiveCodePage(Saved); }

private:
    TCodePage Saved;
};

// A registry just big enough to resolve references in these tests.
class TTestMgr : public TPdfObjectMgr {
public:
    // Numbers objects from 1 in order of registration, so the n-th added object gets number n and
    // ObjectByNumber(n) finds it at index n - 1.
    TPdfObject* AddObject(std::unique_ptr<TPdfObject> object) override {
        Objects.push_back(std::move(object));
        Objects.back()->SetObjectNumber(static_cast<int>(Objects.size()));
        return Objects.back().get();
    }
    TPdfObject* ObjectByNumber(int number) const override {
        // Number 0 yields null; a number past the end throws from vector::at.
        return number == 0 ? nullptr : Objects.at(static_cast<std::size_t>(number - 1)).get();
    }

private:
    std::vector<std::unique_ptr<TPdfObject>> Objects;
};

struct ValueCase {
    const char* Name;
    // Builds a fresh object on each run, so no case shares state with another.
    std::function<std::unique_ptr<TPdfObject>()> Make;
    std::string Expected;
};

class ValueForm : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueForm, WritesItsBytes) {
    // Every case runs under Shift-JIS, so the AsciiUnderDoubleByte case shows plain ASCII text
    // stays a literal even with a double-byte code page.
    CodePageScope scope(TCodePage::cpShiftJIS);
    EXPECT_EQ(Written(GetParam().Make()), GetParam().Expected);
}

std::unique_ptr<TPdfObject> Text(std::string value) {
    return TPdfText::CreateText(value);
}
std::unique_ptr<TPdfObject> Name(std::string value) {
    return TPdfName::CreateName(value);
}

// Text escapes parentheses and backslash with a backslash and writes \r \n \t \b \f as escapes,
// while other control bytes pass through unchanged; names write delimiters, spaces, '#' and high
// bytes as '#' plus two hex digits, so '#' becomes #23 and space #20, while '~' and '!' stay as
// they are.
INSTANTIATE_TEST_SUITE_P(
    Objects, ValueForm,
    testing::Values(
        ValueCase{"Null", [] { return std::make_unique<TPdfNull>(); }, "null"},
        ValueCase{"True", [] { return TPdfBoolean::CreateBoolean(true); }, "true"},
        ValueCase{"False", [] { return TPdfBoolean::CreateBoolean(false); }, "false"},
        ValueCase{"NegativeNumber", [] { return TPdfNumber::CreateNumber(-5); }, "-5"},
        ValueCase{"Zero", [] { return TPdfNumber::CreateNumber(0); }, "0"},
        ValueCase{"IntegralReal", [] { return TPdfReal::CreateReal(2.0); }, "2"},
        ValueCase{"HalfReal", [] { return TPdfReal::CreateReal(0.5); }, "0.5"},
        ValueCase{"QuarterReal", [] { return TPdfReal::CreateReal(0.25); }, "0.25"},
        ValueCase{"LongReal", [] { return TPdfReal::CreateReal(1.0 / 3.0); }, "0.333333333333333"},
        ValueCase{"EmptyText", [] { return Text(""); }, "()"},
        ValueCase{"Parentheses", [] { return Text("a(b)"); }, "(a\\(b\\))"},
        ValueCase{"Backslash", [] { return Text("\\"); }, "(\\\\)"},
        ValueCase{"ControlEscapes", [] { return Text("\r\n\t\b\f"); }, "(\\r\\n\\t\\b\\f)"},
        ValueCase{"OtherControlByte", [] { return Text("\x01"); }, "(\x01)"},
        ValueCase{"AsciiUnderDoubleByte", [] { return Text("Hello"); }, "(Hello)"},
        ValueCase{"TypeName", [] { return Name("Type"); }, "/Type"},
        ValueCase{"HashInName", [] { return Name("a#b"); }, "/a#23b"},
        ValueCase{"SpaceInName", [] { return Name("A B"); }, "/A#20B"},
        ValueCase{"HighByteName", [] { return Name("\xE9"); }, "/#E9"},
        ValueCase{"DelimitersInName", [] { return Name("%()/<>[]{}~!"); },
                  "/#25#28#29#2F#3C#3E#5B#5D#7B#7D~!"},
        ValueCase{"EmptyName", [] { return Name(""); }, "/"},
        ValueCase{"EmptyArray", [] { return TPdfArray::CreateArray(nullptr); }, "[]"},
        ValueCase{"NumberArray",
                  [] {
                      // A null manager is enough because the array holds only direct numbers; each
                      // item is followed by a space, giving "[0 0 596 842 ]".
                      return TPdfArray::CreateNumberArray(nullptr, {0, 0, 596, 842});
                  },
                  "[0 0 596 842 ]"},
        ValueCase{"EmptyDictionary", [] { return TPdfDictionary::CreateDictionary(nullptr); },
                  "<<\r\n>>"},
        ValueCase{"TwoEntryDictionary",
                  [] {
                      // Entries are written in insertion order, each on its own line ended by CR
                      // LF.
                      auto dict = TPdfDictionary::CreateDictionary(nullptr);
                      dict->PutName("Type", "Pages");
                      dict->PutNumber("Count", 0);
                      return dict;
                  },
                  "<<\r\n/Type /Pages\r\n/Count 0\r\n>>"},
        ValueCase{"Binary",
                  [] {
                      auto binary = std::make_unique<TPdfBinary>();
                      // The raw data of a binary object is written verbatim, with no delimiters
                      // added around it.
                      binary->RawData().Write("<00FF>\r\n");
                      return binary;
                  },
                  "<00FF>\r\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Text holding a double-byte character is written as hex UTF-16 after the FEFF mark; an ASCII byte
// beside it becomes four digits too, "A" giving 0041.
TEST(PdfText, DoubleByteTextUnderShiftJisIsUnicodeHex) {
    CodePageScope scope(TCodePage::cpShiftJIS);
    // "日本" in Shift-JIS.
    EXPECT_EQ(Written(Text("\x93\xFA\x96\x7B")), "<FEFF65E5672C>");
    EXPECT_EQ(Written(Text("A\x93\xFA")), "<FEFF004165E5>");
}

TEST(PdfText, NonAsciiUnderUtf8IsUnicodeHex) {
    CodePageScope scope(TCodePage::cpUTF8);
    EXPECT_EQ(Written(Text("\xE6\x97\xA5\xE6\x9C\xAC")), "<FEFF65E5672C>");
    // Each character becomes four hex digits after FEFF, so four characters give the 16 digits
    // expected here.
    EXPECT_EQ(Written(Text("caf\xC3\xA9")), "<FEFF00630061006600E9>");
    // A character outside the basic plane becomes a surrogate pair.
    EXPECT_EQ(Written(Text("\xF0\x9F\x98\x80")), "<FEFFD83DDE00>");
}

// A single-byte code page never triggers the hex form, even for bytes that are lead bytes under
// Shift-JIS.
TEST(PdfText, SingleByteCodePageAlwaysWritesLiteral) {
    CodePageScope scope(TCodePage::cpSingleByte);
    EXPECT_EQ(Written(Text("\x93\xFA\x96\x7B")), "(\x93\xFA\x96\x7B)");
    EXPECT_EQ(Written(Text("caf\xE9")), "(caf\xE9)");
}

// Bytes that do not form a valid sequence in the active code page make the text fall back to the
// literal form, with its escapes still applied.
TEST(PdfText, InvalidMultibyteTextFallsBackToLiteral) {
    {
        CodePageScope scope(TCodePage::cpUTF8);
        EXPECT_EQ(Written(Text("a\xFF(")), "(a\xFF\\()");
    }
    {
        CodePageScope scope(TCodePage::cpShiftJIS);
        // A lead byte with nothing after it.
        EXPECT_EQ(Written(Text("ab\x93")), "(ab\x93)");
    }
}

// Six padding objects make the number object the seventh registered, so it is numbered 7 and each
// reference to it writes "7 0 R".
TEST(PdfArray, IndirectItemIsWrittenAsReferenceAndResolved) {
    TTestMgr mgr;
    for (int i = 0; i < 6; ++i)
        mgr.AddObject(TPdfNull().Create());
    TPdfObject* seventh = mgr.AddObject(TPdfNumber::CreateNumber(42));
    auto array = TPdfArray::CreateArray(&mgr);
    // Adding the same indirect object twice stores two references; ItemAt resolves a reference
    // through the manager.
    array->Add(*seventh);
    array->Add(*seventh);
    EXPECT_EQ(Written(*array), "[7 0 R 7 0 R ]");
    EXPECT_EQ(array->ItemAt(0), seventh);

    // Without a manager the reference cannot be resolved, so ItemAt gives null although the item
    // is there.
    auto orphan = TPdfArray::CreateArray(nullptr);
    orphan->Add(*seventh);
    EXPECT_EQ(orphan->ItemAt(0), nullptr);
}

// Adding an object the array already holds leaves it with one item.
TEST(PdfArray, AddingAnItemAgainChangesNothing) {
    auto array = TPdfArray::CreateArray(nullptr);
    array->Add(TPdfNumber::CreateNumber(5));
    array->Add(*array->ItemAt(0));
    EXPECT_EQ(Written(*array), "[5 ]");
}

// Both a negative index and one equal to the count throw, and the array keeps its item.
TEST(PdfArray, IndexOutsideIsAListError) {
    auto array = TPdfArray::CreateNumberArray(nullptr, {1});
    EXPECT_THROW(array->ItemAt(1), EListError);
    EXPECT_THROW(array->ItemAt(-1), EListError);
    EXPECT_EQ(array->ItemCount(), 1);
}

TEST(PdfArray, NameItemsAreFoundAndRemoved) {
    auto array = TPdfArray::CreateArray(nullptr);
    array->Add(TPdfName::CreateName("FlateDecode"));
    array->Add(TPdfName::CreateName("DCTDecode"));
    EXPECT_EQ(array->FindNameItem("DCTDecode"), array->ItemAt(1));
    // Name lookup is case-sensitive.
    EXPECT_EQ(array->FindNameItem("flatedecode"), nullptr);
    EXPECT_TRUE(array->RemoveNameItem("FlateDecode"));
    // RemoveNameItem reports whether it found a match, so a second removal returns false.
    EXPECT_FALSE(array->RemoveNameItem("FlateDecode"));
    EXPECT_EQ(Written(*array), "[/DCTDecode ]");
}

// Putting an existing key replaces its value and moves the entry to the end, so Count comes after
// Type although it was put first; removing an absent key does nothing.
TEST(PdfDictionary, PutReplacesAndMovesToTheEnd) {
    auto dict = TPdfDictionary::CreateDictionary(nullptr);
    dict->PutNumber("Count", 1);
    dict->PutName("Type", "Pages");
    dict->PutNumber("Count", 2);
    EXPECT_EQ(dict->ElementCount(), 2);
    EXPECT_EQ(Written(*dict), "<<\r\n/Type /Pages\r\n/Count 2\r\n>>");
    dict->Remove("Type");
    dict->Remove("Absent");
    EXPECT_EQ(Written(*dict), "<<\r\n/Count 2\r\n>>");
}

// Entries put with PutInternal can be looked up like any other but are left out of the written
// form.
TEST(PdfDictionary, InternalEntriesAreFoundButNeverWritten) {
    auto dict = TPdfDictionary::CreateDictionary(nullptr);
    dict->PutInternal("_Font", TPdfName::CreateName("F0"));
    dict->PutNumber("Count", 0);
    EXPECT_EQ(dict->LookupName("_Font")->Value(), "F0");
    EXPECT_EQ(Written(*dict), "<<\r\n/Count 0\r\n>>");
}

// Lookup follows a reference through the manager; an indirect object writes as a reference even on
// its own, and a dictionary with no manager cannot resolve it.
TEST(PdfDictionary, LookupResolvesReferencesAndGivesNoneForAbsentKeys) {
    TTestMgr mgr;
    TPdfObject* pages = mgr.AddObject(TPdfDictionary::CreateDictionary(&mgr));
    auto dict = TPdfDictionary::CreateDictionary(&mgr);
    dict->Put("Pages", *pages);
    dict->Put("Kids", TPdfArray::CreateArray(&mgr));
    EXPECT_EQ(dict->LookupDictionary("Pages"), pages);
    EXPECT_NE(dict->LookupArray("Kids"), nullptr);
    EXPECT_EQ(dict->Lookup("Absent"), nullptr);
    EXPECT_EQ(Written(*dict), "<<\r\n/Pages 1 0 R\r\n/Kids []\r\n>>");
    EXPECT_EQ(Written(*pages), "1 0 R");

    auto orphan = TPdfDictionary::CreateDictionary(nullptr);
    orphan->Put("Pages", *pages);
    EXPECT_EQ(orphan->Lookup("Pages"), nullptr);
}

// A null value throws EPdfInvalidValue from both Put and PutInternal and leaves the existing entry
// untouched; the dictionary still holds one entry, so ElementAt(1) throws.
TEST(PdfDictionary, PutWithoutValueFailsAndChangesNothing) {
    auto dict = TPdfDictionary::CreateDictionary(nullptr);
    dict->PutNumber("Count", 3);
    try {
        dict->Put("Count", nullptr);
        FAIL() << "no exception";
    } catch (const EPdfInvalidValue& e) {
        EXPECT_STREQ(e.what(), "internal error. wrong object.");
    }
    EXPECT_THROW(dict->PutInternal("Count", nullptr), EPdfInvalidValue);
    EXPECT_EQ(dict->LookupNumber("Count")->Value(), 3);
    EXPECT_THROW(dict->ElementAt(1), EListError);
}

// Writing a stream drops FlateDecode from its Filter array, keeping other filters, and sets Length
// to the byte count of its data: "hello world" is 11 bytes.
TEST(PdfStream, DropsFlateDecodeAndCountsLength) {
    auto stream = TPdfStream::CreateStream(nullptr);
    TPdfArray* filter = stream->StreamDict().LookupArray("Filter");
    filter->Add(TPdfName::CreateName("FlateDecode"));
    filter->Add(TPdfName::CreateName("DCTDecode"));
    stream->StreamData().Write("hello world");
    EXPECT_EQ(
        Written(*stream),
        "<<\r\n/Length 11\r\n/Filter [/DCTDecode ]\r\n>>\r\nstream\r\nhello world\nendstream");
}

// An empty stream still gets Length 0, an empty Filter array and the newline before endstream.
TEST(PdfStream, EmptyStream) {
    EXPECT_EQ(Written(TPdfStream::CreateStream(nullptr)),
              "<<\r\n/Length 0\r\n/Filter []\r\n>>\r\nstream\r\n\nendstream");
}

// Supplies stream bytes from a string; Size is what a stream with this source reports as its
// length.
class TStringSource : public TPdfStreamSource {
public:
    explicit TStringSource(std::string bytes) : Bytes(std::move(bytes)) {}
    std::int64_t Size() const override { return static_cast<std::int64_t>(Bytes.size()); }
    void WriteTo(TStream& stream) const override { stream.Write(Bytes); }

private:
    std::string Bytes;
};

// Once a source is set, both the length and the bytes come from it: its eight bytes give Length 8.
TEST(PdfStream, ExternalSourceReplacesInMemoryData) {
    auto image = TPdfImage::CreateStream(nullptr);
    image->SetSource(std::make_shared<TStringSource>("\xFF\xD8jpeg\xFF\xD9"));
    EXPECT_EQ(image->DataSize(), 8);
    EXPECT_EQ(Written(*image),
              "<<\r\n/Length 8\r\n/Filter []\r\n>>\r\nstream\r\n\xFF\xD8jpeg\xFF\xD9\nendstream");
}

// Four padding objects make the stream number 5; WriteIndirect frames it with "5 0 obj" and
// "endobj", while WriteTo on the same object writes only the reference.
TEST(PdfObject, IndirectFormAndReference) {
    TTestMgr mgr;
    for (int i = 0; i < 4; ++i)
        mgr.AddObject(TPdfNull().Create());
    TPdfObject* stream = mgr.AddObject(TPdfStream::CreateStream(&mgr));
    static_cast<TPdfStream*>(stream)->StreamData().Write("hello world");
    TMemoryStream out;
    stream->WriteIndirect(out);
    EXPECT_EQ(out.ToString(), "5 0 obj\r\n<<\r\n/Length 11\r\n/Filter []\r\n>>\r\nstream\r\n"
                              "hello world\nendstream\r\nendobj\r\n");
    EXPECT_EQ(Written(*stream), "5 0 R");
}

// WriteIndirect on a direct object throws before writing anything, so the output stays empty.
TEST(PdfObject, FailureMessages) {
    TMemoryStream out;
    TPdfNumber direct(1);
    try {
        direct.WriteIndirect(out);
        FAIL() << "no exception";
    } catch (const EPdfInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "internal error wrong object type");
    }
    EXPECT_EQ(out.Size(), 0u);

    // A virtual object writes as a reference to its number; its Create throws a plain Exception
    // rather than EPdfInvalidOperation, which the order of the catch clauses checks.
    auto placeholder = TPdfVirtualObject::CreateVirtual(3);
    EXPECT_EQ(placeholder->ObjectKind(), okVirtual);
    EXPECT_EQ(Written(*placeholder), "3 0 R");
    try {
        placeholder->Create();
        FAIL() << "no exception";
    } catch (const EPdfInvalidOperation&) {
        FAIL() << "must be the base class";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "virtualObject must be create by CreateVirtual method.");
    }
}

// Create ignores the value of the object it is called on and returns a new default of the same
// class: zero, false, empty text or empty name, as a direct object with number -1 and generation
// 0.
TEST(PdfObject, CreateYieldsTheDefaultOfTheClass) {
    EXPECT_EQ(Written(TPdfNumber(7).Create()), "0");
    EXPECT_EQ(Written(TPdfBoolean(true).Create()), "false");
    EXPECT_EQ(Written(TPdfText("x").Create()), "()");
    EXPECT_EQ(Written(TPdfName("x").Create()), "/");
    EXPECT_EQ(Written(TPdfReal(1.5).Create()), "0");
    auto fresh = TPdfNumber(7).Create();
    EXPECT_EQ(fresh->ObjectKind(), okDirect);
    EXPECT_EQ(fresh->ObjectNumber(), -1);
    EXPECT_EQ(fresh->GenerationNumber(), 0);
}

struct RealCase {
    double Value;
    const char* Expected;
};

class PdfReal : public testing::TestWithParam<RealCase> {};

// Values are rounded to two decimals, then trailing zeros and the point are dropped: 0.125 gives
// "0.13", 595.999 gives "596", 0.004 and -0.004 give "0", and 1e9 is written in full without an
// exponent.
TEST_P(PdfReal, FormatsTwoDecimals) {
    EXPECT_EQ(FormatPdfReal(GetParam().Value), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Values, PdfReal,
                         testing::Values(RealCase{0.125, "0.13"}, RealCase{10.5, "10.5"},
                                         RealCase{100, "100"}, RealCase{0.004, "0"},
                                         RealCase{-0.125, "-0.12"}, RealCase{-1.234, "-1.22"},
                                         RealCase{595.999, "596"}, RealCase{0.5, "0.5"},
                                         RealCase{-0.004, "0"}, RealCase{842, "842"},
                                         RealCase{1e9, "1000000000"}));

// A comma as the decimal separator, whatever locales the machine has installed.
struct CommaDecimal : std::numpunct<char> {
    // Overriding do_decimal_point yields a comma separator without needing any installed locale.
    char do_decimal_point() const override { return ','; }
};

// Makes a German C locale active: the installed one, or one compiled into a
// temporary folder when the machine has the locale sources but not the locale.
bool SetGermanCLocale(const testsupport::TempDir& dir) {
    // If de_DE.UTF-8 is not installed, localedef compiles it into dir and LOCPATH points setlocale
    // there while it loads; the result is false when either step fails.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return true;
    const auto made = testsupport::RunCommand(
        {"localedef", "-i", "de_DE", "-f", "UTF-8", dir.file("de_DE.UTF-8")});
    if (made.ExitCode != 0) return false;
    setenv("LOCPATH", dir.path().c_str(), 1);
    const bool ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    return ok;
}

TEST(PdfRealLocale, CommaDecimalLocaleDoesNotLeakIntoOutput) {
    // The C++ global locale is switched first and the C locale saved after it; both are restored
    // at the end in reverse order.
    const std::locale saved = std::locale::global(std::locale(std::locale(), new CommaDecimal));
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    testsupport::TempDir dir;
    if (SetGermanCLocale(dir)) {
        // When the German C locale loaded, localeconv confirms the comma really is in effect, so
        // the checks below test something.
        EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    } else {
        std::cerr << "no German C locale here; checking the C++ locale only\n";
    }
    // Whichever locale is active, the output must keep '.' as its decimal separator.
    EXPECT_EQ(FormatPdfReal(10.5), "10.5");
    EXPECT_EQ(FormatPdfReal(0.125), "0.13");
    EXPECT_EQ(FormatPdfReal(-1.234), "-1.22");
    EXPECT_EQ(Written(TPdfReal::CreateReal(0.5)), "0.5");
    EXPECT_EQ(Written(TPdfReal::CreateReal(1234.25)), "1234.25");
    std::setlocale(LC_ALL, savedC.c_str());
    std::locale::global(saved);
}

TEST(PdfFreeRoutines, HexAndPrefixAndType) {
    // HexBytes writes two uppercase hex digits per byte, zero bytes included: two bytes give four
    // digits.
    EXPECT_EQ(HexBytes("en"), "656E");
    EXPECT_EQ(HexBytes(std::string("\x00\xff", 2)), "00FF");
    EXPECT_EQ(UnicodeTextPrefix(), "FEFF001B656E001B");
    TMemoryStream out;
    WriteRaw(out, "BT\n");
    EXPECT_EQ(out.ToString(), "BT\n");

    auto dict = TPdfDictionary::CreateDictionary(nullptr);
    // DictType gives the /Type name, or an empty string when that entry is absent.
    EXPECT_EQ(DictType(*dict), "");
    dict->PutName("Type", "Page");
    EXPECT_EQ(DictType(*dict), "Page");
}

TEST(PdfFreeRoutines, CurrentPdfDateFollowsTheClock) {
    // With a fixed clock the string is "D:" followed by four digits of year and two each of month,
    // day, hour, minute and second; the real clock gives the same 16 characters.
    SetFixedClock(TCivilTime{2024, 3, 7, 9, 5, 1});
    EXPECT_EQ(CurrentPdfDate(), "D:20240307090501");
    SetFixedClock(std::nullopt);
    EXPECT_EQ(CurrentPdfDate().size(), 16u);
}

// HasMultiByteChar and UnicodeHex read bytes by the active code page, so the same two bytes count
// as multibyte under Shift-JIS and not under the single-byte page.
TEST(PdfFreeRoutines, MultiByteTestFollowsTheCodePage) {
    const std::string sjis = "\x82\xA0"; // "あ" in Shift-JIS
    {
        CodePageScope scope(TCodePage::cpShiftJIS);
        EXPECT_TRUE(HasMultiByteChar(sjis));
        EXPECT_FALSE(HasMultiByteChar("abc\xA0")); // half-width katakana is single
        EXPECT_EQ(UnicodeHex(sjis), "3042");
    }
    {
        CodePageScope scope(TCodePage::cpGBK);
        EXPECT_TRUE(HasMultiByteChar("\xC4\xE3")); // "你"
        EXPECT_EQ(UnicodeHex("\xC4\xE3"), "4F60");
    }
    {
        CodePageScope scope(TCodePage::cpSingleByte);
        EXPECT_FALSE(HasMultiByteChar(sjis));
        EXPECT_EQ(UnicodeHex("\x80"), "20AC");
    }
    {
        CodePageScope scope(TCodePage::cpUTF8);
        EXPECT_TRUE(HasMultiByteChar("\xC3\xA9"));
        EXPECT_FALSE(HasMultiByteChar("plain"));
        // A lone UTF-8 lead byte has no conversion, so UnicodeHex yields an empty string.
        EXPECT_EQ(UnicodeHex("\xC3"), "");
    }
}

} // namespace
