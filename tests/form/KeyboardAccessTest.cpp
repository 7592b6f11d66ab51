// The form for keyboard and screen-reader users: the controls' names, roles and states, a press
// from an assistive technology or the Space key run as an accepted click, Tab and the slider's
// keys, the toolbar held while the focus is on it (under a screen reader whatever the pointer
// did), the about text's focus, and Enter and Esc unchanged.

#include "FormFixture.h"

#include <string>
#include <vector>

namespace Zelvane {
namespace {

using Strings = std::vector<std::string>;

class KeyboardAccess : public FormFixture {
protected:
    void Press(std::uint16_t Code, bool Shift = false)
    {
        TShiftState State;
        State.Shift = Shift;
        Form->HostKeyDown(Code, 0, State);
    }
    // Name (or text) of every control an assistive technology is offered, in order.
    Strings Offered()
    {
        Strings Names;
        for (TControl* Control : Form->AccessibleControls())
            Names.push_back(
                Control->AccessibleName().empty() ? Control->AccessibleText() : Control->AccessibleName());
        return Names;
    }
    std::string FocusedName()
    {
        TControl* Focused = Form->Focused();
        return Focused ? Focused->AccessibleName() : std::string("(none)");
    }
    bool Active() { return Form->CameraComponent->Active(); }
    void Ticks(std::int64_t Count) { Platform.AdvanceMilliseconds(20 * Count); }
    // Under a screen reader: Space on the about icon, then Close, which closes the about text.
    template <typename TClose> void AboutFocusRoundTrip(TClose Close)
    {
        Build();
        Window().AssistiveTechnology = true;
        Press(VkTab, true);
        Press(VkTab, true);
        ASSERT_EQ(FocusedName(), "About Zelvane");
        Window().ClearAccessibilityEvents();
        Press(VkSpace);
        ASSERT_TRUE(Form->AboutMemo->Visible());
        EXPECT_EQ(Form->Focused(), Form->AboutMemo);
        EXPECT_EQ(Window().FocusEvents(), (std::vector<TControl const*> { Form->AboutMemo }));
        Window().ClearAccessibilityEvents();
        Close();
        ASSERT_FALSE(Form->AboutMemo->Visible());
        EXPECT_TRUE(Form->ToolbarVisible);
        EXPECT_EQ(Form->Focused(), Form->AboutIconRectangle);
        EXPECT_EQ(Window().FocusEvents(), (std::vector<TControl const*> { Form->AboutIconRectangle }));
    }
};

TEST_F(KeyboardAccess, EveryShownControlIsNamedWithItsRole)
{
    Build();
    // At start only the picture and the camera icon are shown.
    EXPECT_EQ(Offered(), (Strings { "Camera", "Camera picture" }));
    EXPECT_EQ(Form->OutputRectangle->AccessibleRole, TAccessibleRole::Image);
    // The snake view is on at start.
    EXPECT_EQ(Form->OutputRectangle->AccessibleDescription(), "Snake view, camera stopped");
    EXPECT_TRUE(Form->EyeIconRectangle->Checked());
    Press(VkTab);
    EXPECT_EQ(Offered(),
        (Strings { "Front or back camera", "Camera", "Capture mode", "Snake view", "About Zelvane",
            "Camera picture" }));
    for (TControl* Control : Form->AccessibleControls()) {
        if (Control == Form->OutputRectangle)
            continue;
        EXPECT_EQ(Control->AccessibleRole, TAccessibleRole::Button) << Control->Name;
        EXPECT_FALSE(Control->AccessibleDescription().empty()) << Control->Name;
        // The tooltip is the name.
        EXPECT_EQ(Control->Hint, Control->AccessibleName()) << Control->Name;
    }
    EXPECT_TRUE(Form->CameraIconRectangle->Checkable);
    EXPECT_TRUE(Form->EyeIconRectangle->Checkable);
    EXPECT_TRUE(Form->SwitchFrontAndBackCameraIconRectangle->Checkable);
    EXPECT_FALSE(Form->SettingsIconRectangle->Checkable);
}

TEST_F(KeyboardAccess, StatesFollowTheCommandsAndAreAnnounced)
{
    Build();
    Window().ClearAccessibilityEvents();
    Form->HostControlPressed(Form->CameraIconRectangle);
    ASSERT_TRUE(Active());
    EXPECT_TRUE(Form->CameraIconRectangle->Checked());
    EXPECT_EQ(Form->OutputRectangle->AccessibleDescription(), "Snake view, camera running");
    auto Announced = [this](TControl const* Control, TAccessibleChange Change) {
        for (auto const& Event : Window().AccessibilityEvents())
            if (Event.Control == Control && Event.Change == Change)
                return true;
        return false;
    };
    EXPECT_TRUE(Announced(Form->CameraIconRectangle, TAccessibleChange::State));
    EXPECT_TRUE(Announced(Form->OutputRectangle, TAccessibleChange::Description));
    // The press brought the toolbar up, as a picture click would.
    EXPECT_TRUE(Form->ToolbarVisible);
    EXPECT_TRUE(Announced(Form->AboutIconRectangle, TAccessibleChange::Shown));

    Platform.AdvanceMilliseconds(500);
    Form->HostControlPressed(Form->EyeIconRectangle);
    EXPECT_FALSE(Form->SnakeVision);
    EXPECT_FALSE(Form->EyeIconRectangle->Checked());
    EXPECT_EQ(Form->OutputRectangle->AccessibleDescription(), "Plain picture, camera running");

    Platform.AdvanceMilliseconds(500);
    Form->HostControlPressed(Form->SwitchFrontAndBackCameraIconRectangle);
    EXPECT_FALSE(Form->FrontCamera);
    EXPECT_TRUE(Form->SwitchFrontAndBackCameraIconRectangle->Checked());

    // The camera stopping by itself unchecks the icon.
    ::testing::internal::CaptureStderr();
    Camera->StopByItself("unplugged");
    Platform.ProcessPosted();
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Form->CameraIconRectangle->Checked());
    EXPECT_EQ(Form->OutputRectangle->AccessibleDescription(), "Plain picture, camera stopped");
}

TEST_F(KeyboardAccess, APressFromOutsideKeepsTheCamerasHalfSecond)
{
    Build();
    Form->HostControlPressed(Form->CameraIconRectangle);
    ASSERT_TRUE(Active());
    Platform.AdvanceMilliseconds(100);
    Form->HostControlPressed(Form->CameraIconRectangle);
    EXPECT_TRUE(Active()) << "a toggle within 500 ms is refused";
    Platform.AdvanceMilliseconds(600);
    Form->HostControlPressed(Form->CameraIconRectangle);
    EXPECT_FALSE(Active());
    // A hidden icon is not pressed.
    Platform.AdvanceMilliseconds(600);
    Form->HostControlPressed(Form->AboutIconRectangle);
    ASSERT_TRUE(Form->AboutMemo->Visible());
    Platform.AdvanceMilliseconds(600);
    Form->HostControlPressed(Form->CameraIconRectangle);
    EXPECT_FALSE(Active());
    EXPECT_NE(Form->AboutMemo->AccessibleText().find("Press Esc to exit program."), std::string::npos);
}

TEST_F(KeyboardAccess, TabMovesThroughTheIconsInTheirOrderOnScreen)
{
    Build();
    Strings Seen;
    for (int Step = 0; Step < 7; ++Step) {
        Press(VkTab);
        Seen.push_back(FocusedName());
    }
    EXPECT_EQ(Seen,
        (Strings { "Front or back camera", "Camera", "Capture mode", "Snake view", "About Zelvane",
            "Camera picture", "Front or back camera" }));
    EXPECT_TRUE(Form->FocusRingVisible());
    Press(VkTab, true);
    EXPECT_EQ(FocusedName(), "Camera picture");
    Press(VkTab, true);
    EXPECT_EQ(FocusedName(), "About Zelvane");
}

TEST_F(KeyboardAccess, TheToolbarHoldsWhileTheFocusIsOnItAndAPictureClickLetsItFade)
{
    Build();
    Press(VkTab);
    Press(VkTab);
    ASSERT_EQ(FocusedName(), "Camera");
    Ticks(1000);
    EXPECT_TRUE(Form->ToolbarVisible);
    EXPECT_EQ(Form->AboutIconRectangle->Opacity(), 1.0f);
    ClickAt(5, 5);
    EXPECT_FALSE(Form->FocusRingVisible());
    Ticks(209);
    EXPECT_FALSE(Form->ToolbarVisible);
    EXPECT_FALSE(Form->AboutIconRectangle->Visible());
    // Tab brings the toolbar up again; the focus on the picture does not hold it.
    Press(VkTab, true);
    Press(VkTab, true);
    ASSERT_TRUE(Form->ToolbarVisible);
    ASSERT_EQ(FocusedName(), "Camera picture");
    Ticks(209);
    EXPECT_FALSE(Form->ToolbarVisible);
}

TEST_F(KeyboardAccess, SpaceStartsTheCameraAndTheSettingsPanelIsDrivenByKeys)
{
    Build();
    Press(VkTab);
    Press(VkTab);
    Press(VkSpace);
    EXPECT_TRUE(Active());
    EXPECT_TRUE(Form->CameraIconRectangle->Checked());
    Platform.AdvanceMilliseconds(500);

    Press(VkTab);
    ASSERT_EQ(FocusedName(), "Capture mode");
    Press(VkSpace);
    ASSERT_TRUE(Form->CameraResolutionsLabel->Visible());
    // The focus went to the slider, whose value text is the label's.
    ASSERT_EQ(Form->Focused(), Form->CameraResolutionsTrackBar);
    EXPECT_EQ(Offered(),
        (Strings { Form->CameraResolutionsLabel->Text(), "Capture mode", "OK", "Camera picture" }));
    TTrackBar* const Bar = Form->CameraResolutionsTrackBar;
    Press(VkHome);
    EXPECT_EQ(Bar->Value(), Bar->Min());
    EXPECT_EQ(Bar->AccessibleText(), Form->CameraResolutionsLabel->Text());
    EXPECT_EQ(Form->CameraResolutionsLabel->Text(), "Camera width = 320, height = 240");
    Press(VkRight);
    EXPECT_EQ(Form->CameraResolutionsLabel->Text(), "Camera width = 640, height = 480");
    Press(VkEnd);
    Press(VkLeft);
    EXPECT_EQ(Form->CameraResolutionsLabel->Text(), "Camera width = 1280, height = 720");
    Press(VkTab);
    ASSERT_EQ(FocusedName(), "OK");
    Press(VkSpace);
    EXPECT_FALSE(Form->CameraResolutionsLabel->Visible());
    EXPECT_TRUE(Active());
    EXPECT_EQ(Camera->CaptureSetting().Width, 1280);
    EXPECT_EQ(FocusedName(), "Camera picture");
}

TEST_F(KeyboardAccess, SpaceOnThePictureClosesTheAboutText)
{
    Build();
    Press(VkTab, true);
    Press(VkTab, true);
    ASSERT_EQ(FocusedName(), "About Zelvane");
    Press(VkSpace);
    ASSERT_TRUE(Form->AboutMemo->Visible());
    EXPECT_EQ(Offered(), (Strings { "About Zelvane", "Camera picture" }));
    EXPECT_EQ(FocusedName(), "About Zelvane") << "the about text has the focus";
    EXPECT_EQ(Form->Focused(), Form->AboutMemo);
    // Only the text and the picture are reachable; a press on the picture is the picture click.
    Press(VkTab);
    ASSERT_EQ(FocusedName(), "Camera picture");
    Press(VkSpace);
    EXPECT_FALSE(Form->AboutMemo->Visible());
}

// Under a screen reader the focus is followed whatever the pointer did: a click hides the ring,
// but the toolbar holds while the focus is on an icon and Space still presses it. Without one, the
// same click lets the toolbar fade (TheToolbarHoldsWhileTheFocusIsOnItAndAPictureClickLetsItFade).
TEST_F(KeyboardAccess, UnderAScreenReaderTheFocusedIconStaysAfterAClick)
{
    Build();
    Window().AssistiveTechnology = true;
    Press(VkTab);
    Press(VkTab);
    ASSERT_EQ(FocusedName(), "Camera");
    ClickAt(5, 5);
    EXPECT_FALSE(Form->FocusRingVisible());
    Ticks(1000);
    EXPECT_TRUE(Form->ToolbarVisible);
    EXPECT_EQ(Form->CameraIconRectangle->Opacity(), 1.0f);
    Press(VkSpace);
    EXPECT_TRUE(Active());
    // On the picture the focus does not hold the toolbar.
    Press(VkTab, true);
    Press(VkTab, true);
    ASSERT_EQ(FocusedName(), "Camera picture");
    Ticks(1000);
    EXPECT_FALSE(Form->ToolbarVisible);
}

// The about text takes the focus when it opens, and gives it back to the icon when it closes with
// the focus in it (the toolbar brought up to show it), each move announced; closed by a press on
// the picture from a screen reader, or by a click.
TEST_F(KeyboardAccess, TheAboutTextTakesTheFocusAndGivesItBackAfterAPress)
{
    AboutFocusRoundTrip([this] { Form->HostControlPressed(Form->OutputRectangle); });
}

TEST_F(KeyboardAccess, TheAboutTextTakesTheFocusAndGivesItBackAfterAClick)
{
    AboutFocusRoundTrip([this] { ClickAt(5, 5); });
}

// Without a screen reader and with the ring hidden by a click, nobody follows the focus: closing
// the about text leaves it where it was, as before.
TEST_F(KeyboardAccess, AClickWithoutAScreenReaderLeavesTheFocusAlone)
{
    Build();
    Press(VkTab, true);
    Press(VkTab, true);
    Press(VkSpace);
    ASSERT_EQ(Form->Focused(), Form->AboutMemo);
    Window().ClearAccessibilityEvents();
    ClickAt(5, 5);
    ASSERT_FALSE(Form->AboutMemo->Visible());
    EXPECT_EQ(Form->Focused(), nullptr);
    EXPECT_TRUE(Window().FocusEvents().empty());
    EXPECT_FALSE(Form->ToolbarVisible);
}

TEST_F(KeyboardAccess, KeysDoNothingWhileTheRingIsHidden)
{
    Build();
    Press(VkTab);
    Press(VkTab);
    ClickAt(5, 5);
    Press(VkSpace);
    EXPECT_FALSE(Active());
}

TEST_F(KeyboardAccess, EnterAndEscKeepTheirMeaningWhateverHasTheFocus)
{
    Build();
    Press(VkTab);
    Press(VkTab);
    Press(VkReturn);
    EXPECT_EQ(Window().WindowState(), TWindowState::Maximized);
    EXPECT_FALSE(Active());
    Press(VkReturn);
    EXPECT_EQ(Window().WindowState(), TWindowState::Normal);
    Press(VkEscape);
    EXPECT_TRUE(Window().Closed());
}

} // namespace
} // namespace Zelvane
