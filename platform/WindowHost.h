#pragma once

// The native window behind a TForm. The form drives it through this interface; the window
// reports back through TForm's Host* methods (resize, keys, pointer, close request, paint).

#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Zelvane {

class TControl;

class IWindowHost {
public:
    virtual ~IWindowHost() = default;

    virtual void SetCaption(std::string const& Caption) = 0;
    virtual std::int32_t ClientWidth() const = 0;
    virtual std::int32_t ClientHeight() const = 0;
    virtual void SetClientSize(std::int32_t Width, std::int32_t Height) = 0;
    // Device pixels per pixel of the client area: 1 on a display without scaling, 2 on a doubled
    // one, 1.25 or 1.5 on fractional ones. Every size and position here is in client-area pixels;
    // a change of the ratio alone calls HostResized too.
    virtual double PixelRatio() const = 0;

    // Outer geometry (frame included), in whole pixels.
    virtual std::int32_t Left() const = 0;
    virtual std::int32_t Top() const = 0;
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    virtual void SetBounds(std::int32_t Left, std::int32_t Top, std::int32_t Width, std::int32_t Height) = 0;

    // Setting these changes the window at once; a change of the client size calls HostResized.
    virtual TWindowState WindowState() const = 0;
    virtual void SetWindowState(TWindowState State) = 0;
    virtual TBorderStyle BorderStyle() const = 0;
    virtual void SetBorderStyle(TBorderStyle Style) = 0;

    // First show: centred on the screen when Centred is set. Calls HostResized with the first size.
    virtual void Show(bool Centred) = 0;
    // Closes the window for good (the close query has already allowed it).
    virtual void Close() = 0;
    // Asks for a repaint of the scene.
    virtual void Invalidate() = 0;
    // Asks for a repaint of Area (client coordinates) only: the scene changed nowhere else.
    virtual void Invalidate(TRectF const& Area) = 0;
    // The pointer shape over the window.
    virtual void SetCursor(TCursor Cursor) = 0;

    // Accessibility: something about Control that assistive technologies see changed, or the
    // keyboard focus moved (to Focused, or to no control). A window without accessibility ignores
    // both.
    virtual void ControlChanged(TControl& /*Control*/, TAccessibleChange /*Change*/) { }
    virtual void FocusChanged(TControl* /*Focused*/) { }
    // Whether an assistive technology (a screen reader) follows the window now.
    virtual bool AssistiveTechnologyActive() const { return false; }

    // For measurements: raised on the main thread when a paint of the window has ended.
    std::function<void()> OnPainted;
};

} // namespace Zelvane
