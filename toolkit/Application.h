#pragma once

// The application object: creates the main form, runs the event loop, shows errors.

#include "toolkit/Component.h"

#include <exception>
#include <functional>
#include <memory>
#include <new>

namespace Zelvane {

class TForm;

class TApplication : public TComponent {
public:
    // Becomes the process's application object until destroyed.
    TApplication();
    ~TApplication() override;

    // Prepares the application; call once, first. The platform must be installed.
    void Initialize();

    // Registers a form to be created when Run starts; it becomes the main form. Variable names the
    // form before its constructor runs (so the constructor and what it calls can reach the form
    // through it), and is set back to nullptr if the constructor throws or when Run has destroyed
    // the form.
    template <typename T> void CreateForm(T*& Variable)
    {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
            "the form is placed in plain operator new storage");
        FFormFactory = [this, &Variable]() -> TForm* {
            // The storage comes from the same operator new a plain new-expression would use, so the
            // owning std::unique_ptr's delete releases it correctly.
            void* Storage = ::operator new(sizeof(T));
            Variable = static_cast<T*>(Storage);
            T* Form = nullptr;
            try {
                Form = ::new (Storage) T(this);
            } catch (...) {
                Variable = nullptr;
                ::operator delete(Storage);
                throw;
            }
            return Adopt(std::unique_ptr<T>(Form));
        };
        FClearFormVariable = [&Variable] { Variable = nullptr; };
    }

    // Creates the registered form, shows it and dispatches events until the main form closes, then
    // destroys the form (while the platform still runs). Exceptions from construction and from
    // event handlers leave Run, after the form is destroyed.
    void Run();
    // Ends the event loop.
    void Terminate();
    TForm* MainForm() const { return FMainForm; }

    // Shows the exception's message in an error box; returns when the box is closed.
    void ShowException(std::exception const& Error);

private:
    void DestroyForms() noexcept;

    std::function<TForm*()> FFormFactory;
    std::function<void()> FClearFormVariable;
    TForm* FMainForm = nullptr;
    TApplication* FPrevious = nullptr;
};

// The application object of the process: the most recently constructed TApplication still alive
// (the entry point creates one), or else one made on first use that lives until the process ends.
TApplication& Application();

} // namespace Zelvane
