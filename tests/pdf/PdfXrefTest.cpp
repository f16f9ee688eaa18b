/*
 * Checks the cross-reference part of the writer: the fixed-width line of each entry, the numbers
 * the table gives objects as they are registered, what it refuses, and the exact bytes of the xref
 * section, header and trailer. A table starts with entry 0, the free entry, so the first
 * registered object is number 1 and the entry count is one more than the objects.
 */
#include "pdf/PdfDoc.h"

#include "support/PdfLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(PdfXrefEntry, Lines) {
    // An entry with no object is the free one, with offset -1 and generation 65535.
    TPdfXrefEntry free(nullptr);
    EXPECT_EQ(free.AsLine(), "0000000000 65535 f");
    EXPECT_EQ(free.EntryType(), "f");
    EXPECT_EQ(free.ByteOffset(), -1);

    TPdfXrefEntry used(TPdfNull().Create());
    EXPECT_EQ(used.AsLine(), "0000000000 00000 n"); // not written yet
    // Offsets are padded to ten digits; wider offsets are written in full, eleven digits for
    // 12345678901.
    used.SetByteOffset(11);
    EXPECT_EQ(used.AsLine(), "0000000011 00000 n");
    used.SetByteOffset(1234567);
    EXPECT_EQ(used.AsLine(), "0001234567 00000 n");
    // Offsets past 2 GiB stay exact.
    used.SetByteOffset(5'000'000'000);
    EXPECT_EQ(used.AsLine(), "5000000000 00000 n");
    used.SetByteOffset(12'345'678'901);
    EXPECT_EQ(used.AsLine(), "12345678901 00000 n");
}

TEST(PdfXref, NumbersObjectsInRegistrationOrder) {
    TPdfXref xref;
    EXPECT_EQ(xref.EntryCount(), 1);
    EXPECT_EQ(xref.ObjectByNumber(0), nullptr);
    // Registering makes the object indirect and numbers it by position, so it then writes as a
    // reference.
    TPdfObject* first = xref.AddObject(TPdfNumber::CreateNumber(1));
    TPdfObject* second = xref.AddObject(TPdfNumber::CreateNumber(2));
    EXPECT_EQ(first->ObjectNumber(), 1);
    EXPECT_EQ(first->ObjectKind(), okIndirect);
    EXPECT_EQ(second->ObjectNumber(), 2);
    EXPECT_EQ(xref.ObjectByNumber(2), second);
    EXPECT_EQ(xref.EntryAt(1).Value(), first);
    EXPECT_EQ(xref.EntryAt(1).EntryType(), "n");
    TMemoryStream out;
    first->WriteTo(out);
    EXPECT_EQ(out.ToString(), "1 0 R");
}

// A registered indirect object and a virtual object are both refused, leaving the count at 2 and
// the number already given unchanged.
TEST(PdfXref, RefusesWhatIsNotDirect) {
    TPdfXref xref;
    TPdfObject* registered = xref.AddObject(TPdfNumber::CreateNumber(1));
    try {
        // The table keeps its object; the refused handle must not free it.
        xref.AddObject(std::unique_ptr<TPdfObject>(registered));
        FAIL() << "no exception";
    } catch (const EPdfInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "AddObject --wrong object type.");
    }
    EXPECT_THROW(xref.AddObject(TPdfVirtualObject::CreateVirtual(1)), EPdfInvalidOperation);
    EXPECT_EQ(xref.EntryCount(), 2);
    EXPECT_EQ(registered->ObjectNumber(), 1);
    // Only numbers 0 and 1 exist, so 2 and -1 are out of range.
    EXPECT_THROW(xref.ObjectByNumber(2), EListError);
    EXPECT_THROW(xref.EntryAt(-1), EListError);
}

// The section header "0 2" gives the first number and the entry count; each entry line ends with
// CR LF.
TEST(PdfXref, SectionLines) {
    TPdfXref xref;
    xref.AddObject(TPdfNull().Create());
    xref.EntryAt(1).SetByteOffset(11);
    TMemoryStream out;
    xref.WriteTo(out);
    EXPECT_EQ(out.ToString(), "xref\r\n0 2\r\n0000000000 65535 f\r\n0000000011 00000 n\r\n");
}

TEST(PdfHeaderTrailer, Bytes) {
    TMemoryStream out;
    TPdfHeader().WriteTo(out);
    EXPECT_EQ(out.ToString(), "%PDF-1.2 \r\n");

    TPdfXref xref;
    TPdfObject* catalog = xref.AddObject(TPdfDictionary::CreateDictionary(&xref));
    // The trailer puts Size first in its dictionary; Root is added after it and written as a
    // reference.
    TPdfTrailer trailer(xref);
    EXPECT_EQ(trailer.TrailerDict().ElementAt(0).Key().Value(), "Size");
    trailer.TrailerDict().Put("Root", *catalog);
    trailer.SetXrefAddress(1234);
    TMemoryStream tail;
    trailer.WriteTo(tail);
    EXPECT_EQ(tail.ToString(),
              "trailer\r\n<<\r\n/Size 0\r\n/Root 1 0 R\r\n>>\r\nstartxref\r\n1234\r\n%%EOF\r\n");
}

} // namespace
