#include "app/Run.h"

#include "main_form/Zelvane_main_form.h"
#include "platform/Platform.h"
#include "toolkit/Application.h"

#include <stdexcept>

namespace Zelvane {

int RunZelvane(TOptions const& Options)
{
    // The form and its camera go with the application object, before the platform does.
    TApplication App;
    try {
        App.Initialize();
        App.CreateForm(ZelvaneMainForm);
        // The form is made when the application runs; the sharing starts with its event loop.
        if (Options.VirtualCamera)
            Platform().MainThread().Post([] {
                if (ZelvaneMainForm)
                    ZelvaneMainForm->ShareAsCamera(true);
            });
        App.Run();
    } catch (std::exception const& Error) {
        App.ShowException(Error);
        return 1;
    } catch (...) {
        App.ShowException(std::runtime_error(""));
        return 1;
    }
    return 0;
}

} // namespace Zelvane
