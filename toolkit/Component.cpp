#include "toolkit/Component.h"

#include <utility>

namespace Zelvane {

TComponent::TComponent(TComponent* Owner)
    : FOwner(Owner)
{
}

TComponent::~TComponent()
{
    DestroyComponents();
}

TComponent* TComponent::FindComponent(std::string_view ComponentName) const
{
    for (auto const& Child : FComponents)
        if (Child && Child->Name == ComponentName)
            return Child.get();
    return nullptr;
}

void TComponent::DestroyComponents()
{
    // Each component leaves the list before it is destroyed, so a destructor that looks at its
    // owner's components does not meet a half-destroyed one.
    while (!FComponents.empty()) {
        std::unique_ptr<TComponent> Last = std::move(FComponents.back());
        FComponents.pop_back();
        Last.reset();
    }
}

} // namespace Zelvane
