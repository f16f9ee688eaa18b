/*
 * Turns outside text into a single printable line. ShownSafely walks the text one UTF-8 sequence
 * at a time. DecodeUtf8 decides whether a sequence is valid, and IsInvisibleControl decides
 * whether a valid character needs an escape. WithNameShownSafely uses ShownSafely to rewrite each
 * occurrence of a name inside an already-built message.
 */
#include "platform/SafeText.h"

#include <cstdint>

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendHex(std::string& out, std::uint32_t value, int digits) {
    // Emits the most significant nibble first, so value 0x1B with 2 digits gives "1B" and with 4
    // digits gives "001B".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kHex[(value >> shift) & 0xF];
}

// The length of the UTF-8 sequence at the start of `text` and its code point;
// 0 when the bytes there are no valid UTF-8 (overlong forms and surrogates
// included).
std::size_t DecodeUtf8(std::string_view text, std::uint32_t& codePoint) {
    // Reads bytes as unsigned so that lead bytes of 0x80 and above compare correctly on platforms
    // where char is signed.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // Leads 0xC0 and 0xC1 fall to the else branch, because they could only start overlong
        // two-byte forms.
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid, so a truncated tail is escaped
    // byte by byte.
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits. For E2 80 AE, 0x2 becomes 0x80 and then 0x202E.
        codePoint = codePoint << 6 | (byte(i) & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // The minimum rejects overlong forms such as E0 80 80, which decodes to 0 but is below 0x800.
    // The 0x10FFFF limit rejects leads like F4 90.
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) return 0;
    return length;
}

// Characters that move the cursor, steer a terminal or reorder what follows
// them on screen.
bool IsInvisibleControl(std::uint32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x061C ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

} // namespace

std::string ShownSafely(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        std::uint32_t c = 0;
        const std::size_t length = DecodeUtf8(text, c);
        // Only the first byte is escaped and skipped, so decoding resumes at the next byte and any
        // valid text after a bad byte is kept.
        if (length == 0) {
            out += "\\x";
            AppendHex(out, static_cast<unsigned char>(text[0]), 2);
            text.remove_prefix(1);
            continue;
        }
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (IsInvisibleControl(c)) {
            out += "\\u";
            AppendHex(out, c, 4);
        } else {
            // Copies the original bytes, not a re-encoding, so printable characters come out byte
            // for byte as they went in.
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

std::string WithNameShownSafely(std::string message, std::string_view name) {
    if (name.empty()) return message;
    const std::string shown = ShownSafely(name);
    // When the name needs no escapes, the message is returned unchanged without searching it.
    if (shown == name) return message;
    // The search resumes after the inserted escaped text, so that text is not scanned again.
    for (auto at = message.find(name); at != std::string::npos;
         at = message.find(name, at + shown.size()))
        message.replace(at, name.size(), shown);
    return message;
}
