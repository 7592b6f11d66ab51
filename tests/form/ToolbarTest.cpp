#include "FormFixture.h"

namespace Zelvane {
namespace {

class Toolbar : public FormFixture {
protected:
    std::vector<TRectangle*> Icons()
    {
        return { Form->SettingsIconRectangle, Form->CameraIconRectangle, Form->EyeIconRectangle,
            Form->SwitchFrontAndBackCameraIconRectangle, Form->AboutIconRectangle };
    }
    // A click on the picture, away from every icon and panel.
    void ClickPicture() { ClickAt(5, 5); }
    void ClickIcon(TRectangle const* Icon)
    {
        ClickAt(Icon->X() + Icon->Width() / 2, Icon->Y() + Icon->Height() / 2);
    }
    // Fade ticks of the 20 ms timer.
    void Ticks(std::int64_t Count) { Platform.AdvanceMilliseconds(20 * Count); }

    // Every icon visible with the opacity Expected, or every icon hidden.
    ::testing::AssertionResult ToolbarIs(bool Visible, float Expected = 1.0f)
    {
        for (TRectangle const* Icon : Icons()) {
            if (Icon->Visible() != Visible)
                return ::testing::AssertionFailure() << Icon->Name << (Visible ? " hidden" : " shown");
            if (Visible && std::abs(Icon->Opacity() - Expected) > 1e-5f)
                return ::testing::AssertionFailure() << Icon->Name << " has opacity " << Icon->Opacity();
        }
        return ::testing::AssertionSuccess();
    }
};

// After a picture click the icons hold for 200 ticks, fade by 0.1 on ticks 201 to 208 and are
// hidden on tick 209, when the settings icon has fallen just below 0.1.
TEST_F(Toolbar, HoldsFadesAndHides)
{
    Build();
    ClickPicture();
    EXPECT_TRUE(Form->ToolbarVisible);
    EXPECT_TRUE(ToolbarIs(true, 1.0f));
    for (int Tick = 1; Tick <= 200; ++Tick) {
        Ticks(1);
        ASSERT_TRUE(ToolbarIs(true, 1.0f)) << "tick " << Tick;
    }
    for (int Tick = 201; Tick <= 208; ++Tick) {
        Ticks(1);
        ASSERT_TRUE(ToolbarIs(true, 1.0f - 0.1f * static_cast<float>(Tick - 200))) << "tick " << Tick;
    }
    Ticks(1);
    EXPECT_TRUE(ToolbarIs(false));
    EXPECT_LT(Form->SettingsIconRectangle->Opacity(), 0.1f);
    EXPECT_GT(Form->SettingsIconRectangle->Opacity(), 0.09f);
    EXPECT_FALSE(Form->ButtonsVisibleTimer->Enabled());
    EXPECT_EQ(Form->ToolbarTicks, 0);
    EXPECT_FALSE(Form->ToolbarVisible);
    EXPECT_FALSE(Form->WarningCalloutRectangle->Visible());
}

TEST_F(Toolbar, PictureClickDuringTheFadeStartsOverAtFullOpacity)
{
    Build();
    ClickPicture();
    Ticks(204);
    ASSERT_TRUE(ToolbarIs(true, 0.6f));
    ClickPicture();
    EXPECT_TRUE(ToolbarIs(true, 1.0f));
    Ticks(208);
    EXPECT_TRUE(ToolbarIs(true, 0.2f));
    Ticks(1);
    EXPECT_TRUE(ToolbarIs(false));
}

// An accepted icon click pauses a fade where it is for another 200 ticks.
TEST_F(Toolbar, AcceptedIconClickPausesTheFade)
{
    Build();
    ClickPicture();
    Ticks(205);
    ASSERT_TRUE(ToolbarIs(true, 0.5f));
    ClickIcon(Form->EyeIconRectangle);
    ASSERT_FALSE(Form->SnakeVision);
    Ticks(200);
    EXPECT_TRUE(ToolbarIs(true, 0.5f));
    Ticks(3);
    EXPECT_TRUE(ToolbarIs(true, 0.2f));
    Ticks(1);
    EXPECT_TRUE(ToolbarIs(false));
}

// A press held over 500 ms is no click: the command does not run and the fade goes on.
TEST_F(Toolbar, HeldIconChangesNothing)
{
    Build();
    ClickPicture();
    Ticks(100);
    TRectangle const* Eye = Form->EyeIconRectangle;
    float const X = Eye->X() + Eye->Width() / 2, Y = Eye->Y() + Eye->Height() / 2;
    Form->HostMouseDown(X, Y, TMouseButton::Left, {});
    Ticks(30);
    Form->HostMouseUp(X, Y, TMouseButton::Left, {});
    EXPECT_TRUE(Form->SnakeVision);
    EXPECT_EQ(Form->ToolbarTicks, 130);
    Ticks(109);
    EXPECT_TRUE(ToolbarIs(false));
}

struct THeldIconCase {
    char const* Name;
    TRectangle* TZelvaneMainForm::*Icon;
};

class HeldIcon : public Toolbar, public ::testing::WithParamInterface<THeldIconCase> { };

// On every icon a press held over 500 ms is no click: no command runs (the camera stays stopped,
// the view, the camera kind and their icons stay, no panel opens) and the toolbar's count goes on.
TEST_P(HeldIcon, RunsNoCommand)
{
    Build();
    ClickPicture();
    Ticks(100);
    TRectangle const* Icon = Form.get()->*GetParam().Icon;
    float const X = Icon->X() + Icon->Width() / 2, Y = Icon->Y() + Icon->Height() / 2;
    Form->HostMouseDown(X, Y, TMouseButton::Left, {});
    Platform.AdvanceMilliseconds(501);
    Form->HostMouseUp(X, Y, TMouseButton::Left, {});

    EXPECT_FALSE(Form->CameraComponent->Active());
    EXPECT_EQ(Camera->Starts, 0);
    EXPECT_TRUE(Shows(Form->CameraIconRectangle, "camera_off"));
    EXPECT_TRUE(Form->SnakeVision);
    EXPECT_TRUE(Shows(Form->EyeIconRectangle, "eye_snake"));
    EXPECT_TRUE(Form->FrontCamera);
    EXPECT_EQ(Camera->Kind(), TCameraKind::FrontCamera);
    EXPECT_TRUE(Shows(Form->SwitchFrontAndBackCameraIconRectangle, "camera_front"));
    EXPECT_FALSE(Form->AboutMemo->Visible());
    EXPECT_FALSE(Form->CameraResolutionsLabel->Visible());
    EXPECT_TRUE(ToolbarIs(true, 1.0f));
    EXPECT_EQ(Form->ToolbarTicks, 125);
}

using F = TZelvaneMainForm;

INSTANTIATE_TEST_SUITE_P(Cases, HeldIcon,
    ::testing::Values(THeldIconCase { "Camera", &F::CameraIconRectangle },
        THeldIconCase { "Eye", &F::EyeIconRectangle },
        THeldIconCase { "FrontBack", &F::SwitchFrontAndBackCameraIconRectangle },
        THeldIconCase { "Settings", &F::SettingsIconRectangle },
        THeldIconCase { "About", &F::AboutIconRectangle }),
    [](auto const& Info) { return std::string(Info.param.Name); });

// Right after start the camera icon is the only one shown; its click starts the timer, so it is
// hidden 209 ticks later, and a picture click then brings all five.
TEST_F(Toolbar, CameraClickAtStartHidesTheCameraIconLater)
{
    Build();
    ClickIcon(Form->CameraIconRectangle);
    ASSERT_TRUE(Form->CameraComponent->Active());
    Ticks(208);
    EXPECT_TRUE(Form->CameraIconRectangle->Visible());
    EXPECT_FALSE(Form->EyeIconRectangle->Visible());
    Ticks(1);
    EXPECT_FALSE(Form->CameraIconRectangle->Visible());
    ClickPicture();
    EXPECT_TRUE(ToolbarIs(true, 1.0f));
}

// The about icon hides the toolbar and shows the wrapped about text; a click in it changes
// nothing, a click on the picture closes it without showing the icons, the next one shows them.
TEST_F(Toolbar, AboutPanel)
{
    Build();
    ClickPicture();
    ClickIcon(Form->AboutIconRectangle);
    EXPECT_TRUE(Form->AboutMemo->Visible());
    EXPECT_TRUE(Form->AboutMemo->WordWrap());
    EXPECT_TRUE(ToolbarIs(false));
    EXPECT_FALSE(Form->ButtonsVisibleTimer->Enabled());
    EXPECT_FALSE(Form->ToolbarVisible);

    TMemo const& Memo = *Form->AboutMemo;
    ClickAt(Memo.X() + Memo.Width() / 2, Memo.Y() + Memo.Height() / 2);
    EXPECT_TRUE(Form->AboutMemo->Visible());
    Ticks(300);
    EXPECT_TRUE(Form->AboutMemo->Visible());

    ClickPicture();
    EXPECT_FALSE(Form->AboutMemo->Visible());
    EXPECT_TRUE(ToolbarIs(false));
    ClickPicture();
    EXPECT_TRUE(ToolbarIs(true, 1.0f));
    EXPECT_FALSE(Form->WarningCalloutRectangle->Visible());
}

} // namespace
} // namespace Zelvane
