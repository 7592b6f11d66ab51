#pragma once

// An in-memory window that answers like a desktop window system: a bordered window is its client
// area plus a frame; maximising fills the screen (less the frame when bordered, less the
// platform's under-reported amounts when borderless). Every change of the client size calls the
// form's HostResized.

#include "platform/WindowHost.h"

#include <optional>
#include <vector>

namespace Zelvane {

class TForm;
class THeadlessPlatform;

class THeadlessWindowHost final : public IWindowHost {
public:
    THeadlessWindowHost(THeadlessPlatform& Platform, TForm& Form);
    ~THeadlessWindowHost() override;

    void SetCaption(std::string const& Caption) override { FCaption = Caption; }
    std::string const& Caption() const { return FCaption; }
    std::int32_t ClientWidth() const override { return FClientWidth; }
    std::int32_t ClientHeight() const override { return FClientHeight; }
    void SetClientSize(std::int32_t Width, std::int32_t Height) override;
    double PixelRatio() const override { return FPixelRatio; }
    std::int32_t Left() const override { return FLeft; }
    std::int32_t Top() const override { return FTop; }
    std::int32_t Width() const override;
    std::int32_t Height() const override;
    void SetBounds(std::int32_t Left, std::int32_t Top, std::int32_t Width, std::int32_t Height) override;
    TWindowState WindowState() const override { return FState; }
    void SetWindowState(TWindowState State) override;
    TBorderStyle BorderStyle() const override { return FBorder; }
    void SetBorderStyle(TBorderStyle Style) override;
    void Show(bool Centred) override;
    void Close() override { FClosed = true; }
    void Invalidate() override
    {
        ++FRepaints;
        FRepaintAreas.push_back(std::nullopt);
    }
    void Invalidate(TRectF const& Area) override
    {
        ++FRepaints;
        FRepaintAreas.push_back(Area);
    }
    void SetCursor(TCursor Cursor) override { FCursor = Cursor; }
    struct TAccessibilityEvent {
        TControl const* Control;
        TAccessibleChange Change;
    };
    void ControlChanged(TControl& Control, TAccessibleChange Change) override
    {
        FAccessibilityEvents.push_back({ &Control, Change });
    }
    void FocusChanged(TControl* Focused) override { FFocusEvents.push_back(Focused); }
    // A screen reader following the window, as the tests say.
    bool AssistiveTechnology = false;
    bool AssistiveTechnologyActive() const override { return AssistiveTechnology; }
    // What the form told assistive technologies, in order.
    std::vector<TAccessibilityEvent> const& AccessibilityEvents() const { return FAccessibilityEvents; }
    std::vector<TControl const*> const& FocusEvents() const { return FFocusEvents; }
    void ClearAccessibilityEvents()
    {
        FAccessibilityEvents.clear();
        FFocusEvents.clear();
    }

    // A user maximising or restoring with the caption buttons, or dragging the frame.
    void UserSetState(TWindowState State) { SetWindowState(State); }
    void UserResizeClient(std::int32_t Width, std::int32_t Height) { SetClientSize(Width, Height); }
    // The window moved to a display of another scale, or the display's scale changed.
    void UserSetPixelRatio(double Ratio);

    bool Shown() const { return FShown; }
    bool Closed() const { return FClosed; }
    int Repaints() const { return FRepaints; }
    // Every repaint asked for, in order: an area, or none for the whole window.
    std::vector<std::optional<TRectF>> const& RepaintAreas() const { return FRepaintAreas; }
    TCursor Cursor() const { return FCursor; }

private:
    bool Bordered() const { return FBorder != TBorderStyle::None; }
    // What the frame adds to the client size: nothing without a border.
    std::int32_t FrameWidth() const;
    std::int32_t FrameHeight() const;
    // Takes the client size the window state calls for; a change calls the form's HostResized.
    // Both return whether the client size changed.
    bool Update();
    bool Apply(std::int32_t ClientWidth, std::int32_t ClientHeight);

    THeadlessPlatform& FPlatform;
    TForm& FForm;
    std::string FCaption;
    std::int32_t FClientWidth = 0, FClientHeight = 0, FLeft = 0, FTop = 0;
    // Normal-state client size and position, kept while maximised or minimised.
    std::int32_t FNormalWidth = 0, FNormalHeight = 0, FNormalLeft = 0, FNormalTop = 0;
    TWindowState FState = TWindowState::Normal;
    TBorderStyle FBorder = TBorderStyle::Sizeable;
    bool FShown = false, FClosed = false;
    int FRepaints = 0;
    std::vector<std::optional<TRectF>> FRepaintAreas;
    TCursor FCursor = TCursor::Default;
    double FPixelRatio = 1;
    std::vector<TAccessibilityEvent> FAccessibilityEvents;
    std::vector<TControl const*> FFocusEvents;
};

} // namespace Zelvane
