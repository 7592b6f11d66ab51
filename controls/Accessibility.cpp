// What assistive technologies and the keyboard see of the form: the controls' names, roles,
// descriptions, tooltips and tab order, and the states that follow the camera and the view.

#include "main_form/Zelvane_main_form.h"

namespace Zelvane {

namespace {

// One control's place for the keyboard and its words for assistive technologies.
struct TAccessibleFace {
    TControl* Control;
    std::int32_t TabOrder;
    bool TabStop;
    TAccessibleRole Role;
    char const* Name;
    char const* Description;
};

} // namespace

void TZelvaneMainForm::SetUpAccessibility()
{
    // The icons in their order on screen (top row left to right, then the bottom row), the
    // settings panel, the about text, and the picture last: a press on it is the picture click,
    // which also closes an open panel.
    TAccessibleFace const Faces[] = {
        { SwitchFrontAndBackCameraIconRectangle, 1, true, TAccessibleRole::Button, "Front or back camera",
            "Switches between the front and the back camera" },
        { CameraIconRectangle, 2, true, TAccessibleRole::Button, "Camera", "Starts or stops the camera" },
        { SettingsIconRectangle, 3, true, TAccessibleRole::Button, "Capture mode",
            "Opens the choice of the camera's width and height" },
        { EyeIconRectangle, 4, true, TAccessibleRole::Button, "Snake view",
            "Switches between the snake view, which shows only what moves, and the plain picture" },
        { AboutIconRectangle, 5, true, TAccessibleRole::Button, "About Zelvane",
            "Shows what Zelvane does and its keys" },
        { CameraResolutionsLabel, 6, false, TAccessibleRole::Label, "", "" },
        { CameraResolutionsTrackBar, 7, true, TAccessibleRole::Slider, "Capture mode",
            "Chooses the camera's width and height; OK applies it" },
        { OKButton, 8, true, TAccessibleRole::Button, "OK", "Applies the capture mode chosen" },
        { AboutMemo, 9, true, TAccessibleRole::Text, "About Zelvane", "" },
        { OutputRectangle, 10, true, TAccessibleRole::Image, "Camera picture", "" },
    };
    for (TAccessibleFace const& Face : Faces) {
        Face.Control->TabOrder = Face.TabOrder;
        Face.Control->TabStop = Face.TabStop;
        Face.Control->AccessibleRole = Face.Role;
        Face.Control->SetAccessibleName(Face.Name);
        Face.Control->SetAccessibleDescription(Face.Description);
    }
    // The icons' tooltips are their names.
    for (TRectangle* Icon : { SwitchFrontAndBackCameraIconRectangle, CameraIconRectangle,
             SettingsIconRectangle, EyeIconRectangle, AboutIconRectangle })
        Icon->Hint = Icon->AccessibleName();
    for (TRectangle* Toggle :
        { CameraIconRectangle, EyeIconRectangle, SwitchFrontAndBackCameraIconRectangle })
        Toggle->Checkable = true;
    // The slider is read as the mode its label names.
    CameraResolutionsTrackBar->ValueLabel = CameraResolutionsLabel;
    UpdateAccessibleStates();
}

void TZelvaneMainForm::UpdateAccessibleStates()
{
    bool const Running = CameraComponent->Active();
    CameraIconRectangle->SetChecked(Running);
    EyeIconRectangle->SetChecked(SnakeVision);
    SwitchFrontAndBackCameraIconRectangle->SetChecked(!FrontCamera);
    std::string Description = SnakeVision ? "Snake view" : "Plain picture";
    Description += Running ? ", camera running" : ", camera stopped";
    OutputRectangle->SetAccessibleDescription(Description);
}

bool TZelvaneMainForm::IsToolbarIcon(TControl const* Control) const
{
    return Control == CameraIconRectangle || Control == SettingsIconRectangle || Control == EyeIconRectangle
        || Control == AboutIconRectangle || Control == SwitchFrontAndBackCameraIconRectangle;
}

bool TZelvaneMainForm::FocusOnToolbar() const
{
    return FocusFollowed() && IsToolbarIcon(Focused());
}

void TZelvaneMainForm::ControlPressed(TControl* Control)
{
    if (IsToolbarIcon(Control) && !PanelOpen())
        ShowToolbar();
    TControl* const Before = Focused();
    Control->Activate();
    if (Before != nullptr && Focused() == nullptr)
        MoveLostFocus(Before);
}

void TZelvaneMainForm::MoveLostFocus(TControl* Lost)
{
    if (Lost == AboutMemo && !AboutMemo->Visible() && IsToolbarIcon(FocusBeforeAbout) && !PanelOpen()) {
        ShowToolbar();
        SetFocused(FocusBeforeAbout);
        if (Focused() == FocusBeforeAbout)
            return;
    }
    TForm::MoveLostFocus(Lost);
    if (Focused() == AboutMemo)
        FocusBeforeAbout = Lost;
}

} // namespace Zelvane
