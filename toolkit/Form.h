#pragma once

// The window with its scene of controls. The form owns its components (the description's and
// any created later with it as owner) and routes the window's input to them:
// - a press goes to the topmost shown control with hit testing on under the pointer (MouseDown);
// - MouseMove goes to the control under the pointer; MouseLeave to the previous one as soon as
//   the pointer leaves it, also while the button is held (controls do not capture the pointer,
//   except a trackbar being dragged, which follows its thumb until the release);
// - on release the control under the pointer gets Click, if it received the press with the primary
//   button and the press was not the second of a double click, and then MouseUp, even if Click
//   hid it.
// It also keeps the keyboard focus among the controls (the form's key handler moves it) and tells
// the window what assistive technologies see change.

#include "platform/Types.h"
#include "toolkit/Component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zelvane {

class TControl;
class IWindowHost;

enum class TFormPosition { Designed, DesktopCenter };

class TForm : public TComponent {
public:
    explicit TForm(TComponent* Owner);
    ~TForm() override;

    std::string const& Caption() const { return FCaption; }
    void SetCaption(std::string const& Value);
    TFormPosition Position = TFormPosition::Designed;

    std::int32_t ClientWidth() const;
    std::int32_t ClientHeight() const;
    void SetClientSize(std::int32_t Width, std::int32_t Height);
    // Device pixels per client-area pixel (IWindowHost::PixelRatio).
    double PixelRatio() const;

    // Outer geometry of the window, in whole pixels.
    std::int32_t Left() const;
    std::int32_t Top() const;
    std::int32_t Width() const;
    std::int32_t Height() const;
    void SetLeft(std::int32_t Value);
    void SetTop(std::int32_t Value);
    void SetWidth(std::int32_t Value);
    void SetHeight(std::int32_t Value);

    TWindowState WindowState() const;
    void SetWindowState(TWindowState Value);
    TBorderStyle BorderStyle() const;
    void SetBorderStyle(TBorderStyle Value);

    // Shows the window (centred with DesktopCenter). The window reports its first size, so
    // OnResize runs once before anything is drawn.
    void Show();
    // Asks to close: OnCloseQuery decides; when it allows, the window closes and, for the main
    // form, the application ends. Nothing happens once the form is closed.
    void Close();
    bool IsClosed() const { return FClosed; }

    TCloseQueryEvent OnCloseQuery;
    // Raised once the window has closed; the application ends its event loop there for its main
    // form.
    std::function<void()> OnClosed;
    TKeyEvent OnKeyDown;
    TNotifyEvent OnResize;

    // Direct child controls, bottom first.
    std::vector<TControl*> const& Controls() const { return FControls; }
    // The topmost shown and enabled control with hit testing on whose drawn rectangle holds the
    // point (a control with hit testing off still lets its children take the point).
    TControl* ControlAt(float X, float Y) const;
    void Invalidate();
    void Invalidate(TRectF const& Area);
    IWindowHost& Host() { return *FHost; }

    // --- keyboard focus ---
    // The shown, enabled controls with TabStop, ordered by TabOrder (equal orders in scene order).
    std::vector<TControl*> TabStops() const;
    // The control with the keyboard focus while it is a tab stop; nullptr when none is focused or
    // the focused control has been hidden or disabled since.
    TControl* Focused() const;
    void SetFocused(TControl* Control);
    // Moves the focus to the next tab stop (the previous one with Backward), round the end; from
    // no focus, or from a control that is no longer a stop, to the first stop after (before) its
    // place. Returns the focused control, nullptr when there is no stop.
    TControl* FocusNext(bool Backward);
    // Whether the focused control is marked for the eye: shown by keyboard use, hidden again by
    // any pointer press.
    bool FocusRingVisible() const { return FFocusRingVisible; }
    void SetFocusRingVisible(bool Value);
    // Whether the user follows the focus: its ring is shown, or an assistive technology follows
    // the window (whatever the pointer did). Keys other than Tab act on a followed focus only.
    bool FocusFollowed() const;
    // The focused control Lost was hidden or disabled by a press or a click: the focus goes on to
    // a shown control, the next tab stop past Lost's place, which assistive technologies hear. A
    // form that knows a better place overrides it.
    virtual void MoveLostFocus(TControl* Lost);

    // --- assistive technologies ---
    // The shown controls with an accessible role, in the order TabStops uses.
    std::vector<TControl*> AccessibleControls() const;
    // The topmost of them (as drawn) whose drawn rectangle holds the point; nullptr for none.
    TControl* AccessibleControlAt(float X, float Y) const;
    // A control pressed from the keyboard or by an assistive technology; the base activates it
    // (TControl::Activate). A form whose commands need more around such a press overrides it.
    virtual void ControlPressed(TControl* Control);
    // Used by TControl: tells the window.
    void ControlAccessibilityChanged(TControl& Control, TAccessibleChange Change);

    // Called by the window host.
    void HostResized();
    // An assistive technology pressed Control, or set a slider's value.
    void HostControlPressed(TControl* Control);
    void HostSetControlValue(TControl* Control, float Value);
    void HostKeyDown(std::uint16_t Key, char32_t KeyChar, TShiftState Shift);
    void HostCloseRequested();
    void HostMouseDown(float X, float Y, TMouseButton Button, TShiftState Shift);
    void HostMouseMove(float X, float Y, TShiftState Shift);
    void HostMouseUp(float X, float Y, TMouseButton Button, TShiftState Shift);
    void HostMouseLeave();
    void HostMouseWheel(float X, float Y, float Delta);

    // Used by TControl to keep the child list.
    void AddControl(TControl* Control);
    void RemoveControl(TControl* Control);
    void BringControlToFront(TControl* Control);
    // A control is being destroyed: forget any pointer state that refers to it.
    void ForgetControl(TControl* Control);

private:
    void UpdateHover(float X, float Y, TShiftState Shift);
    // Gives the window the pointer shape of the control under (X, Y), or of the trackbar being
    // dragged; the default shape over no control.
    void UpdateCursor(float X, float Y);
    bool ChangeHover(TControl* Under);
    // The pressed control while it holds the pointer (a trackbar being dragged), else nullptr.
    TControl* Captured() const;

    std::unique_ptr<IWindowHost> FHost;
    std::string FCaption;
    std::vector<TControl*> FControls;
    TControl* FPressed = nullptr;
    TControl* FHovered = nullptr;
    // The control a release is being delivered to; cleared if its Click destroys it.
    TControl* FReleaseTarget = nullptr;
    TMouseButton FPressButton = TMouseButton::Left;
    bool FPressWasDouble = false;
    bool FClosed = false;
    // The focused control as last set; Focused() checks that it is still a tab stop.
    TControl* FFocused = nullptr;
    bool FFocusRingVisible = false;
};

} // namespace Zelvane
