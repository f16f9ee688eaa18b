/*
 * Checks that a PDF string has one exact byte layout and returns the name of the first check that
 * fails, or an empty string when all pass. It requires a version 1.2 header and CRLF line ends.
 * There must be a single xref section whose 20-byte entries list objects 1 to count-1 in order.
 * The objects must lie back to back from byte 11 up to the xref table.
 */
#include "support/PdfLayout.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace testsupport {
namespace {

bool ReadNumber(std::string_view text, long long& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number; trailing characters such as a space make it fail.
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool StartsAt(std::string_view pdf, long long offset, std::string_view text) {
    return offset >= 0 && static_cast<std::size_t>(offset) <= pdf.size() &&
           pdf.substr(static_cast<std::size_t>(offset), text.size()) == text;
}

bool EndsAt(std::string_view pdf, long long end, std::string_view text) {
    return end >= static_cast<long long>(text.size()) &&
           pdf.substr(static_cast<std::size_t>(end) - text.size(), text.size()) == text;
}

} // namespace

std::string PdfLayoutFault(const std::string& file) {
    const std::string_view pdf = file;
    if (!StartsAt(pdf, 0, "%PDF-1.2 \r\n")) return "header";
    if (!EndsAt(pdf, static_cast<long long>(pdf.size()), "\r\n%%EOF\r\n")) return "end of file";
    const auto startxref = pdf.rfind("\r\nstartxref\r\n");
    if (startxref == std::string_view::npos) return "no startxref";
    // 13 is the length of CRLF, startxref and CRLF, so the address starts right after it.
    const auto addressStart = startxref + 13;
    const auto addressEnd = pdf.find("\r\n", addressStart);
    long long xref = 0;
    if (!ReadNumber(pdf.substr(addressStart, addressEnd - addressStart), xref))
        return "startxref value";
    // The address line's CRLF plus the 7 bytes of %%EOF and CRLF must end the file exactly.
    if (addressEnd + 2 + 7 != pdf.size()) return "bytes after %%EOF";
    if (!StartsAt(pdf, xref, "xref\r\n0 ")) return "startxref does not point at xref";
    // Adding 8 skips xref, CRLF and "0 ", which leaves the entry count of the only subsection.
    const auto countStart = static_cast<std::size_t>(xref) + 8;
    const auto countEnd = pdf.find("\r\n", countStart);
    long long count = 0;
    if (!ReadNumber(pdf.substr(countStart, countEnd - countStart), count) || count < 1)
        return "entry count";
    const std::size_t linesStart = countEnd + 2;
    if (pdf.substr(linesStart, 20) != "0000000000 65535 f\r\n") return "free entry";
    std::vector<long long> offsets;
    for (long long i = 1; i < count; ++i) {
        // Entry i starts 20*i bytes after the free entry 0; e.g. with count 3 the trailer follows
        // at linesStart + 60.
        const std::string_view line = pdf.substr(linesStart + 20 * i, 20);
        if (line.size() != 20 || line.substr(10, 10) != " 00000 n\r\n")
            return "line of entry " + std::to_string(i);
        long long offset = 0;
        if (!ReadNumber(line.substr(0, 10), offset)) return "offset of entry " + std::to_string(i);
        offsets.push_back(offset);
    }
    const std::size_t trailer = linesStart + 20 * static_cast<std::size_t>(count);
    const std::string sizeLine = "trailer\r\n<<\r\n/Size " + std::to_string(count) + "\r\n";
    if (!StartsAt(pdf, static_cast<long long>(trailer), sizeLine)) return "trailer Size";
    // 11 is the length of the header, where object 1 must begin. Each object must end with endobj
    // and CRLF exactly where the next one starts, and the last one right before xref.
    long long expected = 11;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        if (offsets[i] != expected) return "object " + number + " is not back to back";
        if (!StartsAt(pdf, offsets[i], number + " 0 obj\r\n"))
            return "object " + number + " header";
        expected = i + 1 < offsets.size() ? offsets[i + 1] : xref;
        if (!EndsAt(pdf, expected, "\r\nendobj\r\n")) return "object " + number + " end";
    }
    if (offsets.empty() && xref != 11) return "xref after an empty body";
    return {};
}

} // namespace testsupport
