/*
 * Keeps an owner's components alive in a list of unique_ptrs and finds them through a map from
 * case-folded name to component. Every insert, rename and removal updates both, and empty names
 * are never indexed, so any number of unnamed components may share an owner. Each owned component
 * remembers its owner and the list iterator that holds it, so removal erases that entry directly.
 */
#include "platform/Component.h"

namespace {

// Component names are identifiers: ASCII folding is all the comparison needs,
// and it does not depend on the locale.
std::string FoldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

[[noreturn]] void NameClash(const std::string& name) {
    throw EComponentError("A component named " + name + " already exists.");
}

} // namespace

TComponent::~TComponent() {
    // Newest first, so that later components may still refer to earlier ones.
    while (!Owned.empty()) {
        // The child is unlinked and unindexed while its name is still readable; it is destroyed at
        // the end of the iteration, already without an owner.
        std::unique_ptr<TComponent> last = std::move(Owned.back());
        Owned.pop_back();
        UnindexName(last.get());
        last->OwnerPtr = nullptr;
    }
}

void TComponent::SetName(const std::string& name) {
    // Renaming "Foo" to "foo" passes the clash check, because the folded name finds this component
    // itself, and is then indexed again under the same key.
    if (name == NameText) return;
    if (OwnerPtr) {
        const TComponent* other = OwnerPtr->FindComponent(name);
        // The clash throws before the name or the index changes.
        if (other && other != this) NameClash(name);
        OwnerPtr->UnindexName(this);
    }
    NameText = name;
    if (OwnerPtr) OwnerPtr->IndexName(this);
}

TComponent* TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
    if (!component) return nullptr;
    if (component->OwnerPtr) {
        throw EInvalidOperation("InsertComponent --the component already has an owner");
    }
    // The unique_ptr parameter still holds the component when this throws, so it is freed during
    // unwinding.
    if (!component->NameText.empty() && FindComponent(component->NameText)) {
        NameClash(component->NameText);
    }
    TComponent* result = component.get();
    Owned.push_back(std::move(component));
    result->OwnerPtr = this;
    // A list iterator stays valid while other entries are added or erased, so RemoveComponent can
    // rely on it.
    result->OwnerSlot = std::prev(Owned.end());
    IndexName(result);
    return result;
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->OwnerPtr != this) return nullptr;
    UnindexName(component);
    // The pointer is moved out before its list entry is erased, so the component outlives the
    // erase.
    std::unique_ptr<TComponent> result = std::move(*component->OwnerSlot);
    Owned.erase(component->OwnerSlot);
    component->OwnerPtr = nullptr;
    return result;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    if (name.empty()) return nullptr;
    const auto found = ByName.find(FoldName(name));
    return found == ByName.end() ? nullptr : found->second;
}

std::vector<TComponent*> TComponent::Components() const {
    std::vector<TComponent*> result;
    result.reserve(Owned.size());
    for (const auto& component : Owned)
        result.push_back(component.get());
    return result;
}

void TComponent::IndexName(TComponent* component) {
    if (!component->NameText.empty()) ByName[FoldName(component->NameText)] = component;
}

void TComponent::UnindexName(const TComponent* component) {
    if (component->NameText.empty()) return;
    const auto found = ByName.find(FoldName(component->NameText));
    // Erases the entry only when it points at this component.
    if (found != ByName.end() && found->second == component) ByName.erase(found);
}
