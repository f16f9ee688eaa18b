/*
 * Checks component ownership and naming, and the parent links and docking of controls. A
 * TComponent owner creates, holds and frees its components and keeps a name index, blind to letter
 * case. SetName, FreeComponent, RemoveComponent and InsertComponent must all keep that index in
 * step with what FindComponent returns. TTracked writes its name into a shared log when destroyed,
 * so the tests can see which component was freed and when. The control tests follow how a
 * TWinControl sorts its children into item and container lists and docks aligned children again
 * when a size or a child changes.
 */
#include "platform/Component.h"

#include "platform/Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records its own destruction, so that tests can see who frees what and when.
class TTracked : public TComponent {
public:
    // The log is held by reference, so it must outlive every TTracked; the tests declare it before
    // the owner, which is therefore destroyed first.
    explicit TTracked(std::vector<std::string>& log) : Log(log) {}
    // The TComponent base is still intact here, so Name() still returns the name.
    ~TTracked() override { Log.push_back(Name()); }

private:
    std::vector<std::string>& Log;
};

} // namespace

TEST(Component, OwnerFindsByNameIgnoringCaseAndFreesNewestFirst) {
    std::vector<std::string> log;
    {
        TComponent owner;
        for (int n = 0; n < 3; ++n) {
            owner.CreateComponent<TTracked>(log)->SetName("PDF_P" + std::to_string(n));
        }
        ASSERT_EQ(owner.ComponentCount(), 3u);
        // Index 1 is the second component created, so Components() keeps creation order, and the
        // lookup ignores letter case.
        EXPECT_EQ(owner.FindComponent("pdf_p1"), owner.Components()[1]);
        EXPECT_EQ(owner.FindComponent("PDF_P1")->Owner(), &owner);
        EXPECT_EQ(owner.FindComponent("PDF_P3"), nullptr);
        EXPECT_EQ(owner.FindComponent(""), nullptr);
    }
    // The owner frees its components newest first.
    EXPECT_EQ(log, (std::vector<std::string>{"PDF_P2", "PDF_P1", "PDF_P0"}));
}

TEST(Component, NamesAreUniquePerOwnerAndRenamingMovesTheIndex) {
    std::vector<std::string> log;
    TComponent owner;
    auto* first = owner.CreateComponent<TTracked>(log);
    auto* second = owner.CreateComponent<TTracked>(log);
    first->SetName("Item");
    try {
        // "ITEM" clashes with "Item" when case is ignored; the rename throws and leaves the name
        // empty.
        second->SetName("ITEM");
        FAIL() << "no error";
    } catch (const EComponentError& e) {
        EXPECT_STREQ(e.what(), "A component named ITEM already exists.");
    }
    EXPECT_EQ(second->Name(), "");
    first->SetName("iTEM"); // the same component may change its own letter case
    // Renaming drops the old name from the index, which frees "Item" for the second component two
    // lines on.
    first->SetName("Other");
    EXPECT_EQ(owner.FindComponent("item"), nullptr);
    second->SetName("Item");
    EXPECT_EQ(owner.FindComponent("item"), second);
    EXPECT_EQ(owner.FindComponent("other"), first);

    // Components of different owners may share a name.
    TComponent elsewhere;
    elsewhere.CreateComponent<TTracked>(log)->SetName("Item");
    EXPECT_NE(elsewhere.FindComponent("Item"), second);
}

TEST(Component, FreeAndRemoveTakeTheComponentOutOfTheIndex) {
    std::vector<std::string> log;
    TComponent owner;
    auto* kept = owner.CreateComponent<TTracked>(log);
    kept->SetName("Kept");
    auto* freed = owner.CreateComponent<TTracked>(log);
    freed->SetName("Freed");

    // Freeing destroys the component at once, as the log shows, and takes its name out of the
    // index.
    owner.FreeComponent(freed);
    EXPECT_EQ(log, std::vector<std::string>{"Freed"});
    EXPECT_EQ(owner.FindComponent("Freed"), nullptr);

    // Ownership comes back as a unique_ptr; the component lives on with no owner and out of the
    // index.
    std::unique_ptr<TComponent> back = owner.RemoveComponent(kept);
    ASSERT_EQ(back.get(), kept);
    EXPECT_EQ(kept->Owner(), nullptr);
    EXPECT_EQ(owner.ComponentCount(), 0u);
    EXPECT_EQ(owner.FindComponent("Kept"), nullptr);

    TComponent other;
    EXPECT_EQ(other.RemoveComponent(kept), nullptr); // not owned there: nothing happens
    // The new owner indexes the name the component already had.
    other.InsertComponent(std::move(back));
    EXPECT_EQ(other.FindComponent("kept"), kept);
}

TEST(Component, InsertingAClashingNameFails) {
    std::vector<std::string> log;
    TComponent owner;
    owner.CreateComponent<TTracked>(log)->SetName("A");
    auto extra = std::make_unique<TTracked>(log);
    extra->SetName("a");
    // The clash is found on insertion, and the owner still holds only its first component.
    EXPECT_THROW(owner.InsertComponent(std::move(extra)), EComponentError);
    EXPECT_EQ(owner.ComponentCount(), 1u);
}

TEST(Controls, ContainerKeepsItemsAndContainersApartInOrderGiven) {
    TWinControl parent;
    TGraphicControl item1, item2;
    TWinControl box1, box2;
    box1.SetParent(&parent);
    item1.SetParent(&parent);
    box2.SetParent(&parent);
    item2.SetParent(&parent);
    // Items (TGraphicControl) and containers (TWinControl) go to separate lists, each in the order
    // SetParent was called.
    EXPECT_EQ(parent.ItemChildren(), (std::list<TControl*>{&item1, &item2}));
    EXPECT_EQ(parent.ContainerChildren(), (std::list<TControl*>{&box1, &box2}));

    item1.SetParent(&parent); // again: no change of place
    item1.SetParent(nullptr);
    item1.SetParent(&parent); // given this parent anew: now last
    EXPECT_EQ(parent.ItemChildren(), (std::list<TControl*>{&item2, &item1}));
    // box1 is a child of parent, so making it parent's parent would put parent inside itself.
    EXPECT_THROW(parent.SetParent(&box1), EInvalidOperation); // no control inside itself
    EXPECT_THROW(parent.SetParent(&parent), EInvalidOperation);
}

TEST(Controls, FreeingEitherSideOfAParentLinkLeavesTheOtherSound) {
    auto parent = std::make_unique<TWinControl>();
    auto child = std::make_unique<TGraphicControl>();
    auto box = std::make_unique<TWinControl>();
    child->SetParent(parent.get());
    box->SetParent(parent.get());
    // Destroying the child takes it out of its parent's list; destroying the parent then clears
    // the box's Parent, so neither side keeps a dangling pointer.
    child.reset();
    EXPECT_TRUE(parent->ItemChildren().empty());
    parent.reset();
    EXPECT_EQ(box->Parent(), nullptr);
}

TEST(Controls, AlignedChildrenDockInsideTheLayoutRectangle) {
    TWinControl parent;
    parent.SetBounds(0, 0, 200, 100);
    TGraphicControl top, bottom, left, right, client, loose;
    const struct {
        TControl* Control;
        TAlign Align;
        TRect Size; // only width and height matter before docking
        TRect Expected;
    } cases[] = {
        {&top, alTop, {0, 0, 50, 10}, {0, 0, 200, 10}},
        {&bottom, alBottom, {0, 0, 50, 20}, {0, 80, 200, 100}},
        {&left, alLeft, {0, 0, 30, 5}, {0, 10, 30, 80}},
        {&right, alRight, {0, 0, 40, 5}, {160, 10, 200, 80}},
        {&client, alClient, {0, 0, 1, 1}, {30, 10, 160, 80}},
        {&loose, alNone, {7, 8, 17, 18}, {7, 8, 17, 18}},
    };
    for (const auto& c : cases) {
        // TRect holds edges, so Size {7, 8, 17, 18} becomes left 7, top 8, width 10 and height 10.
        c.Control->SetBounds(c.Size.Left, c.Size.Top, c.Size.Width(), c.Size.Height());
        c.Control->SetAlign(c.Align);
        c.Control->SetParent(&parent);
    }
    // On 200×100, top takes the full width at height 10, and bottom the full width from 80 to 100.
    // Left and right take their widths inside the band from 10 to 80 that remains. Client fills
    // the rest, 30 to 160 by 10 to 80, and loose keeps its own bounds.
    for (const auto& c : cases)
        EXPECT_EQ(c.Control->BoundsRect(), c.Expected) << c.Align;

    parent.SetBounds(0, 0, 300, 200); // a resized container docks again
    // At 300×200, right now starts at 300 - 40 = 260 and bottom at 200 - 20 = 180, and client
    // fills up to both.
    EXPECT_EQ(client.BoundsRect(), (TRect{30, 10, 260, 180}));
    top.SetHeight(30); // so does a resized aligned child
    // Top is now 30 high, which moves client's top from 10 to 30.
    EXPECT_EQ(client.BoundsRect(), (TRect{30, 30, 260, 180}));
    top.SetParent(nullptr); // and one leaving
    // With top gone, nothing sits above client, so its top is 0.
    EXPECT_EQ(client.BoundsRect(), (TRect{30, 0, 260, 180}));
}
