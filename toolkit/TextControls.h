#pragma once

// Controls that show text: a plain text (TText), and the styled label and button, whose look
// comes from the desktop's style except the attributes removed from StyledSettings.

#include "toolkit/Control.h"

#include <cstdint>
#include <string>

namespace Zelvane {

// Text attributes the visual style decides; an attribute left out is taken from TextSettings.
enum class TStyledSetting : std::uint8_t { Family = 1, Size = 2, Style = 4, FontColor = 8, Other = 16 };

struct TStyledSettings {
    std::uint8_t Bits = 0x1F;
    bool Contains(TStyledSetting Setting) const { return (Bits & static_cast<std::uint8_t>(Setting)) != 0; }
    void Exclude(TStyledSetting Setting)
    {
        Bits &= static_cast<std::uint8_t>(~static_cast<std::uint8_t>(Setting));
    }
};

struct TTextSettings {
    float FontSize = 12;
};

class TText : public TControl {
public:
    using TControl::TControl;
    std::string const& Text() const { return FText; }
    void SetText(std::string const& Value);
    std::string AccessibleText() const override { return FText; }

private:
    std::string FText;
};

// Base of label and button: text plus style settings.
class TPresentedTextControl : public TControl {
public:
    using TControl::TControl;
    std::string const& Text() const { return FText; }
    void SetText(std::string const& Value);
    TStyledSettings StyledSettings;
    TTextSettings TextSettings;
    std::string AccessibleText() const override { return FText; }

private:
    std::string FText;
};

class TLabel : public TPresentedTextControl {
public:
    explicit TLabel(TComponent* Owner);
};

// A push button: Click is raised on a primary-button release over it, as for every control.
class TButton : public TPresentedTextControl {
public:
    explicit TButton(TComponent* Owner);
    bool Pressed() const { return FPressed; }
    void MouseDown(TMouseButton Button, TShiftState Shift, float FormX, float FormY) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float FormX, float FormY) override;
    void MouseLeave() override;

private:
    bool FPressed = false;
};

// Never used by the form but handled by the text pass like a label.
class TRadioButton : public TPresentedTextControl {
public:
    using TPresentedTextControl::TPresentedTextControl;
};

} // namespace Zelvane
