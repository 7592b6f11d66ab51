#pragma once

// A component owns the components created with it as owner, in creation order, and destroys
// them with itself (last created first).

#include "platform/Types.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Zelvane {

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;
    TComponent(TComponent const&) = delete;
    TComponent& operator=(TComponent const&) = delete;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Component(int Index) const { return FComponents[Index].get(); }
    // The owned component with that name, or nullptr.
    TComponent* FindComponent(std::string_view ComponentName) const;

    // Takes ownership of a component whose owner is this.
    template <typename T> T* Adopt(std::unique_ptr<T> Child)
    {
        T* Raw = Child.get();
        FComponents.push_back(std::move(Child));
        return Raw;
    }

protected:
    // Destroys the owned components now, last created first. A class whose members the owned
    // components reach while they are destroyed (the form's control list) calls it first thing
    // in its destructor.
    void DestroyComponents();

private:
    TComponent* FOwner;
    std::vector<std::unique_ptr<TComponent>> FComponents;
};

} // namespace Zelvane
