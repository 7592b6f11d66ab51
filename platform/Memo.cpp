#include "platform/Memo.h"

#include <algorithm>

namespace Zelvane {

TMemo::TMemo(TComponent* Owner)
    : TControl(Owner)
{
}

void TMemo::SetWordWrap(bool Value)
{
    FWordWrap = Value;
    Repaint();
}

// A positive delta (wheel turned away from the user) scrolls towards the first line.
void TMemo::MouseWheel(float Delta)
{
    ScrollOffset = std::max(0.0f, ScrollOffset - Delta);
    Repaint();
}

} // namespace Zelvane
