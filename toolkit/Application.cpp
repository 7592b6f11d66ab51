/*
 * Application objects form a stack: Current points at the newest, FPrevious at the one it
 * replaced. Run calls the stored factory once, ties the form's closing to Terminate and stays in
 * the platform's event loop; its guard calls DestroyForms on every way out, an early return or an
 * exception included.
 */
#include "toolkit/Application.h"

#include "platform/Platform.h"
#include "toolkit/Form.h"

#include <utility>

namespace Zelvane {

namespace {

TApplication* Current = nullptr;

} // namespace

TApplication::TApplication()
    : TComponent(nullptr)
    , FPrevious(Current)
{
    Current = this;
}

TApplication::~TApplication()
{
    // The base destructor would destroy the form too late, after this class's members are gone.
    DestroyForms();
    if (Current == this)
        Current = FPrevious;
}

void TApplication::Initialize()
{
    Platform(); // throws when no platform is installed
}

void TApplication::Run()
{
    struct TFormsGuard {
        TApplication& App;
        ~TFormsGuard() { App.DestroyForms(); }
    } Guard { *this };

    if (FFormFactory) {
        auto Factory = std::exchange(FFormFactory, nullptr);
        TForm* Form = Factory();
        if (!FMainForm)
            FMainForm = Form;
    }
    if (!FMainForm || FMainForm->IsClosed())
        return;
    FMainForm->OnClosed = [this] { Terminate(); };
    FMainForm->Show();
    Platform().RunEventLoop();
}

void TApplication::Terminate()
{
    Platform().Quit();
}

void TApplication::ShowException(std::exception const& Error)
{
    Platform().ShowErrorBox(Error.what());
}

void TApplication::DestroyForms() noexcept
{
    FMainForm = nullptr;
    DestroyComponents();
    // Cleared last, so the form's destructor can still reach the form through the variable.
    if (FClearFormVariable)
        std::exchange(FClearFormVariable, nullptr)();
}

TApplication& Application()
{
    if (Current)
        return *Current;
    static TApplication FirstUse;
    return FirstUse;
}

} // namespace Zelvane
