/*
 * Chooses the active code page, classifies the bytes of the double-byte code pages and converts
 * text to UTF-16 through iconv. The active page is a function-local static, filled on first use
 * from LC_ALL, LC_CTYPE or LANG unless SetActiveCodePage overrides it. IsLeadByte, ByteTypeAt and
 * AnsiToUtf16 all read that shared value. AnsiToUtf16 takes a converter from a per-code-page cache
 * that opens each one lazily.
 */
#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <iconv.h>

namespace {

std::string NormalisedCharset(std::string_view localeName) {
    // "ja_JP.Shift_JIS@euro" -> "shiftjis": the codeset, lower case, without separators.
    const auto dot = localeName.find('.');
    // A locale name without a dot, such as "C", gives the empty charset and so the single-byte
    // page.
    if (dot == std::string_view::npos) return {};
    std::string_view charset = localeName.substr(dot + 1);
    charset = charset.substr(0, charset.find('@'));
    std::string out;
    for (const char c : charset) {
        if (c == '-' || c == '_') continue;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool IsOneOf(const std::string& value, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), value) != names.end();
}

TCodePage CodePageFromEnvironment() {
    // The first variable that is set and non-empty decides, even when its charset maps to the
    // single-byte page.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return CodePageFromLocale(value);
    }
    return TCodePage::cpSingleByte;
}

TCodePage& ActiveCodePageRef() {
    static TCodePage active = CodePageFromEnvironment();
    return active;
}

const char* IconvName(TCodePage codePage) {
    switch (codePage) {
    case TCodePage::cpShiftJIS:
        return "CP932";
    case TCodePage::cpGBK:
        return "CP936";
    case TCodePage::cpUTF8:
        return "UTF-8";
    case TCodePage::cpSingleByte:
        return "CP1252";
    }
    return "CP1252";
}

// One converter per code page, opened on first use and kept for the program's life.
iconv_t ConverterFor(TCodePage codePage) {
    // Slots are indexed by the code page's value. A failed iconv_open leaves the slot at -1, so
    // the next call tries to open it again.
    static std::array<iconv_t, 4> converters = [] {
        std::array<iconv_t, 4> none;
        none.fill(reinterpret_cast<iconv_t>(-1));
        return none;
    }();
    iconv_t& converter = converters[static_cast<std::size_t>(codePage)];
    if (converter == reinterpret_cast<iconv_t>(-1))
        converter = iconv_open("UTF-16BE", IconvName(codePage));
    return converter;
}

std::optional<std::string> ConvertToUtf16BE(iconv_t converter, std::string_view text) {
    // The input is copied because iconv takes non-const pointers. Four output bytes per input
    // byte, plus four, is room for the largest UTF-16 form any byte can yield. A shortfall would
    // make iconv fail and the function return nullopt.
    iconv(converter, nullptr, nullptr, nullptr, nullptr); // a fresh shift state
    std::string input(text);
    std::string output(text.size() * 4 + 4, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    // Flushes any pending shift state into the output; invalid or incomplete input has already
    // failed the first call.
    if (iconv(converter, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    output.resize(output.size() - outLeft);
    return output;
}

} // namespace

TCodePage ActiveCodePage() {
    return ActiveCodePageRef();
}

void SetActiveCodePage(TCodePage codePage) {
    ActiveCodePageRef() = codePage;
}

TCodePage CodePageFromLocale(std::string_view localeName) {
    const std::string charset = NormalisedCharset(localeName);
    // The normalised charset ignores case and separators, so "UTF-8" and "utf8" both match; an
    // unlisted charset falls back to the single-byte page.
    if (IsOneOf(charset, {"utf8"})) return TCodePage::cpUTF8;
    if (IsOneOf(charset, {"sjis", "shiftjis", "cp932", "windows31j", "mskanji", "ibm943"}))
        return TCodePage::cpShiftJIS;
    if (IsOneOf(charset, {"gbk", "cp936", "gb2312", "euccn"})) return TCodePage::cpGBK;
    return TCodePage::cpSingleByte;
}

void SetActiveCodePageFromEnvironment() {
    SetActiveCodePage(CodePageFromEnvironment());
}

bool IsDoubleByteCodePage() {
    const TCodePage active = ActiveCodePage();
    return active == TCodePage::cpShiftJIS || active == TCodePage::cpGBK;
}

bool IsLeadByte(unsigned char byte) {
    switch (ActiveCodePage()) {
    case TCodePage::cpShiftJIS:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case TCodePage::cpGBK:
        return byte >= 0x81 && byte <= 0xFE;
    // These pages never report lead bytes, so ByteTypeAt gives single-byte for every byte under
    // them.
    case TCodePage::cpUTF8:
    case TCodePage::cpSingleByte:
        return false;
    }
    return false;
}

TByteType ByteTypeAt(std::string_view text, std::size_t index) {
    if (index >= text.size() || text[index] == '\0') return TByteType::btSingleByte;
    // Walking back over the run of lead-range bytes before the index tells
    // where the characters start without scanning the text from its beginning.
    std::size_t leadRun = 0;
    // Lead-range bytes pair off from the start of such a run. Example in GBK with bytes 81 81 81:
    // at index 2 the run is 2, an even count, so byte 2 is a lead byte; at index 1 the run is 1,
    // so byte 1 is a trail byte.
    while (leadRun < index && IsLeadByte(static_cast<unsigned char>(text[index - leadRun - 1])))
        ++leadRun;
    if (leadRun % 2 == 1) return TByteType::btTrailByte;
    return IsLeadByte(static_cast<unsigned char>(text[index])) ? TByteType::btLeadByte
                                                               : TByteType::btSingleByte;
}

std::optional<std::u16string> AnsiToUtf16(std::string_view text) {
    const iconv_t converter = ConverterFor(ActiveCodePage());
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    const auto bytes = ConvertToUtf16BE(converter, text);
    if (!bytes) return std::nullopt;
    std::u16string units;
    units.reserve(bytes->size() / 2);
    // Joins each byte pair high byte first into one code unit; the sizing of the loop ignores an
    // odd final byte.
    for (std::size_t i = 0; i + 1 < bytes->size(); i += 2) {
        units += static_cast<char16_t>((static_cast<unsigned char>((*bytes)[i]) << 8) |
                                       static_cast<unsigned char>((*bytes)[i + 1]));
    }
    return units;
}
