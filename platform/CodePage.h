#pragma once
// The active code page: how the 8-bit texts of the writer are to be read.
// Linux has no system-wide "ANSI code page"; the program picks one from the
// locale at start (LC_ALL, LC_CTYPE, LANG) and may set it explicitly.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class TCodePage {
    cpSingleByte, // Windows-1252: every byte is a single byte
    cpShiftJIS,   // CP932: lead bytes 0x81-0x9F and 0xE0-0xFC
    cpGBK,        // CP936: lead bytes 0x81-0xFE
    cpUTF8,       // any non-ASCII byte makes a text multibyte; never lead/trail for fonts
};

enum class TByteType { btSingleByte, btLeadByte, btTrailByte };

TCodePage ActiveCodePage();
void SetActiveCodePage(TCodePage codePage);
// The code page a locale name such as "ja_JP.SJIS" or "en_US.UTF-8" implies.
TCodePage CodePageFromLocale(std::string_view localeName);
// Reads LC_ALL, LC_CTYPE, LANG (the first set one) and makes its code page active.
void SetActiveCodePageFromEnvironment();

// True when the active code page is one of the double-byte ones (CP932, CP936).
bool IsDoubleByteCodePage();
bool IsLeadByte(unsigned char byte);
// Classifies the byte at the 0-based index by the lead-byte ranges of the
// active code page (a zero byte is single; a byte after an odd run of lead
// bytes is a trail byte).
TByteType ByteTypeAt(std::string_view text, std::size_t index);

// The text converted from the active code page to UTF-16 code units, or
// nothing when it is not valid in that code page.
std::optional<std::u16string> AnsiToUtf16(std::string_view text);
