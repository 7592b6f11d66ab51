#include "app/Run.h"

#include "main_form/Zelvane_main_form.h"
#include "toolkit/Application.h"

#include <stdexcept>

namespace Zelvane {

int RunZelvane()
{
    // The form and its camera go with the application object, before the platform does.
    TApplication App;
    try {
        App.Initialize();
        App.CreateForm(ZelvaneMainForm);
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
