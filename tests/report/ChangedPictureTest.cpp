// A picture loaded from a file is copied from that file when the document is
// written; a file changed since then ends the job and leaves the previous PDF.

#include "report/PRJpegImage.h"

#include "platform/Exception.h"
#include "support/JpegFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ReportFile, AJpegChangedBeforeWritingFailsNamingItAndKeepsThePreviousFile) {
    testsupport::TempDir dir;
    const std::string jpegPath = dir.file("scan.jpg");
    const std::string pdfPath = dir.file("scan.pdf");
    testsupport::WriteFile(pdfPath, "the previous PDF");
    // The bytes written are kept, so the file can be changed below by appending to them.
    const std::string bytes = testsupport::WriteJpeg(jpegPath);

    TComponent owner;
    auto* page = owner.CreateComponent<TPRPage>();
    auto* panel = owner.CreateComponent<TPRLayoutPanel>();
    panel->SetParent(page);
    auto* item = owner.CreateComponent<TPRJpegImage>();
    item->SetParent(panel);
    item->SetName("PDF_J0");
    item->Picture().LoadFromFile(jpegPath);
    TPReport report;
    report.SetFileName(pdfPath);
    report.BeginDocument();
    report.PrintPage(*page);
    // Changed after the page is printed and before EndDocument, which is when the picture's file
    // is read again.
    testsupport::WriteFile(jpegPath, bytes + "edited");

    try {
        report.EndDocument();
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read file \"" + jpegPath +
                                             "\": the file has changed since it was loaded");
    }
    EXPECT_EQ(testsupport::ReadFile(pdfPath), "the previous PDF");
    // The JPEG and the PDF are the only entries, so the failed write left no temporary beside
    // them.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 2) << "nothing left beside the two files";
}
