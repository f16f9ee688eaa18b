/*
 * Tests the navigation and metadata parts of a TPdfDoc: destinations, the outline tree, the
 * catalog and the information dictionary. Most tests run in OpenDocument, a document with outlines
 * switched on and one page added, whose fixed object numbers appear in the expected strings.
 * Objects are checked by serialising their values with ValueBytes and comparing exact bytes, so
 * key order and CRLF separators count. Outline dictionaries are compared after Save has been
 * called on them or their root. The code page and the clock are process-wide settings, each
 * changed for one test and restored afterwards.
 */
#include "pdf/PdfDoc.h"

#include "platform/Clock.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Unlike the image tests' helper, this checks only the message: any subclass of E passes, and an
// exception of another type is not caught here, so gtest reports it as uncaught.
template <class E>
void ExpectFailure(const std::function<void()>& call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

std::string ValueBytes(TPdfObject& object) {
    TMemoryStream stream;
    object.WriteValue(stream);
    return stream.ToString();
}

// Overload for values returned as a new array, such as a destination's GetValue, which is freed
// once written.
std::string ValueBytes(std::unique_ptr<TPdfArray> array) {
    return ValueBytes(*array);
}

class OpenDocument : public testing::Test {
protected:
    // Outlines are switched on before NewDocument, and the added page's number, 5, begins every
    // expected destination array below.
    void SetUp() override {
        Doc.SetUseOutlines(true);
        Doc.NewDocument();
        Doc.AddPage(); // object 5 with outlines
    }
    TPdfDoc Doc;
};

// ---------------------------------------------------------------- destinations

TEST_F(OpenDocument, NewDestination) {
    // A new destination points at the current page and starts as /XYZ with left 0, top 0 and zoom
    // 1; a Top of -5 reads back as -1 and is written as -1.
    TPdfDestination* dest = Doc.CreateDestination();
    EXPECT_EQ(dest->Page(), Doc.GetCanvas()->GetPage());
    EXPECT_EQ(ValueBytes(dest->GetValue()), "[5 0 R /XYZ 0 0 1 ]");
    dest->SetElement(TPdfDestination::Top, -5);
    EXPECT_EQ(dest->GetElement(TPdfDestination::Top), -1);
    dest->SetElement(TPdfDestination::Left, 72);
    dest->SetZoom(1.5f);
    EXPECT_EQ(ValueBytes(dest->GetValue()), "[5 0 R /XYZ 72 -1 1.5 ]");
}

struct DestinationCase {
    TPdfDestinationType Type;
    const char* Expected;
};

class DestinationArray : public OpenDocument,
                         public testing::WithParamInterface<DestinationCase> {};

// Sets all four coordinates and checks that each type writes only the ones it uses, in its own
// order. FitH and FitBH take Top, FitV and FitBV take Left, FitR takes left, bottom, right, top
// with the Bottom of -4 written as null, and Fit and FitB take none.
TEST_P(DestinationArray, ValuesFollowTheType) {
    TPdfDestination* dest = Doc.CreateDestination();
    dest->SetDestinationType(GetParam().Type);
    dest->SetElement(TPdfDestination::Left, 10);
    dest->SetElement(TPdfDestination::Top, 20);
    dest->SetElement(TPdfDestination::Right, 30);
    dest->SetElement(TPdfDestination::Bottom, -4);
    EXPECT_EQ(ValueBytes(dest->GetValue()), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Types, DestinationArray,
                         testing::Values(DestinationCase{dtXYZ, "[5 0 R /XYZ 10 20 1 ]"},
                                         DestinationCase{dtFit, "[5 0 R /Fit ]"},
                                         DestinationCase{dtFitH, "[5 0 R /FitH 20 ]"},
                                         DestinationCase{dtFitV, "[5 0 R /FitV 10 ]"},
                                         DestinationCase{dtFitR, "[5 0 R /FitR 10 null 30 20 ]"},
                                         DestinationCase{dtFitB, "[5 0 R /FitB ]"},
                                         DestinationCase{dtFitBH, "[5 0 R /FitBH 20 ]"},
                                         DestinationCase{dtFitBV, "[5 0 R /FitBV 10 ]"}));

TEST_F(OpenDocument, ZoomBounds) {
    TPdfDestination* dest = Doc.CreateDestination();
    // Zoom accepts 0 to 10 inclusive. A value outside that range throws with a message naming the
    // bound and leaves the earlier value, here 0.
    dest->SetZoom(10);
    EXPECT_EQ(dest->Zoom(), 10);
    dest->SetZoom(0);
    EXPECT_EQ(dest->Zoom(), 0);
    ExpectFailure<EPdfInvalidValue>([&] { dest->SetZoom(10.5f); },
                                    "Zoom property cannot set to over 10.");
    ExpectFailure<EPdfInvalidValue>([&] { dest->SetZoom(-0.1f); },
                                    "Zoom property cannot set to under 0.");
    EXPECT_EQ(dest->Zoom(), 0);
}

TEST_F(OpenDocument, PageHeight) {
    TPdfDestination* dest = Doc.CreateDestination();
    // The height follows the page's MediaBox: 842 by default and 500 after the canvas changes it.
    // Without a MediaBox it falls back to the document's NewPageHeight.
    EXPECT_EQ(dest->GetPageHeight(), 842);
    Doc.GetCanvas()->SetPageHeight(500);
    EXPECT_EQ(dest->GetPageHeight(), 500);
    Doc.GetCanvas()->GetPage()->Remove("MediaBox");
    EXPECT_EQ(dest->GetPageHeight(), Doc.NewPageHeight());
}

TEST(PdfDestination, NeedsAnOpenDocumentWithAPage) {
    // Each missing precondition fails with its own message: no document, a document never opened,
    // and an open document with no page yet.
    ExpectFailure<EPdfInvalidOperation>([] { TPdfDestination dest(nullptr); },
                                        "TPdfDestination --cannot destination object.");
    TPdfDoc doc;
    ExpectFailure<EPdfInvalidOperation>([&] { TPdfDestination dest(&doc); },
                                        "TPdfDestination --cannot destination object.");
    doc.NewDocument();
    ExpectFailure<EPdfInvalidOperation>([&] { doc.CreateDestination(); },
                                        "GetPage --the Page is nil");
}

// A wrapper that reports when it is freed.
class TCountingWrapper : public TPdfOwnedObject {
public:
    // Holds a reference, so the counter must outlive the wrapper.
    explicit TCountingWrapper(int& freed) : Freed(freed) {}
    ~TCountingWrapper() override { ++Freed; }

private:
    int& Freed;
};

TEST(PdfDestination, DocumentFreesDestinationsAndTheirWrappers) {
    // freed is declared before doc, so it is still alive while doc's destruction frees anything
    // left.
    int freed = 0;
    TPdfDoc doc;
    doc.SetUseOutlines(true);
    doc.NewDocument();
    doc.AddPage();
    doc.CreateDestination()->SetWrapper(std::make_unique<TCountingWrapper>(freed));
    doc.GetOutlineRoot()->AddChild("a")->SetWrapper(std::make_unique<TCountingWrapper>(freed));
    doc.GetOutlineRoot()->SetWrapper(std::make_unique<TCountingWrapper>(freed));
    // CloseDocument alone must free the wrappers of the destination, the outline entry and the
    // root, three in all.
    doc.CloseDocument();
    EXPECT_EQ(freed, 3);
}

// ---------------------------------------------------------------- outlines

TEST_F(OpenDocument, EmptyOutlineRoot) {
    TPdfOutlineRoot* root = Doc.GetOutlineRoot();
    // An empty root writes a zero count with no First or Last, and reports itself as opened.
    root->Save();
    EXPECT_EQ(ValueBytes(*root->Data()), "<<\r\n/Type /Outlines\r\n/Count 0\r\n>>");
    EXPECT_TRUE(root->Opened());
}

TEST_F(OpenDocument, ClosedEntryWritesNegativeCount) {
    // A new entry is closed by default, so its count of 3 is written negated. The entry knows its
    // parent, but the parent does not list it.
    TPdfOutlineEntry* entry = TPdfOutlineEntry::CreateEntry(Doc.GetOutlineRoot());
    entry->SetCount(3);
    entry->SetTitle("Closed");
    entry->Save();
    EXPECT_EQ(ValueBytes(*entry->Data()), "<<\r\n/Count -3\r\n/Title (Closed)\r\n>>");
    // CreateEntry alone does not link.
    EXPECT_EQ(Doc.GetOutlineRoot()->First(), nullptr);
    EXPECT_EQ(entry->Parent(), Doc.GetOutlineRoot());
}

TEST_F(OpenDocument, CreateEntryWithoutParentFails) {
    // The failed creation must throw the base Exception, not EPdfInvalidOperation, and must add no
    // entry to the cross-reference table. The derived handler comes first because the base handler
    // would otherwise catch it too.
    const int objects = Doc.Xref()->EntryCount();
    try {
        TPdfOutlineEntry::CreateEntry(nullptr);
        FAIL() << "no exception";
    } catch (const EPdfInvalidOperation&) {
        FAIL() << "must be the base class";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "CreateEntry --invalid parent.");
    }
    EXPECT_EQ(Doc.Xref()->EntryCount(), objects);
}

TEST_F(OpenDocument, AddChildLinksSiblingsAndParent) {
    TPdfOutlineRoot* root = Doc.GetOutlineRoot();
    TPdfDestination* dest = Doc.CreateDestination();
    // AddChild appends at the end of the parent's list and links the siblings both ways; the root
    // counts its three visible children.
    TPdfOutlineEntry* a = root->AddChild("A", dest, true);
    TPdfOutlineEntry* b = root->AddChild("B");
    TPdfOutlineEntry* c = root->AddChild("C");
    EXPECT_EQ(root->First(), a);
    EXPECT_EQ(root->Last(), c);
    EXPECT_EQ(a->Next(), b);
    EXPECT_EQ(b->Prev(), a);
    EXPECT_EQ(b->Next(), c);
    EXPECT_EQ(c->Prev(), b);
    EXPECT_EQ(c->Next(), nullptr);
    EXPECT_EQ(a->Prev(), nullptr);
    EXPECT_EQ(b->Parent(), root);
    EXPECT_EQ(root->Count(), 3);
    root->Save();
    // Object numbers are read after Save to build the expected references. The root has no Parent,
    // the middle item has both Prev and Next, only A has Dest because only A was given a
    // destination, and A, though opened, has Count 0 since it has no children.
    const int rootNumber = root->Data()->ObjectNumber();
    const int aNumber = a->Data()->ObjectNumber();
    const int bNumber = b->Data()->ObjectNumber();
    const int cNumber = c->Data()->ObjectNumber();
    auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
    EXPECT_EQ(ValueBytes(*root->Data()), "<<\r\n/Type /Outlines\r\n/Count 3\r\n/First " +
                                             ref(aNumber) + "\r\n/Last " + ref(cNumber) + "\r\n>>");
    EXPECT_EQ(ValueBytes(*b->Data()), "<<\r\n/Parent " + ref(rootNumber) +
                                          "\r\n/Count 0\r\n/Title (B)\r\n/Prev " + ref(aNumber) +
                                          "\r\n/Next " + ref(cNumber) + "\r\n>>");
    EXPECT_EQ(ValueBytes(*a->Data()), "<<\r\n/Parent " + ref(rootNumber) +
                                          "\r\n/Count 0\r\n/Title (A)\r\n/Dest [5 0 R /XYZ 0 0 1 ]"
                                          "\r\n/Next " +
                                          ref(bNumber) + "\r\n>>");
}

// An opened item counts the visible items below it, and Save writes a closed item's count negated.
// Worked: root 5 = open, o1, o2, o2a, closed. Opening closed adds c1 and c2, giving 7. Closing o2
// hides o2a, so open falls to 2 and root to 6. Closing open leaves open, closed, c1 and c2, giving
// 4.
TEST_F(OpenDocument, CountsFollowOpenedItems) {
    TPdfOutlineRoot* root = Doc.GetOutlineRoot();
    TPdfOutlineEntry* open = root->AddChild("open", nullptr, true);
    TPdfOutlineEntry* closed = root->AddChild("closed", nullptr, false);
    open->AddChild("o1");
    TPdfOutlineEntry* o2 = open->AddChild("o2", nullptr, true);
    o2->AddChild("o2a");
    closed->AddChild("c1");
    closed->AddChild("c2");
    // Visible: open, o1, o2, o2a, closed.
    EXPECT_EQ(root->Count(), 5);
    EXPECT_EQ(open->Count(), 3);
    EXPECT_EQ(o2->Count(), 1);
    EXPECT_EQ(closed->Count(), 2);

    closed->SetOpened(true);
    EXPECT_EQ(root->Count(), 7);
    o2->SetOpened(false);
    EXPECT_EQ(open->Count(), 2);
    EXPECT_EQ(root->Count(), 6);
    open->SetOpened(false);
    EXPECT_EQ(root->Count(), 4);
    // Adding under a closed item changes nothing above it.
    o2->AddChild("o2b");
    EXPECT_EQ(o2->Count(), 2);
    EXPECT_EQ(open->Count(), 2);
    EXPECT_EQ(root->Count(), 4);

    // Closed items carry negative counts and open items positive ones.
    root->Save();
    EXPECT_NE(ValueBytes(*open->Data()).find("/Count -2\r\n"), std::string::npos);
    EXPECT_NE(ValueBytes(*o2->Data()).find("/Count -2\r\n"), std::string::npos);
    EXPECT_NE(ValueBytes(*closed->Data()).find("/Count 2\r\n"), std::string::npos);
}

TEST_F(OpenDocument, LongListOfItemsSaves) {
    // Saving walks the siblings; a deep chain of calls would overflow the stack here.
    TPdfOutlineRoot* root = Doc.GetOutlineRoot();
    // One hundred thousand siblings under the root.
    const int items = 100000;
    for (int i = 0; i < items; ++i)
        root->AddChild("item");
    root->Save();
    EXPECT_EQ(root->Count(), items);
    // Prev and Title on the last item show that Save reached the end of the chain.
    EXPECT_NE(root->Last()->Data()->Lookup("Prev"), nullptr);
    EXPECT_NE(root->Last()->Data()->Lookup("Title"), nullptr);
}

// ---------------------------------------------------------------- catalog

TEST_F(OpenDocument, PageLayoutKeepsItsPlace) {
    TPdfCatalog* catalog = Doc.GetRoot();
    // Setting layout and mode a second time replaces their values without adding entries. Outlines
    // and Pages refer to objects 2 and 4 of the fixture's document.
    catalog->SetPageLayout(plOneColumn);
    catalog->SetPageMode(pmFullScreen);
    catalog->SetPageLayout(plTwoColumnRight);
    catalog->SetPageMode(pmUseOutlines);
    EXPECT_EQ(ValueBytes(*catalog->Data()),
              "<<\r\n/Type /Catalog\r\n/Outlines 2 0 R\r\n/Pages 4 0 R\r\n"
              "/PageLayout /TwoColumnRight\r\n/PageMode /UseOutlines\r\n>>");
}

TEST_F(OpenDocument, NonFullScreenPageMode) {
    TPdfCatalog* catalog = Doc.GetRoot();
    // NonFullScreenPageMode lives in a ViewerPreferences dictionary created on first use. A later
    // mode replaces it, and pmFullScreen removes the entry but keeps the empty dictionary.
    catalog->SetNonFullScreenPageMode(pmUseOutlines);
    EXPECT_EQ(ValueBytes(*catalog->Data()->Lookup("ViewerPreferences")),
              "<<\r\n/NonFullScreenPageMode /UseOutlines\r\n>>");
    catalog->SetNonFullScreenPageMode(pmUseThumbs);
    EXPECT_EQ(ValueBytes(*catalog->Data()->Lookup("ViewerPreferences")),
              "<<\r\n/NonFullScreenPageMode /UseThumbs\r\n>>");
    catalog->SetNonFullScreenPageMode(pmFullScreen);
    EXPECT_EQ(ValueBytes(*catalog->Data()->Lookup("ViewerPreferences")), "<<\r\n>>");
}

TEST_F(OpenDocument, FullScreenOnAFreshCatalogLeavesAnEmptyPreferenceDictionary) {
    // pmUseNone is not written either, yet the dictionary is still created.
    Doc.GetRoot()->SetNonFullScreenPageMode(pmUseNone);
    EXPECT_EQ(ValueBytes(*Doc.GetRoot()->Data()->Lookup("ViewerPreferences")), "<<\r\n>>");
}

TEST_F(OpenDocument, ViewerPreferences) {
    TPdfCatalog* catalog = Doc.GetRoot();
    // An empty set of preferences on a catalog without the dictionary creates none. Once the
    // dictionary exists, each call replaces the flags but keeps NonFullScreenPageMode, and the
    // flags are written in a fixed order, not the order given.
    catalog->SetViewerPreference({});
    EXPECT_EQ(catalog->Data()->Lookup("ViewerPreferences"), nullptr);
    catalog->SetNonFullScreenPageMode(pmUseThumbs);
    catalog->SetViewerPreference({vpCenterWindow, vpHideToolbar});
    EXPECT_EQ(ValueBytes(*catalog->Data()->Lookup("ViewerPreferences")),
              "<<\r\n/NonFullScreenPageMode /UseThumbs\r\n/HideToolbar true\r\n"
              "/CenterWindow true\r\n>>");
    catalog->SetViewerPreference({vpFitWindow});
    EXPECT_EQ(ValueBytes(*catalog->Data()->Lookup("ViewerPreferences")),
              "<<\r\n/NonFullScreenPageMode /UseThumbs\r\n/FitWindow true\r\n>>");
    TPdfViewerPreferences all{vpHideToolbar, vpHideMenubar, vpHideWindowUI, vpFitWindow,
                              vpCenterWindow};
    // Five flags at one bit each give 0x1F.
    EXPECT_EQ(all.AsBits(), 0x1F);
}

TEST_F(OpenDocument, SetPagesTakesOnlyAPageTree) {
    TPdfCatalog* catalog = Doc.GetRoot();
    TPdfDictionary* pages = catalog->Data()->LookupDictionary("Pages");
    // A page passed instead of a page tree is ignored, and the same Pages dictionary stays.
    catalog->SetPages(*Doc.GetCanvas()->GetPage());
    EXPECT_EQ(catalog->Data()->LookupDictionary("Pages"), pages);
}

TEST_F(OpenDocument, OpenActionIsWrittenAtSavingOrRemoved) {
    TPdfCatalog* catalog = Doc.GetRoot();
    // An OpenAction put in by hand is removed at save when no destination has been set; after
    // SetOpenAction, saving writes the destination's array. The search runs over everything
    // written to out across both saves.
    catalog->Data()->PutName("OpenAction", "ByHand");
    TMemoryStream out;
    Doc.SaveToStream(out);
    EXPECT_EQ(catalog->Data()->Lookup("OpenAction"), nullptr);
    EXPECT_EQ(out.ToString().find("/OpenAction"), std::string::npos);

    TPdfDestination* dest = Doc.CreateDestination();
    dest->SetDestinationType(dtFitH);
    dest->SetElement(TPdfDestination::Top, 800);
    catalog->SetOpenAction(dest);
    Doc.SaveToStream(out);
    EXPECT_NE(out.ToString().find("/OpenAction [5 0 R /FitH 800 ]\r\n"), std::string::npos);
}

// ---------------------------------------------------------------- information

class CodePageScope {
public:
    // Saves the process-wide code page and restores it in the destructor, so a failing assertion
    // inside the scope cannot leave it changed for later tests.
    explicit CodePageScope(TCodePage codePage) : Saved(ActiveCodePage()) {
        SetActiveCodePage(codePage);
    }
    ~CodePageScope() { SetActiveCodePage(Saved); }

private:
    TCodePage Saved;
};

TEST_F(OpenDocument, TitlesFollowTheCodePage) {
    TPdfInfo* info = Doc.GetInfo();
    {
        CodePageScope scope(TCodePage::cpShiftJIS);
        // The Shift_JIS title is re-encoded as a UTF-16 hex string led by the FEFF byte order
        // mark, while "Plain (1)" stays a literal string with its parentheses escaped; the same
        // title given in UTF-8 produces the same bytes.
        info->SetTitle("\x93\xFA\x96\x7B"); // 日本
        EXPECT_EQ(ValueBytes(*info->Data()->Lookup("Title")), "<FEFF65E5672C>");
        info->SetTitle("Plain (1)");
        EXPECT_EQ(ValueBytes(*info->Data()->Lookup("Title")), "(Plain \\(1\\))");
    }
    {
        CodePageScope scope(TCodePage::cpUTF8);
        info->SetTitle("\xE6\x97\xA5\xE6\x9C\xAC");
        EXPECT_EQ(ValueBytes(*info->Data()->Lookup("Title")), "<FEFF65E5672C>");
    }
}

TEST_F(OpenDocument, DatesAreTheTimeOfTheCall) {
    // The -1000.0 argument has no effect: the date is the fixed clock's time when SetCreationDate
    // runs, and it is still there after the clock is released, so it is stored at the call and not
    // at writing. Releasing the clock right away keeps the fixed time out of other tests.
    SetFixedClock(TCivilTime{2030, 12, 31, 23, 59, 58});
    Doc.GetInfo()->SetCreationDate(-1000.0);
    SetFixedClock(std::nullopt);
    EXPECT_EQ(ValueBytes(*Doc.GetInfo()->Data()->Lookup("CreationDate")), "(D:20301231235958)");
}

} // namespace
