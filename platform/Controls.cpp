/*
 * Keeps the parent tree and docks aligned children. InsertChild files a control under its parent's
 * items or containers list by whether it is a TWinControl, and stores in it the list and iterator
 * holding it, so RemoveChild erases without a search. Changing a child's parent, bounds or
 * alignment makes the affected parent call Realign. Realign docks children into a shrinking free
 * rectangle by calling SetBounds, which can ask the parent to realign again; the Aligning flag
 * ignores those requests.
 */
#include "platform/Controls.h"

#include <algorithm>

TControl::~TControl() {
    if (ParentPtr) {
        TWinControl* parent = ParentPtr;
        parent->RemoveChild(this);
        // Aligned siblings are docked again so they can fill the space this control leaves.
        if (AlignValue != alNone) parent->Realign();
    }
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == ParentPtr) return;
    // Placing a control inside one of its own descendants would make the ancestor walk find this
    // control and throw.
    for (const TControl* ancestor = parent; ancestor; ancestor = ancestor->Parent()) {
        if (ancestor == this) {
            throw EInvalidOperation("SetParent --a control can not be placed inside itself");
        }
    }
    TWinControl* previous = ParentPtr;
    if (previous) previous->RemoveChild(this);
    if (parent) parent->InsertChild(this);
    if (AlignValue != alNone) {
        if (previous) previous->Realign();
        if (parent) parent->Realign();
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Returning here also ends the realign that a docked child's unchanged SetBounds would
    // otherwise start.
    if (left == LeftValue && top == TopValue && width == WidthValue && height == HeightValue) {
        return;
    }
    LeftValue = left;
    TopValue = top;
    WidthValue = width;
    HeightValue = height;
    BoundsChanged();
    if (ParentPtr && AlignValue != alNone) ParentPtr->Realign();
}

TRect TControl::BoundsRect() const {
    return {LeftValue, TopValue, LeftValue + WidthValue, TopValue + HeightValue};
}

void TControl::SetAlign(TAlign value) {
    if (value == AlignValue) return;
    AlignValue = value;
    if (ParentPtr) ParentPtr->Realign();
}

TWinControl::~TWinControl() {
    // Children are only unlinked here, not freed, since their owner frees them.
    for (auto* list : {&Items, &Containers}) {
        for (TControl* child : *list) {
            child->ParentPtr = nullptr;
            child->ParentList = nullptr;
        }
        list->clear();
    }
}

void TWinControl::InsertChild(TControl* child) {
    std::list<TControl*>& list = dynamic_cast<TWinControl*>(child) ? Containers : Items;
    list.push_back(child);
    child->ParentPtr = this;
    child->ParentList = &list;
    child->ParentSlot = std::prev(list.end());
}

void TWinControl::RemoveChild(TControl* child) {
    // Precondition: the child's parent is this control, so ParentList and ParentSlot are valid.
    child->ParentList->erase(child->ParentSlot);
    child->ParentPtr = nullptr;
    child->ParentList = nullptr;
}

void TWinControl::Realign() {
    // Docking a child resizes it, and a resized aligned child asks its parent to
    // dock again: the flag turns that request into nothing while we are at it.
    if (Aligning) return;
    Aligning = true;
    // The destructor clears the flag however Realign is left, including by an exception.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{Aligning};

    TRect space = LayoutRect();
    // Each alignment is a separate pass, and within a pass items are docked before containers.
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (auto* list : {&Items, &Containers}) {
            for (TControl* child : *list) {
                if (child->Align() == align) Dock(*child, space);
            }
        }
    }
}

void TWinControl::Dock(TControl& child, TRect& space) {
    // Sizes are clamped at 0 once earlier children have used up the space. In a 100×50 container,
    // an alTop child of height 10 gets (0,0,100,10); an alLeft child of width 20 then gets
    // (0,10,20,40); an alClient child gets (20,10,80,40).
    const int width = std::max(0, space.Width());
    const int height = std::max(0, space.Height());
    switch (child.Align()) {
    case alTop:
        child.SetBounds(space.Left, space.Top, width, child.Height());
        space.Top += child.Height();
        break;
    case alBottom:
        child.SetBounds(space.Left, space.Bottom - child.Height(), width, child.Height());
        space.Bottom -= child.Height();
        break;
    case alLeft:
        child.SetBounds(space.Left, space.Top, child.Width(), height);
        space.Left += child.Width();
        break;
    case alRight:
        child.SetBounds(space.Right - child.Width(), space.Top, child.Width(), height);
        space.Right -= child.Width();
        break;
    case alClient:
        child.SetBounds(space.Left, space.Top, width, height);
        break;
    case alNone:
        break;
    }
}
