#pragma once

// Plain value types shared by the platform layer and the form. No toolkit headers here.

#include <cstdint>
#include <functional>
#include <string>

namespace Zelvane {

// 32-bit colour: alpha in bits 24..31, red 16..23, green 8..15, blue 0..7. In memory (little
// endian) a pixel is the bytes B, G, R, A from the lowest address.
using TAlphaColor = std::uint32_t;

struct TAlphaColorRec {
    std::uint8_t B, G, R, A;
};

struct TPointF {
    float X = 0;
    float Y = 0;
};

struct TRectF {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;

    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(float X, float Y) const { return X >= Left && X < Right && Y >= Top && Y < Bottom; }
    friend bool operator==(TRectF const&, TRectF const&) = default;
};

// One capture mode of a camera.
struct TVideoCaptureSetting {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    double FrameRate = 0;
    double MinFrameRate = 0;
    double MaxFrameRate = 0;

    // One rate sets all three, as a camera that runs at a fixed rate reports it.
    void SetFrameRate(double Rate) { FrameRate = MinFrameRate = MaxFrameRate = Rate; }
    friend bool operator==(TVideoCaptureSetting const&, TVideoCaptureSetting const&) = default;
};

enum class TMouseButton { Left, Right, Middle };

// Modifier and button state of a pointer or key event; the form looks only at Shift, for Shift+Tab.
struct TShiftState {
    bool Shift = false;
    bool Alt = false;
    bool Ctrl = false;
    bool DoubleClick = false;
};

enum class TWindowState { Normal, Minimized, Maximized };
enum class TBorderStyle { None, Single, Sizeable, ToolWindow, SizeToolWin };
enum class TScreenOrientation { Portrait, Landscape, InvertedPortrait, InvertedLandscape };
enum class TCameraKind { Default, FrontCamera, BackCamera };
enum class TAlignLayout { None, Client, Center };
enum class TBrushKind { None, Solid, Bitmap };

// Cursor shapes the form uses; values as the classic cursor constants.
enum class TCursor : std::int16_t { Default = 0, HandPoint = -21 };

// Virtual key codes the form reacts to.
inline constexpr std::uint16_t VkTab = 9;
inline constexpr std::uint16_t VkReturn = 13;
inline constexpr std::uint16_t VkEscape = 27;
inline constexpr std::uint16_t VkSpace = 32;
inline constexpr std::uint16_t VkPageUp = 33;
inline constexpr std::uint16_t VkPageDown = 34;
inline constexpr std::uint16_t VkEnd = 35;
inline constexpr std::uint16_t VkHome = 36;
inline constexpr std::uint16_t VkLeft = 37;
inline constexpr std::uint16_t VkUp = 38;
inline constexpr std::uint16_t VkRight = 39;
inline constexpr std::uint16_t VkDown = 40;

// What a control is to assistive technologies; None keeps it out of their view.
enum class TAccessibleRole { None, Image, Button, Slider, Label, Text };

// What changed about a control, told to the window so that it can tell assistive technologies.
enum class TAccessibleChange {
    Shown, // the control, or an ancestor, became visible
    Hidden, // it, or an ancestor, was hidden
    Removed, // it left the form (or is being destroyed)
    Name,
    Description,
    State, // checked or not
    Value, // a slider's value, or the text that names it
    Text, // the text it shows
};

class TObject;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent
    = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y)>;
using TKeyEvent
    = std::function<void(TObject* Sender, std::uint16_t& Key, char32_t& KeyChar, TShiftState Shift)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TSampleBufferReadyEvent = std::function<void(TObject* Sender, std::int64_t ATime)>;

// Root of everything the form description creates; gives it a name for lookup.
class TObject {
public:
    virtual ~TObject() = default;
    std::string Name;
};

} // namespace Zelvane
