#pragma once

#include "toolkit/Control.h"

#include <limits>
#include <string>
#include <vector>

namespace Zelvane {

// Multi-line text. With WordWrap the lines wrap at the memo's width; text taller than the memo
// scrolls with the wheel.
class TMemo : public TControl {
public:
    explicit TMemo(TComponent* Owner);

    std::vector<std::string> Lines;
    bool ReadOnly = false;
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

    // First visible pixel row of the text, kept within 0 to ScrollLimit().
    float ScrollOffset = 0;
    // How far the text reaches below the memo's view, which the painter measures: the offset is
    // kept within it from then on (unbounded until the text is first laid out).
    float ScrollLimit() const { return FScrollLimit; }
    void SetScrollLimit(float Limit);
    // A positive delta (wheel turned away from the user) scrolls towards the first line.
    void MouseWheel(float Delta) override;
    // The lines, each ended by a line break but the last.
    std::string AccessibleText() const override;

private:
    bool FWordWrap = false;
    float FScrollLimit = std::numeric_limits<float>::infinity();
};

} // namespace Zelvane
