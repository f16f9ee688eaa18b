/*
 * Checks the process-wide active code page from four sides: the page a locale name implies, the
 * page chosen from the locale environment variables, how each byte of a string is classed as
 * single, lead or trail, and conversion to UTF-16. IsLeadByte, ByteTypeAt and AnsiToUtf16 take no
 * page argument and read whichever page is active. Each test therefore first sets a page through a
 * CodePageScope, which puts the previous page back when the block ends. LocaleEnvironment does the
 * same for the variables that SetActiveCodePageFromEnvironment reads.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

class CodePageScope {
public:
    // The page to restore is read in the initialiser, before switching, so nested scopes unwind to
    // the outer page.
    explicit CodePageScope(TCodePage codePage) : Saved(ActiveCodePage()) {
        SetActiveCodePage(codePage);
    }
    ~CodePageScope() { SetActiveCodePage(Saved); }

private:
    TCodePage Saved;
};

struct LocaleCase {
    const char* Locale;
    TCodePage Expected;
};

class LocaleName : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleName, ImpliesCodePage) {
    EXPECT_EQ(CodePageFromLocale(GetParam().Locale), GetParam().Expected) << GetParam().Locale;
}

// The codeset after the dot decides, in several spellings and letter cases: SJIS, Shift_JIS and
// CP932 all give Shift_JIS, gb2312 gives GBK, and utf8 with an @ modifier still gives UTF-8. A
// name with no codeset, an unknown codeset such as ISO-8859-1, or an empty name gives
// cpSingleByte.
INSTANTIATE_TEST_SUITE_P(Names, LocaleName,
                         testing::Values(LocaleCase{"ja_JP.SJIS", TCodePage::cpShiftJIS},
                                         LocaleCase{"ja_JP.Shift_JIS", TCodePage::cpShiftJIS},
                                         LocaleCase{"ja_JP.CP932", TCodePage::cpShiftJIS},
                                         LocaleCase{"zh_CN.GBK", TCodePage::cpGBK},
                                         LocaleCase{"zh_CN.gb2312", TCodePage::cpGBK},
                                         LocaleCase{"en_US.UTF-8", TCodePage::cpUTF8},
                                         LocaleCase{"ja_JP.utf8@cjk", TCodePage::cpUTF8},
                                         LocaleCase{"C.UTF-8", TCodePage::cpUTF8},
                                         LocaleCase{"C", TCodePage::cpSingleByte},
                                         LocaleCase{"POSIX", TCodePage::cpSingleByte},
                                         LocaleCase{"de_DE.ISO-8859-1", TCodePage::cpSingleByte},
                                         LocaleCase{"", TCodePage::cpSingleByte}));

// Sets the locale variables for one test and puts the old values back.
class LocaleEnvironment {
public:
    // A null value unsets the variable rather than setting it empty, so the tests can tell the two
    // apart.
    LocaleEnvironment(const char* lcAll, const char* lcCtype, const char* lang) {
        Set("LC_ALL", lcAll);
        Set("LC_CTYPE", lcCtype);
        Set("LANG", lang);
    }
    ~LocaleEnvironment() {
        for (const auto& [name, value] : Saved) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }

private:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The setenv below may overwrite the memory getenv points to, so the old value is copied;
        // nullopt marks an unset variable, which the destructor unsets again.
        Saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> Saved;
};

TEST(CodePageEnvironment, FirstSetVariableDecides) {
    // Built with the current page, so it changes nothing now but restores that page after the
    // environment has changed it below.
    CodePageScope restore(ActiveCodePage());
    {
        LocaleEnvironment env("ja_JP.SJIS", "en_US.UTF-8", "zh_CN.GBK");
        SetActiveCodePageFromEnvironment();
        EXPECT_EQ(ActiveCodePage(), TCodePage::cpShiftJIS);
    }
    {
        LocaleEnvironment env("", "zh_CN.GBK", "ja_JP.SJIS"); // an empty value counts as unset
        SetActiveCodePageFromEnvironment();
        EXPECT_EQ(ActiveCodePage(), TCodePage::cpGBK);
    }
    {
        LocaleEnvironment env(nullptr, nullptr, "en_GB.UTF-8");
        SetActiveCodePageFromEnvironment();
        EXPECT_EQ(ActiveCodePage(), TCodePage::cpUTF8);
    }
    {
        // With none of the three set the page falls back to single-byte, as for the locale "C".
        LocaleEnvironment env(nullptr, nullptr, nullptr);
        SetActiveCodePageFromEnvironment();
        EXPECT_EQ(ActiveCodePage(), TCodePage::cpSingleByte);
    }
}

TEST(CodePageBytes, ShiftJisLeadBytes) {
    CodePageScope scope(TCodePage::cpShiftJIS);
    EXPECT_TRUE(IsDoubleByteCodePage());
    // These are the ends of both lead ranges, 0x81–0x9F and 0xE0–0xFC; the next loop checks the
    // bytes just outside them, plus 0x00, 0x41 and 0xFF.
    for (int byte : {0x81, 0x9F, 0xE0, 0xFC})
        EXPECT_TRUE(IsLeadByte(byte)) << byte;
    for (int byte : {0x00, 0x41, 0x80, 0xA0, 0xA1, 0xDF, 0xFD, 0xFF})
        EXPECT_FALSE(IsLeadByte(byte)) << byte;
}

TEST(CodePageBytes, GbkLeadBytes) {
    CodePageScope scope(TCodePage::cpGBK);
    EXPECT_TRUE(IsDoubleByteCodePage());
    EXPECT_TRUE(IsLeadByte(0x81));
    EXPECT_TRUE(IsLeadByte(0xFE));
    EXPECT_FALSE(IsLeadByte(0x80));
    EXPECT_FALSE(IsLeadByte(0xFF));
}

TEST(CodePageBytes, SingleByteAndUtf8HaveNoLeadBytes) {
    for (const TCodePage codePage : {TCodePage::cpSingleByte, TCodePage::cpUTF8}) {
        CodePageScope scope(codePage);
        EXPECT_FALSE(IsDoubleByteCodePage());
        for (int byte = 0; byte < 256; ++byte)
            EXPECT_FALSE(IsLeadByte(byte));
        // With no lead bytes every byte is single, even the second byte of a Shift_JIS pair.
        EXPECT_EQ(ByteTypeAt("\x93\xFA", 1), TByteType::btSingleByte);
    }
}

TEST(CodePageBytes, ByteTypesUnderShiftJis) {
    CodePageScope scope(TCodePage::cpShiftJIS);
    // "A", 日 (93 FA), a trail byte in the lead range: 亜 (88 9F), "B", a lone lead byte.
    const std::string text = "A\x93\xFA\x88\x9F"
                             "B\x93";
    // Index 4 (0x9F) is a trail although 0x9F is also a lead value, because index 3 opened a pair;
    // index 6 is still a lead byte with nothing after it.
    const TByteType expected[] = {TByteType::btSingleByte, TByteType::btLeadByte,
                                  TByteType::btTrailByte,  TByteType::btLeadByte,
                                  TByteType::btTrailByte,  TByteType::btSingleByte,
                                  TByteType::btLeadByte};
    for (std::size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(ByteTypeAt(text, i), expected[i]) << i;
    // A zero byte is single, even after a lead byte.
    EXPECT_EQ(ByteTypeAt(std::string("\x93\0", 2), 1), TByteType::btSingleByte);
    // Two lead-range characters in a row: 亜亜 = 88 9F 88 9F.
    const std::string pairs = "\x88\x9F\x88\x9F";
    // Bytes must be paired from the start: index 1 is a trail, so index 2 opens a new pair,
    // whereas looking only at the byte before (0x9F, a lead value) would call it a trail.
    EXPECT_EQ(ByteTypeAt(pairs, 2), TByteType::btLeadByte);
    EXPECT_EQ(ByteTypeAt(pairs, 3), TByteType::btTrailByte);
}

TEST(CodePageConversion, ToUtf16) {
    {
        CodePageScope scope(TCodePage::cpShiftJIS);
        EXPECT_EQ(AnsiToUtf16("A\x93\xFA"), std::u16string(u"A\u65E5"));
        // A lead byte with no trail fails the whole conversion instead of giving a partial string.
        EXPECT_EQ(AnsiToUtf16("\x93"), std::nullopt);
    }
    {
        CodePageScope scope(TCodePage::cpGBK);
        EXPECT_EQ(AnsiToUtf16("\xC4\xE3\xBA\xC3"), std::u16string(u"\u4F60\u597D"));
    }
    {
        CodePageScope scope(TCodePage::cpUTF8);
        EXPECT_EQ(AnsiToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\U0001F600"));
        // 0xC3 needs a continuation byte and '(' is not one, so the result is nullopt.
        EXPECT_EQ(AnsiToUtf16("\xC3("), std::nullopt);
    }
    {
        CodePageScope scope(TCodePage::cpSingleByte);
        // 0x80 must come out as U+20AC, so this page is not a plain widening of each byte to the
        // same code point.
        EXPECT_EQ(AnsiToUtf16("\x80\xE9"), std::u16string(u"\u20AC\u00E9"));
        EXPECT_EQ(AnsiToUtf16(""), std::u16string());
    }
}

} // namespace
