#pragma once

// The form's scene for assistive technologies through Qt's accessibility (AT-SPI on Linux). The
// window's interface has one child per shown control with an accessible role (TForm::
// AccessibleControls, in that order); each child gives its name, description, role and state, a
// press that runs the same command as an accepted click, a slider's value and a text's text. The
// toolkit's changes reach screen readers as Qt accessibility events.

#include "platform/Types.h"

#include <QAccessible>

#include <unordered_map>

namespace Zelvane {

class TControl;
class TForm;
class TQtPlatform;
class TQtWindowHost;

// The interfaces of one window's controls: made when first asked for, registered with Qt, and
// deleted when their control leaves the form or the window goes.
class TQtAccessibleScene {
public:
    TQtAccessibleScene(TQtPlatform& Platform, TQtWindowHost& Host, TForm& Form);
    ~TQtAccessibleScene();
    TQtAccessibleScene(TQtAccessibleScene const&) = delete;
    TQtAccessibleScene& operator=(TQtAccessibleScene const&) = delete;

    // The interface of Control (nullptr for none).
    QAccessibleInterface* InterfaceOf(TControl* Control);
    // The window's own interface, parent of the controls'.
    QAccessibleInterface* WindowInterface() const;
    // Tells Qt's accessibility what changed; a removed control's interface is deleted.
    void Changed(TControl& Control, TAccessibleChange Change);
    void FocusChanged(TControl* Focused);

    TQtPlatform& Platform() const { return FPlatform; }
    TQtWindowHost& Host() const { return FHost; }
    TForm& Form() const { return FForm; }

private:
    TQtPlatform& FPlatform;
    TQtWindowHost& FHost;
    TForm& FForm;
    std::unordered_map<TControl*, QAccessible::Id> FIds;
};

// Lets Qt's accessibility ask a form's window for the interface that lists its controls; called for
// each window (the factory is listed once).
void InstallAccessibleWindowFactory();

} // namespace Zelvane
