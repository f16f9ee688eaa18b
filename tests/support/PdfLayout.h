#pragma once
// Checks the byte layout of a whole PDF file as the writer produces it.

#include <string>

namespace testsupport {

// Empty when the file is laid out right: the 11-byte header, objects 1..N-1 back
// to back from offset 11, each starting with "i 0 obj\r\n" at the offset its
// cross-reference line records and ending with "\r\nendobj\r\n"; one section
// "xref\r\n0 N\r\n" of 20-byte lines, entry 0 free; a trailer with Size N first;
// startxref at the "xref" keyword; "%%EOF\r\n" last. Otherwise the first fault.
std::string PdfLayoutFault(const std::string& pdf);

} // namespace testsupport
