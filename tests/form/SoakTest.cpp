// Ten thousand random user actions on the real form with frames flowing, from a fixed seed: the
// form must neither crash nor leak (the suite also runs under AddressSanitizer and
// UndefinedBehaviorSanitizer with leak detection), and what holds between events must still hold
// after each one. ZELVANE_SOAK_ACTIONS sets another number of actions, ZELVANE_SOAK_SEED another
// seed, for a longer run by hand.

#include "FormFixture.h"

#include <cstdlib>
#include <random>
#include <sstream>

namespace Zelvane {
namespace {

std::uint64_t FromEnvironment(char const* Name, std::uint64_t Default)
{
    char const* Value = std::getenv(Name);
    return Value && *Value ? std::strtoull(Value, nullptr, 10) : Default;
}

class Soak : public FormFixture {
protected:
    void SetUp() override
    {
        // Sizes a camera may switch to, odd ones among them.
        unsigned Seed = 1;
        for (auto [Width, Height] :
            { std::pair { 64, 48 }, { 160, 120 }, { 33, 17 }, { 1, 1 }, { 320, 180 } })
            Frames.push_back(RandomFrame(Width, Height, Seed++));
    }

    // A new run of the program: the form built and shown, the first half second passed.
    void Launch()
    {
        Form.reset();
        Build(Random() % 8 == 0 ? std::vector<TVideoCaptureSetting> {} : WebcamModes());
        ++Launches;
    }

    float Uniform(float Low, float High) { return std::uniform_real_distribution<float>(Low, High)(Random); }
    int Pick(int Count) { return static_cast<int>(Random() % static_cast<unsigned>(Count)); }

    // A point on a control, or anywhere in the window.
    std::pair<float, float> PointOn(TControl const* Control)
    {
        TRectF const Rect = Control->AbsoluteRect();
        return { Uniform(Rect.Left, std::max(Rect.Left + 1, Rect.Right)),
            Uniform(Rect.Top, std::max(Rect.Top + 1, Rect.Bottom)) };
    }
    std::pair<float, float> AnyPoint()
    {
        return { Uniform(-10, static_cast<float>(Window().ClientWidth()) + 10),
            Uniform(-10, static_cast<float>(Window().ClientHeight()) + 10) };
    }
    std::pair<float, float> Target()
    {
        std::vector<TControl const*> Shown;
        for (TControl const* Control : Form->Controls())
            if (Control->Visible() && Control != Form->OutputRectangle)
                Shown.push_back(Control);
        if (Shown.empty() || Pick(4) == 0)
            return AnyPoint();
        return PointOn(Shown[static_cast<std::size_t>(Pick(static_cast<int>(Shown.size())))]);
    }

    // Once the window has closed the program has ended: nothing reaches the form any more.
    bool Ended() { return Window().Closed(); }

    void Press(std::pair<float, float> At, std::int64_t HoldMs, bool Double = false,
        TMouseButton Button = TMouseButton::Left)
    {
        TShiftState Shift;
        Shift.DoubleClick = Double;
        Form->HostMouseDown(At.first, At.second, Button, Shift);
        Platform.AdvanceMilliseconds(HoldMs);
        if (!Ended())
            Form->HostMouseUp(At.first, At.second, Button, {});
    }

    void Act()
    {
        switch (Pick(16)) {
        case 0:
        case 1:
        case 2:
            Press(Target(), Pick(120));
            break;
        case 3:
            Press(Target(), 450 + Pick(200));
            break;
        case 4: {
            auto const At = Target();
            Press(At, 30);
            if (!Ended())
                Press(At, 30, true);
            break;
        }
        case 5:
            Press(AnyPoint(), 20, false, Pick(2) ? TMouseButton::Right : TMouseButton::Middle);
            break;
        case 6: {
            // A drag that starts anywhere, the trackbar included when it is shown.
            auto From = Form->CameraResolutionsTrackBar->Visible() && Pick(2)
                ? PointOn(Form->CameraResolutionsTrackBar)
                : Target();
            Form->HostMouseDown(From.first, From.second, TMouseButton::Left, {});
            for (int Step = Pick(12); Step > 0 && !Ended(); --Step) {
                From.first += Uniform(-40, 40);
                From.second += Uniform(-6, 6);
                Form->HostMouseMove(From.first, From.second, {});
                Platform.AdvanceMilliseconds(Pick(30));
            }
            if (Ended())
                break;
            if (Pick(6) == 0)
                Form->HostMouseLeave();
            Form->HostMouseUp(From.first, From.second, TMouseButton::Left, {});
            break;
        }
        case 7:
            Key(Pick(6) == 0 ? VkEscape : VkReturn);
            break;
        case 8:
            Window().UserResizeClient(40 + Pick(1400), 30 + Pick(1000));
            break;
        case 9:
            Window().UserSetState(Pick(2) ? TWindowState::Maximized : TWindowState::Normal);
            break;
        case 10:
            if (Pick(4) == 0)
                Form->HostCloseRequested();
            break;
        case 11:
            Form->CameraComponent->SetActive(!Form->CameraComponent->Active());
            break;
        case 12:
            if (Camera->Active()) {
                Camera->StopByItself("the device was unplugged");
                ::testing::internal::CaptureStderr();
                Platform.ProcessPosted();
                ::testing::internal::GetCapturedStderr();
            }
            Camera->FailStart = Pick(4) == 0;
            break;
        case 13:
        case 14:
            for (int Count = 1 + Pick(4); Count > 0; --Count)
                Camera->DeliverFrame(
                    *Frames[static_cast<std::size_t>(Pick(static_cast<int>(Frames.size())))]);
            break;
        default:
            Platform.AdvanceMilliseconds(Pick(4) == 0 ? 1000 + Pick(4000) : Pick(300));
            break;
        }
    }

    // What must hold between any two events; empty when all of it does.
    std::string Broken()
    {
        std::ostringstream Why;
        TZelvaneMainForm const& F = *Form;
        bool const SettingsOpen = F.CameraResolutionsLabel->Visible();
        for (TControl const* Part : { static_cast<TControl const*>(F.CameraResolutionsRectangle),
                 static_cast<TControl const*>(F.CameraResolutionsTrackBar),
                 static_cast<TControl const*>(F.OKButton) })
            if (Part->Visible() != SettingsOpen)
                Why << Part->Name << " shown apart from the settings panel; ";
        bool const AboutOpen = F.AboutMemo->Visible();
        if (SettingsOpen && AboutOpen)
            Why << "both panels open; ";
        if ((SettingsOpen || AboutOpen) && F.ButtonsVisibleTimer->Enabled())
            Why << "the toolbar timer runs while a panel is open; ";
        for (TControl const* Icon : { F.SettingsIconRectangle, F.CameraIconRectangle, F.EyeIconRectangle,
                 F.SwitchFrontAndBackCameraIconRectangle, F.AboutIconRectangle }) {
            if ((SettingsOpen || AboutOpen) && Icon->Visible())
                Why << Icon->Name << " shown over an open panel; ";
            if (Icon->Opacity() < 0 || Icon->Opacity() > 1)
                Why << Icon->Name << " has opacity " << Icon->Opacity() << "; ";
        }
        if (F.WarningCalloutRectangle->Visible())
            Why << "the warning callout is shown; ";
        if (Window().Closed() && F.CameraComponent->Active())
            Why << "the window closed with the camera running; ";
        if (F.FrontCamera != (Camera->Kind() != TCameraKind::BackCamera))
            Why << "the mirroring does not match the camera kind; ";
        return Why.str();
    }

    std::mt19937_64 Random { FromEnvironment("ZELVANE_SOAK_SEED", 20261217) };
    std::vector<std::unique_ptr<TBitmap>> Frames;
    int Launches = 0;
};

TEST_F(Soak, RandomActionsKeepTheFormConsistent)
{
    std::uint64_t const Actions = FromEnvironment("ZELVANE_SOAK_ACTIONS", 10000);
    Launch();
    int Closes = 0;
    for (std::uint64_t Action = 0; Action < Actions; ++Action) {
        Act();
        std::string const Why = Broken();
        ASSERT_TRUE(Why.empty()) << "after action " << Action << " of run " << Launches << ": " << Why;
        if (Window().Closed()) {
            // The program ended: the camera had been stopped first. The next run starts afresh.
            ASSERT_FALSE(Form->CameraComponent->Active());
            ++Closes;
            Launch();
        }
    }
    // The actions reached what they are meant to reach.
    EXPECT_GT(Closes, 10);
    std::cout << Actions << " actions over " << Launches << " runs of the program\n";
}

} // namespace
} // namespace Zelvane
