#pragma once

// The application object: creates the main form, runs the event loop, shows errors.

#include "platform/Component.h"

#include <exception>
#include <functional>
#include <memory>

namespace Zelvane {

class TForm;

class TApplication : public TComponent {
public:
    // Becomes the process's application object until destroyed.
    TApplication();
    ~TApplication() override;

    // Prepares the application; call once, first. The platform must be installed.
    void Initialize();

    // Registers a form to be created when Run starts; the first becomes the main form. Variable is
    // set once the form is constructed and set back to nullptr if its constructor throws.
    template<typename T> void CreateForm(T*& Variable)
    {
        FFormFactory = [this, &Variable]() -> TForm* {
            Variable = nullptr;
            auto Form = std::make_unique<T>(this);
            Variable = Form.get();
            return Adopt(std::move(Form));
        };
    }

    // Creates the registered form, shows it and dispatches events until the main form closes.
    // Exceptions from construction and from event handlers leave Run.
    void Run();
    // Ends the event loop.
    void Terminate();
    TForm* MainForm() const { return FMainForm; }

    // Shows the exception's message in an error box; returns when the box is closed.
    void ShowException(std::exception const& Error);

private:
    std::function<TForm*()> FFormFactory;
    TForm* FMainForm = nullptr;
};

// The application object of the process: the one that exists (the entry point creates it).
TApplication& Application();

} // namespace Zelvane
