/*
 * Keeps a memo's wrap setting and scroll position, and joins its lines into one text for
 * accessibility.
 */
#include "toolkit/Memo.h"

#include <algorithm>

namespace Zelvane {

TMemo::TMemo(TComponent* Owner)
    : TControl(Owner)
{
    AccessibleRole = TAccessibleRole::Text;
}

std::string TMemo::AccessibleText() const
{
    std::string Text;
    for (std::size_t Index = 0; Index < Lines.size(); ++Index) {
        if (Index > 0)
            Text += '\n';
        Text += Lines[Index];
    }
    return Text;
}

void TMemo::SetWordWrap(bool Value)
{
    FWordWrap = Value;
    Repaint();
}

void TMemo::SetScrollLimit(float Limit)
{
    FScrollLimit = std::max(0.0f, Limit);
    // A lower limit pulls the offset back: at offset 70, a new limit of 40 leaves 40.
    ScrollOffset = std::clamp(ScrollOffset, 0.0f, FScrollLimit);
}

void TMemo::MouseWheel(float Delta)
{
    ScrollOffset = std::clamp(ScrollOffset - Delta, 0.0f, FScrollLimit);
    Repaint();
}

} // namespace Zelvane
