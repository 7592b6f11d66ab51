#pragma once

// Qt's key and pointer input in the toolkit's terms, as pure functions, so that the mapping is
// tested without a window.

#include "platform/Types.h"

#include <Qt>

#include <cstdint>
#include <optional>

namespace Zelvane {

// The classic virtual key code of a Qt key: letters and digits keep their ASCII codes, the named
// keys get their usual codes (both Return and the keypad's Enter are 13), any other key its low
// 16 bits. Modifiers do not change the code.
std::uint16_t VirtualKeyOf(int Key);

// The modifiers held during an event; DoubleClick marks the second press of a double click.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, bool DoubleClick = false);

// The toolkit's button for a Qt mouse button; none for the buttons the toolkit does not know.
std::optional<TMouseButton> MouseButtonOf(Qt::MouseButton Button);

} // namespace Zelvane
