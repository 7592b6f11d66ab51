/*
 * Stateless translation of Qt key codes, modifier flags and mouse buttons into the toolkit's own
 * input types, each function depending on its arguments alone.
 */
#include "backends/qt/QtInput.h"

namespace Zelvane {

std::uint16_t VirtualKeyOf(int Key)
{
    if ((Key >= Qt::Key_A && Key <= Qt::Key_Z) || (Key >= Qt::Key_0 && Key <= Qt::Key_9))
        return static_cast<std::uint16_t>(Key);
    // Must precede the masking default: Qt::Key_F1 is 0x01000030, whose low 16 bits are 48, the
    // code of the digit 0. Here F1 gives 112 and F5 gives 112 + 4 = 116.
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
        return static_cast<std::uint16_t>(112 + (Key - Qt::Key_F1));
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VkReturn;
    case Qt::Key_Escape:
        return VkEscape;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab; both give 9, so only the shift state tells the
    // direction.
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        // The mask drops the 0x01000000 bit of Qt's non-character keys, so different keys can
        // share a code; one that must stay distinct needs its own case.
        return static_cast<std::uint16_t>(Key & 0xFFFF);
    }
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, bool DoubleClick)
{
    TShiftState State;
    State.Shift = Modifiers.testFlag(Qt::ShiftModifier);
    State.Alt = Modifiers.testFlag(Qt::AltModifier);
    State.Ctrl = Modifiers.testFlag(Qt::ControlModifier);
    State.DoubleClick = DoubleClick;
    return State;
}

std::optional<TMouseButton> MouseButtonOf(Qt::MouseButton Button)
{
    switch (Button) {
    case Qt::LeftButton:
        return TMouseButton::Left;
    case Qt::RightButton:
        return TMouseButton::Right;
    case Qt::MiddleButton:
        return TMouseButton::Middle;
    // Qt::NoButton lands here too, so test the result before using it.
    default:
        return std::nullopt;
    }
}

} // namespace Zelvane
