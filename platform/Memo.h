#pragma once

#include "platform/Control.h"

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

    // First visible pixel row of the text; the painter keeps it within the text's height.
    float ScrollOffset = 0;
    void MouseWheel(float Delta) override;

private:
    bool FWordWrap = false;
};

} // namespace Zelvane
