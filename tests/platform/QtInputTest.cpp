/*
 * Checks the translation of Qt's input values into the toolkit's: key codes into virtual key
 * numbers, modifier flags into a TShiftState, and mouse buttons into TMouseButton. The functions
 * are called directly with Qt constants, so no window or event loop is needed. Key and modifiers
 * are translated separately, and one table row supplies both inputs with both results.
 */
#include "backends/qt/QtInput.h"

#include <gtest/gtest.h>

namespace Zelvane {
namespace {

struct TKeyCase {
    char const* Name;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    std::uint16_t Expected;
    // The initialisers in the table fill it in the order Shift, Alt, Ctrl, DoubleClick; {} means
    // none of them.
    TShiftState Shift;
};

class KeyMapping : public ::testing::TestWithParam<TKeyCase> { };

// The form toggles full screen on 13 whatever the modifiers; the keypad's Enter is Qt's Key_Enter
// and must give 13 like Return.
TEST_P(KeyMapping, GivesTheVirtualKeyAndTheModifiers)
{
    TKeyCase const& Case = GetParam();
    EXPECT_EQ(VirtualKeyOf(Case.Key), Case.Expected);
    TShiftState const Shift = ShiftStateOf(Case.Modifiers);
    EXPECT_EQ(Shift.Shift, Case.Shift.Shift);
    EXPECT_EQ(Shift.Alt, Case.Shift.Alt);
    EXPECT_EQ(Shift.Ctrl, Case.Shift.Ctrl);
    // Modifiers alone must not set this flag; it comes from the second argument of ShiftStateOf,
    // as the mouse test below shows.
    EXPECT_FALSE(Shift.DoubleClick);
}

// KeypadModifier has no counterpart in the shift state, so KeypadEnter expects {}. Letters, digits
// and Space keep Qt's value, while F5 needs a real translation: Qt's code for it does not fit into
// 16 bits.
INSTANTIATE_TEST_SUITE_P(Cases, KeyMapping,
    ::testing::Values(TKeyCase { "Return", Qt::Key_Return, Qt::NoModifier, VkReturn, {} },
        TKeyCase { "KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, VkReturn, {} },
        TKeyCase {
            "ShiftReturn", Qt::Key_Return, Qt::ShiftModifier, VkReturn, { true, false, false, false } },
        TKeyCase { "AltReturn", Qt::Key_Return, Qt::AltModifier, VkReturn, { false, true, false, false } },
        TKeyCase {
            "CtrlReturn", Qt::Key_Return, Qt::ControlModifier, VkReturn, { false, false, true, false } },
        TKeyCase { "CtrlAltShiftKeypadEnter", Qt::Key_Enter,
            Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier | Qt::KeypadModifier, VkReturn,
            { true, true, true, false } },
        TKeyCase { "Escape", Qt::Key_Escape, Qt::NoModifier, VkEscape, {} },
        TKeyCase { "LetterKeepsItsCode", Qt::Key_A, Qt::NoModifier, 'A', {} },
        TKeyCase { "DigitKeepsItsCode", Qt::Key_7, Qt::NoModifier, '7', {} },
        TKeyCase { "FunctionKey", Qt::Key_F5, Qt::NoModifier, 116, {} },
        TKeyCase { "Space", Qt::Key_Space, Qt::NoModifier, 32, {} }),
    [](auto const& Info) { return std::string(Info.param.Name); });

TEST(MouseButtonMapping, KnownButtonsMapAndOthersAreDropped)
{
    EXPECT_EQ(MouseButtonOf(Qt::LeftButton), TMouseButton::Left);
    EXPECT_EQ(MouseButtonOf(Qt::RightButton), TMouseButton::Right);
    EXPECT_EQ(MouseButtonOf(Qt::MiddleButton), TMouseButton::Middle);
    EXPECT_EQ(MouseButtonOf(Qt::BackButton), std::nullopt);
    EXPECT_EQ(MouseButtonOf(Qt::NoButton), std::nullopt);
    EXPECT_TRUE(ShiftStateOf(Qt::NoModifier, true).DoubleClick);
}

} // namespace
} // namespace Zelvane
