#pragma once
// Components: named objects that may have an owner. An owner keeps each of its
// components alive through one unique_ptr and frees them, newest first, when it
// is freed itself. Names are unique among the components of one owner, compared
// without regard to ASCII letter case, and an owner finds a component by name
// through an index, so looking up the n-th of many components costs no scan.

#include "platform/Exception.h"

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// A component name that clashes with another of the same owner.
class EComponentError : public Exception {
public:
    using Exception::Exception;
};

class TComponent {
public:
    TComponent() = default;
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // The class name as messages show it ("TPRPage can not set on TComponent").
    virtual std::string ClassName() const { return "TComponent"; }

    TComponent* Owner() const { return OwnerPtr; }
    const std::string& Name() const { return NameText; }
    // Fails with EComponentError when another component of the owner has the name.
    void SetName(const std::string& name);
    int Tag() const { return TagValue; }
    void SetTag(int tag) { TagValue = tag; }

    // Takes ownership. A name that clashes fails, and the component is freed.
    TComponent* InsertComponent(std::unique_ptr<TComponent> component);
    // Creates a component of class T owned by this one.
    template <class T, class... Args> T* CreateComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* result = component.get();
        InsertComponent(std::move(component));
        return result;
    }
    // Gives an owned component back to the caller; nullptr when it is not owned here.
    std::unique_ptr<TComponent> RemoveComponent(TComponent* component);
    // Frees an owned component; a component owned elsewhere is left alone.
    void FreeComponent(TComponent* component) { RemoveComponent(component); }

    TComponent* FindComponent(std::string_view name) const;
    std::size_t ComponentCount() const { return Owned.size(); }
    // The owned components in order of insertion.
    std::vector<TComponent*> Components() const;

private:
    using TOwnedList = std::list<std::unique_ptr<TComponent>>;

    void IndexName(TComponent* component);
    void UnindexName(const TComponent* component);

    TComponent* OwnerPtr = nullptr;
    TOwnedList::iterator OwnerSlot; // valid while OwnerPtr is set
    std::string NameText;
    int TagValue = 0;
    TOwnedList Owned;
    std::unordered_map<std::string, TComponent*> ByName; // folded name -> component
};
