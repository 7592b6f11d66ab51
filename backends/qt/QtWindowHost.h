#pragma once

// The native window of a form on Qt Widgets: one top-level QWidget that draws the form's scene and
// hands the window system's input to the form in form coordinates (Qt's logical pixels).

#include "platform/WindowHost.h"

#include <QMargins>
#include <QWidget>

#include <memory>

namespace Zelvane {

class TForm;
class TQtPlatform;
class TQtAccessibleScene;

class TQtWindowHost final : public QWidget, public IWindowHost {
public:
    TQtWindowHost(TQtPlatform& Platform, TForm& Form);
    ~TQtWindowHost() override;

    void SetCaption(std::string const& Caption) override;
    std::int32_t ClientWidth() const override { return width(); }
    std::int32_t ClientHeight() const override { return height(); }
    void SetClientSize(std::int32_t Width, std::int32_t Height) override;
    double PixelRatio() const override { return devicePixelRatioF(); }

    std::int32_t Left() const override;
    std::int32_t Top() const override;
    std::int32_t Width() const override;
    std::int32_t Height() const override;
    // Places the frame: its top-left corner at (Left, Top), its outer size Width x Height.
    void SetBounds(std::int32_t Left, std::int32_t Top, std::int32_t Width, std::int32_t Height) override;

    TWindowState WindowState() const override;
    void SetWindowState(TWindowState State) override;
    TBorderStyle BorderStyle() const override { return FBorderStyle; }
    // None makes a frameless window, which covers the whole screen when maximised (panels and
    // docks too).
    void SetBorderStyle(TBorderStyle Style) override;

    void Show(bool Centred) override;
    void Close() override;
    void Invalidate() override { update(); }
    void Invalidate(TRectF const& Area) override;
    void SetCursor(TCursor Cursor) override;
    void ControlChanged(TControl& Control, TAccessibleChange Change) override;
    void FocusChanged(TControl* Focused) override;
    // Qt's bridge to AT-SPI is up: the desktop said an assistive technology is on.
    bool AssistiveTechnologyActive() const override;

    // The controls' interfaces for assistive technologies; none once the window is being destroyed
    // (the form's controls are gone by then).
    TQtAccessibleScene* AccessibleScene() const { return FAccessibleScene.get(); }

protected:
    // Tooltips: the hint of the control under the pointer.
    bool event(QEvent* Event) override;
    // Tab and Shift+Tab are the form's keys, not Qt's focus chain.
    bool focusNextPrevChild(bool) override { return false; }
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void timerEvent(QTimerEvent* Event) override;
    // The window got the keyboard focus (it was activated): screen readers hear which control has it.
    void focusInEvent(QFocusEvent* Event) override;

private:
    // The frame around the client area as Qt knows it now.
    QMargins CurrentFrame() const;
    // An outer extent answered from DefaultFrame, with the client extent it was computed from.
    struct TEstimatedExtent {
        int Outer = 0;
        int Client = 0;
    };
    // The frame the window has, or will have once the window manager has caught up: none when
    // borderless; in the normal state the frame learnt there; DefaultFrame (Estimated set)
    // before the window manager has framed the window at all.
    QMargins FrameMargins(bool* Estimated = nullptr) const;
    // The client extent for an outer extent asked for. An outer extent that this window answered
    // from DefaultFrame before it knew its frame (the form keeps the outer size it read while
    // being built) stands for the client extent it was computed from, once the real frame is
    // known; any other is the outer extent less the frame.
    static int ClientExtent(int Outer, int FrameSum, TEstimatedExtent const& Estimate, bool FrameEstimated);
    // Learns the normal state's frame, when the window is settled in that state and framed.
    void NoteFrame();
    // Puts the frame's centre on the primary screen's centre.
    void Centre();
    void Press(QMouseEvent* Event, bool DoubleClick);
    // The window is never made larger than the screens together can show: a window manager or a
    // script asking for more (X11 takes up to 32767 pixels a side) would cost the window system's
    // picture of it gigabytes, for pixels no screen shows.
    void BoundByScreens();

    TQtPlatform& FPlatform;
    TForm& FForm;
    std::unique_ptr<TQtAccessibleScene> FAccessibleScene;
    TBorderStyle FBorderStyle = TBorderStyle::Sizeable;
    QMargins FKnownFrame;
    // Written by the outer-size getters, which answer from DefaultFrame before the frame is known.
    mutable TEstimatedExtent FEstimatedWidth;
    mutable TEstimatedExtent FEstimatedHeight;
    TCursor FCursor = TCursor::Default;
    // Close() was called: the next close event is accepted.
    bool FClosing = false;
    bool FInCloseEvent = false;
    // Centred on first show: once the window manager has framed the window, centre it again
    // with the real frame size. Qt learns the frame without an event, so a short timer looks.
    bool FCentreWhenFramed = false;
    int FFrameTimer = 0;
    int FFrameLooks = 0;
    int FResizeCount = 0;
    // The pixel ratio the form last laid itself out for: a window moved to a display of another
    // scale gets no resize event, so a paint that finds the ratio changed lays the form out again.
    qreal FLaidOutRatio = 0;
};

} // namespace Zelvane
