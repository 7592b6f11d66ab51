#pragma once

// Builds a form's components from a stored form description and binds their events to the form's
// handlers by name.
//
// The description is text:
//   object ZelvaneMainForm: TZelvaneMainForm       the form itself
//     Caption = 'Zelvane'                          'text', numbers, identifiers
//     ClientWidth = 640
//     OnResize = FormResize                        an event bound to the handler of that name
//     object OutputRectangle: TRectangle           a component, owned by the form; nested inside
//       Align = Client                             an object it is that object's child control
//       Position.X = 16                            dotted names for nested settings
//       Images = ('eye_snake', 'settings')         a list (image book names)
//     end
//   end
// Components are created in the order of the description; among siblings that is the stacking
// order, the first at the bottom. Class names: TRectangle, TCalloutRectangle, TText, TLabel,
// TButton, TTrackBar, TMemo, TTimer, TCameraComponent, TStyleBook (an image book).
// Properties: Align (Client, Center), Position.X, Position.Y, Size.Width, Size.Height, Width,
// Height, Text, Caption, ClientWidth, ClientHeight, Position (DesktopCenter), Visible, HitTest,
// Enabled, ReadOnly, Interval, Enabled, Orientation, CalloutWidth, CalloutLength, Tracking, Images,
// Active, TabOrder and CanParentFocus (accepted, no effect); events OnClick, OnMouseDown,
// OnMouseMove, OnMouseUp, OnMouseLeave, OnChange, OnTracking, OnTimer, OnSampleBufferReady, OnStopped,
// OnCloseQuery, OnKeyDown, OnResize. An unknown class, property or handler, or a handler of the
// wrong kind, throws std::runtime_error naming it.

#include "platform/Types.h"

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Zelvane {

class TForm;

using THandler
    = std::variant<TNotifyEvent, TMouseEvent, TKeyEvent, TCloseQueryEvent, TSampleBufferReadyEvent>;
using THandlerTable = std::map<std::string, THandler, std::less<>>;

// Reads the embedded resource Path and builds Form's components from it.
void LoadFormDescription(TForm& Form, std::string const& Path, THandlerTable const& Handlers);
// The same from the description's text (for tests).
void LoadFormDescriptionText(TForm& Form, std::string_view Text, THandlerTable const& Handlers);

} // namespace Zelvane
