#include "toolkit/Form.h"

#include "platform/Platform.h"
#include "platform/WindowHost.h"
#include "toolkit/Control.h"
#include "toolkit/TrackBar.h"

#include <algorithm>

namespace Zelvane {

namespace {

// The topmost control of Controls (bottom first) or of their children that takes a press at
// (X, Y): shown, enabled, hit testing on, drawn rectangle holding the point. Children are drawn
// above their parent; a control with hit testing off still lets its children take presses.
TControl* TopmostAt(std::vector<TControl*> const& Controls, float X, float Y)
{
    for (auto It = Controls.rbegin(); It != Controls.rend(); ++It) {
        TControl* Control = *It;
        if (!Control->Visible() || !Control->Enabled())
            continue;
        if (TControl* Child = TopmostAt(Control->Controls(), X, Y))
            return Child;
        if (Control->HitTest() && Control->AbsoluteRect().Contains(X, Y))
            return Control;
    }
    return nullptr;
}

// Appends the shown controls of Controls and their descendants that Keep accepts, in scene order.
template <typename TKeep>
void CollectShown(std::vector<TControl*> const& Controls, TKeep const& Keep, std::vector<TControl*>& Found)
{
    for (TControl* Control : Controls) {
        if (!Control->Visible())
            continue;
        if (Keep(*Control))
            Found.push_back(Control);
        CollectShown(Control->Controls(), Keep, Found);
    }
}

void SortByTabOrder(std::vector<TControl*>& Controls)
{
    std::stable_sort(Controls.begin(), Controls.end(),
        [](TControl const* A, TControl const* B) { return A->TabOrder < B->TabOrder; });
}

} // namespace

TForm::TForm(TComponent* Owner)
    : TComponent(Owner)
    , FHost(Platform().CreateWindowHost(*this))
{
}

TForm::~TForm()
{
    // The controls reach this form's control list and window while they are destroyed.
    DestroyComponents();
    while (!FControls.empty())
        FControls.back()->SetParentForm(nullptr);
}

void TForm::SetCaption(std::string const& Value)
{
    FCaption = Value;
    FHost->SetCaption(Value);
}

std::int32_t TForm::ClientWidth() const
{
    return FHost->ClientWidth();
}
std::int32_t TForm::ClientHeight() const
{
    return FHost->ClientHeight();
}
double TForm::PixelRatio() const
{
    return FHost->PixelRatio();
}
void TForm::SetClientSize(std::int32_t Width, std::int32_t Height)
{
    FHost->SetClientSize(Width, Height);
}

std::int32_t TForm::Left() const
{
    return FHost->Left();
}
std::int32_t TForm::Top() const
{
    return FHost->Top();
}
std::int32_t TForm::Width() const
{
    return FHost->Width();
}
std::int32_t TForm::Height() const
{
    return FHost->Height();
}
void TForm::SetLeft(std::int32_t Value)
{
    FHost->SetBounds(Value, Top(), Width(), Height());
}
void TForm::SetTop(std::int32_t Value)
{
    FHost->SetBounds(Left(), Value, Width(), Height());
}
void TForm::SetWidth(std::int32_t Value)
{
    FHost->SetBounds(Left(), Top(), Value, Height());
}
void TForm::SetHeight(std::int32_t Value)
{
    FHost->SetBounds(Left(), Top(), Width(), Value);
}

TWindowState TForm::WindowState() const
{
    return FHost->WindowState();
}
void TForm::SetWindowState(TWindowState Value)
{
    FHost->SetWindowState(Value);
}
TBorderStyle TForm::BorderStyle() const
{
    return FHost->BorderStyle();
}
void TForm::SetBorderStyle(TBorderStyle Value)
{
    FHost->SetBorderStyle(Value);
}

void TForm::Show()
{
    FHost->Show(Position == TFormPosition::DesktopCenter);
}

void TForm::Close()
{
    if (FClosed)
        return;
    bool CanClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, CanClose);
    if (!CanClose)
        return;
    FClosed = true;
    FHost->Close();
    if (OnClosed)
        OnClosed();
}

TControl* TForm::ControlAt(float X, float Y) const
{
    return TopmostAt(FControls, X, Y);
}

void TForm::Invalidate()
{
    if (FHost)
        FHost->Invalidate();
}

void TForm::Invalidate(TRectF const& Area)
{
    if (FHost && !Area.IsEmpty())
        FHost->Invalidate(Area);
}

void TForm::HostResized()
{
    // Copy: a resize handler may add or remove controls.
    std::vector<TControl*> const Children = FControls;
    for (TControl* Control : Children)
        if (Control->Align() != TAlignLayout::None)
            Control->Realign();
    if (OnResize)
        OnResize(this);
}

void TForm::HostKeyDown(std::uint16_t Key, char32_t KeyChar, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, KeyChar, Shift);
}

void TForm::HostCloseRequested()
{
    Close();
}

TControl* TForm::Captured() const
{
    return FPressed && FPressed->HoldsPointer() ? FPressed : nullptr;
}

// Makes Under the hovered control; the one before gets MouseLeave. Returns whether it changed.
bool TForm::ChangeHover(TControl* Under)
{
    if (Under == FHovered)
        return false;
    TControl* Left = FHovered;
    FHovered = Under;
    if (Left)
        Left->MouseLeave();
    return true;
}

void TForm::UpdateHover(float X, float Y, TShiftState Shift)
{
    ChangeHover(ControlAt(X, Y));
    // The leave handler may have changed the scene; deliver the move to what is under it now.
    if (FHovered && FHovered == ControlAt(X, Y))
        FHovered->MouseMove(Shift, X, Y);
}

void TForm::HostMouseDown(float X, float Y, TMouseButton Button, TShiftState Shift)
{
    // The ring marks the focus for keyboard use only.
    SetFocusRingVisible(false);
    TControl* Under = ControlAt(X, Y);
    // The leave handler may have changed the scene: the press goes to what is under it now.
    if (ChangeHover(Under)) {
        Under = ControlAt(X, Y);
        FHovered = Under;
    }
    FPressed = Under;
    FPressButton = Button;
    FPressWasDouble = Shift.DoubleClick;
    if (Under)
        Under->MouseDown(Button, Shift, X, Y);
}

void TForm::HostMouseMove(float X, float Y, TShiftState Shift)
{
    if (TControl* Holder = Captured())
        Holder->MouseMove(Shift, X, Y);
    else
        UpdateHover(X, Y, Shift);
    UpdateCursor(X, Y);
}

void TForm::UpdateCursor(float X, float Y)
{
    TControl const* Over = Captured();
    if (Over == nullptr)
        Over = ControlAt(X, Y);
    FHost->SetCursor(Over != nullptr ? Over->Cursor() : TCursor::Default);
}

void TForm::HostMouseUp(float X, float Y, TMouseButton Button, TShiftState Shift)
{
    TControl* const Holder = Captured();
    TControl* const Under = ControlAt(X, Y);
    TControl* const Pressed = FPressed;
    FPressed = nullptr;
    // The control under the pointer gets the release, once; a dragged trackbar gets it wherever
    // the pointer is.
    FReleaseTarget = Holder ? Holder : Under;
    bool const Clicks = FReleaseTarget && FReleaseTarget == Pressed && FReleaseTarget == Under
        && Button == TMouseButton::Left && FPressButton == TMouseButton::Left && !FPressWasDouble;
    if (Clicks)
        FReleaseTarget->Click();
    // Even if Click hid the control; not if it destroyed it.
    if (FReleaseTarget)
        FReleaseTarget->MouseUp(Button, Shift, X, Y);
    FReleaseTarget = nullptr;
    if (Holder)
        UpdateHover(X, Y, Shift);
    // A click that hid the focused control under a screen reader's eye.
    if (FFocused != nullptr && Focused() == nullptr && FocusFollowed())
        MoveLostFocus(FFocused);
}

void TForm::HostMouseLeave()
{
    if (Captured())
        return;
    if (TControl* Left = FHovered) {
        FHovered = nullptr;
        Left->MouseLeave();
    }
}

void TForm::HostMouseWheel(float X, float Y, float Delta)
{
    if (TControl* Under = ControlAt(X, Y))
        Under->MouseWheel(Delta);
}

void TForm::AddControl(TControl* Control)
{
    if (std::find(FControls.begin(), FControls.end(), Control) == FControls.end())
        FControls.push_back(Control);
}

void TForm::RemoveControl(TControl* Control)
{
    FControls.erase(std::remove(FControls.begin(), FControls.end(), Control), FControls.end());
    ForgetControl(Control);
}

void TForm::BringControlToFront(TControl* Control)
{
    auto Found = std::find(FControls.begin(), FControls.end(), Control);
    if (Found != FControls.end())
        std::rotate(Found, Found + 1, FControls.end());
}

std::vector<TControl*> TForm::TabStops() const
{
    std::vector<TControl*> Stops;
    CollectShown(
        FControls, [](TControl const& Control) { return Control.TabStop && Control.Enabled(); }, Stops);
    SortByTabOrder(Stops);
    return Stops;
}

TControl* TForm::Focused() const
{
    if (FFocused == nullptr || !FFocused->IsShown() || !FFocused->Enabled() || !FFocused->TabStop)
        return nullptr;
    return FFocused;
}

void TForm::SetFocused(TControl* Control)
{
    if (Control == FFocused)
        return;
    FFocused = Control;
    if (FFocusRingVisible)
        Invalidate();
    FHost->FocusChanged(Control);
}

TControl* TForm::FocusNext(bool Backward)
{
    std::vector<TControl*> const Stops = TabStops();
    if (Stops.empty())
        return nullptr;
    auto const Current = std::find(Stops.begin(), Stops.end(), FFocused);
    std::ptrdiff_t Next = 0;
    auto const Count = static_cast<std::ptrdiff_t>(Stops.size());
    if (Current != Stops.end()) {
        Next = (Current - Stops.begin() + (Backward ? Count - 1 : 1)) % Count;
    } else if (FFocused != nullptr) {
        // The first stop past the lost control's place, round the end.
        std::int32_t const Order = FFocused->TabOrder;
        if (Backward) {
            Next = Count - 1;
            for (std::ptrdiff_t Index = Count - 1; Index >= 0; --Index)
                if (Stops[static_cast<std::size_t>(Index)]->TabOrder < Order) {
                    Next = Index;
                    break;
                }
        } else {
            Next = 0;
            for (std::ptrdiff_t Index = 0; Index < Count; ++Index)
                if (Stops[static_cast<std::size_t>(Index)]->TabOrder > Order) {
                    Next = Index;
                    break;
                }
        }
    } else {
        Next = Backward ? Count - 1 : 0;
    }
    SetFocused(Stops[static_cast<std::size_t>(Next)]);
    return FFocused;
}

bool TForm::FocusFollowed() const
{
    return FFocusRingVisible || (FHost && FHost->AssistiveTechnologyActive());
}

void TForm::MoveLostFocus(TControl* /*Lost*/)
{
    FocusNext(false);
}

void TForm::SetFocusRingVisible(bool Value)
{
    if (FFocusRingVisible == Value)
        return;
    FFocusRingVisible = Value;
    if (FFocused != nullptr)
        Invalidate();
}

std::vector<TControl*> TForm::AccessibleControls() const
{
    std::vector<TControl*> Found;
    CollectShown(
        FControls, [](TControl const& Control) { return Control.AccessibleRole != TAccessibleRole::None; },
        Found);
    SortByTabOrder(Found);
    return Found;
}

TControl* TForm::AccessibleControlAt(float X, float Y) const
{
    std::vector<TControl*> Found;
    CollectShown(
        FControls,
        [X, Y](TControl const& Control) {
            return Control.AccessibleRole != TAccessibleRole::None && Control.AbsoluteRect().Contains(X, Y);
        },
        Found);
    // Scene order: parents before their children, siblings bottom first.
    return Found.empty() ? nullptr : Found.back();
}

void TForm::ControlPressed(TControl* Control)
{
    Control->Activate();
}

void TForm::ControlAccessibilityChanged(TControl& Control, TAccessibleChange Change)
{
    if (!FHost)
        return;
    FHost->ControlChanged(Control, Change);
    // A slider whose value is read from this control's text has a new value text too.
    if (Change == TAccessibleChange::Text)
        for (TControl* Shown : AccessibleControls())
            if (auto* TrackBar = dynamic_cast<TTrackBar*>(Shown);
                TrackBar && TrackBar->ValueLabel == &Control)
                FHost->ControlChanged(*TrackBar, TAccessibleChange::Value);
}

void TForm::HostControlPressed(TControl* Control)
{
    // Only what the user could reach: a shown, enabled control of this form.
    if (Control && Control->ParentForm() == this && Control->IsShown() && Control->Enabled())
        ControlPressed(Control);
}

void TForm::HostSetControlValue(TControl* Control, float Value)
{
    auto* TrackBar = dynamic_cast<TTrackBar*>(Control);
    if (TrackBar && TrackBar->ParentForm() == this && TrackBar->IsShown() && TrackBar->Enabled())
        TrackBar->UserSetValue(Value);
}

void TForm::ForgetControl(TControl* Control)
{
    if (FFocused == Control)
        FFocused = nullptr;
    if (FPressed == Control)
        FPressed = nullptr;
    if (FHovered == Control)
        FHovered = nullptr;
    if (FReleaseTarget == Control)
        FReleaseTarget = nullptr;
}

} // namespace Zelvane
