#pragma once
// Controls: components placed in a tree of containers, each with a position
// relative to its parent's top-left corner and a size. A container keeps its
// children in two lists, items (controls without children) and containers,
// each in the order in which its members were given this parent. Children with
// an alignment are docked inside the container's layout rectangle whenever the
// container or one of them changes.
//
// Ownership and parenthood are separate: the owner (TComponent) frees a control,
// the parent only shows it. Freeing a container leaves its children without a
// parent; freeing a child takes it out of its parent.

#include "platform/Component.h"

#include <list>
#include <string>

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    TRect Offset(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    bool operator==(const TRect&) const = default;
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TWinControl;

class TControl : public TComponent {
public:
    TControl() = default;
    ~TControl() override;
    std::string ClassName() const override { return "TControl"; }

    TWinControl* Parent() const { return ParentPtr; }
    // Descendants that accept only some parents check here, then call this one.
    virtual void SetParent(TWinControl* parent);

    int Left() const { return LeftValue; }
    int Top() const { return TopValue; }
    int Width() const { return WidthValue; }
    int Height() const { return HeightValue; }
    void SetLeft(int value) { SetBounds(value, TopValue, WidthValue, HeightValue); }
    void SetTop(int value) { SetBounds(LeftValue, value, WidthValue, HeightValue); }
    void SetWidth(int value) { SetBounds(LeftValue, TopValue, value, HeightValue); }
    void SetHeight(int value) { SetBounds(LeftValue, TopValue, WidthValue, value); }
    void SetBounds(int left, int top, int width, int height);
    // (Left, Top, Left + Width, Top + Height), in the parent's coordinates.
    TRect BoundsRect() const;

    TAlign Align() const { return AlignValue; }
    void SetAlign(TAlign value);

    // Only an on-screen view looks at it.
    bool Visible() const { return VisibleValue; }
    void SetVisible(bool value) { VisibleValue = value; }

    // Asks an on-screen view to draw the control anew; without one there is nothing to do.
    virtual void Invalidate() {}

protected:
    // Called after the position or size changed.
    virtual void BoundsChanged() {}

private:
    friend class TWinControl;

    TWinControl* ParentPtr = nullptr;
    std::list<TControl*>* ParentList = nullptr; // the parent's list that holds this control
    std::list<TControl*>::iterator ParentSlot;
    int LeftValue = 0;
    int TopValue = 0;
    int WidthValue = 0;
    int HeightValue = 0;
    TAlign AlignValue = alNone;
    bool VisibleValue = true;
};

// A control that draws and has no children.
class TGraphicControl : public TControl {
public:
    std::string ClassName() const override { return "TGraphicControl"; }
};

// A control that holds other controls.
class TWinControl : public TControl {
public:
    ~TWinControl() override;
    std::string ClassName() const override { return "TWinControl"; }

    const std::list<TControl*>& ItemChildren() const { return Items; }
    const std::list<TControl*>& ContainerChildren() const { return Containers; }

    // The rectangle, in the container's own coordinates, that aligned children fill.
    virtual TRect LayoutRect() const { return {0, 0, Width(), Height()}; }
    // Docks the aligned children again, in the order top, bottom, left, right, client.
    void Realign();

protected:
    void BoundsChanged() override { Realign(); }

private:
    friend class TControl;

    void InsertChild(TControl* child);
    void RemoveChild(TControl* child);
    static void Dock(TControl& child, TRect& space);

    std::list<TControl*> Items;
    std::list<TControl*> Containers;
    bool Aligning = false;
};
