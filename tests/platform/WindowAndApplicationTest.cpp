// The headless window's geometry and the application object's run of a main form.

#include "PlatformFixture.h"

#include "backends/headless/HeadlessWindowHost.h"
#include "toolkit/Application.h"

#include <stdexcept>

namespace Zelvane {
namespace {

// Checks a headless window's geometry step by step, then an application's run of a main form from
// creation to destruction, including a constructor that throws. The geometry steps share one form
// and each starts from the state the last one left, so their order matters. The application test
// steers its form through file-level variables, because the application constructs the form
// itself.
TEST_F(PlatformFixture, HeadlessWindowAnswersLikeADesktopWindowSystem)
{
    Platform.ScreenWidth = 800;
    Platform.ScreenHeight = 600;
    Platform.CaptionHeightValue = 23;
    Platform.WidthShortfallValue = 16;
    int Resizes = 0;
    Form.OnResize = [&](TObject*) { ++Resizes; };
    THeadlessWindowHost& Window = *Platform.Window();

    struct TStep {
        char const* What;
        std::function<void()> Do;
        std::int32_t ClientWidth, ClientHeight, Left, Top, Width, Height;
        // A running total over the steps; a step that must not raise OnResize repeats the previous
        // number.
        int Resizes; // OnResize calls so far
    };
    // With a border the frame adds 16 to the width and 23 + 16 = 39 to the height: 640 x 480
    // becomes 656 x 519. Centred on 800 x 600, that gives left (800 - 656) / 2 = 72 and top 40,
    // from 40.5.
    TStep const Steps[] = {
        { "client size", [&] { Form.SetClientSize(640, 480); }, 640, 480, 0, 0, 656, 519, 1 },
        { "centred first show",
            [&] {
                Form.Position = TFormPosition::DesktopCenter;
                Form.Show();
            },
            640, 480, 72, 40, 656, 519, 2 },
        { "maximised with border", [&] { Form.SetWindowState(TWindowState::Maximized); }, 784, 561, 0, 0, 800,
            600, 3 },
        { "maximised without border", [&] { Form.SetBorderStyle(TBorderStyle::None); }, 784, 554, 0, 0, 800,
            600, 4 },
        { "border back", [&] { Form.SetBorderStyle(TBorderStyle::Sizeable); }, 784, 561, 0, 0, 800, 600, 5 },
        { "restored", [&] { Form.SetWindowState(TWindowState::Normal); }, 640, 480, 72, 40, 656, 519, 6 },
        { "outer width", [&] { Form.SetWidth(700); }, 684, 480, 72, 40, 700, 519, 7 },
        { "position only", [&] { Form.SetLeft(5); }, 684, 480, 5, 40, 700, 519, 7 },
        { "user drags the frame", [&] { Window.UserResizeClient(300, 200); }, 300, 200, 5, 40, 316, 239, 8 },
    };
    for (TStep const& Step : Steps) {
        SCOPED_TRACE(Step.What);
        Step.Do();
        EXPECT_EQ(Form.ClientWidth(), Step.ClientWidth);
        EXPECT_EQ(Form.ClientHeight(), Step.ClientHeight);
        EXPECT_EQ(Form.Left(), Step.Left);
        EXPECT_EQ(Form.Top(), Step.Top);
        EXPECT_EQ(Form.Width(), Step.Width);
        EXPECT_EQ(Form.Height(), Step.Height);
        EXPECT_EQ(Resizes, Step.Resizes);
    }
}

// A main form that checks it is reachable through its variable while it is constructed, and
// closes itself from the event loop.
struct TDemoForm;
TDemoForm* DemoForm = nullptr;
bool ReachableDuringConstruction = false;
bool ThrowInConstructor = false;

struct TDemoForm : TForm {
    explicit TDemoForm(TComponent* Owner)
        : TForm(Owner)
    {
        // True only if the variable was set before this constructor's body ran, so code called
        // during construction can already use it.
        ReachableDuringConstruction = DemoForm == this;
        if (ThrowInConstructor)
            throw std::runtime_error("construction failed");
        OnCloseQuery = [](TObject*, bool& CanClose) { CanClose = true; };
        // Posted rather than called, so the form closes from the event loop once it is running.
        // The throw above comes first, so a failed construction leaves no queued call to a dead
        // form.
        Platform().MainThread().Post([this] { Close(); });
    }
};

TEST_F(PlatformFixture, ApplicationRunsTheMainFormUntilItCloses)
{
    TApplication App;
    EXPECT_EQ(&Application(), &App);
    App.Initialize();
    ThrowInConstructor = false;
    App.CreateForm(DemoForm);
    App.Run();
    EXPECT_TRUE(ReachableDuringConstruction);
    EXPECT_EQ(DemoForm, nullptr) << "the form is destroyed when Run ends";

    ThrowInConstructor = true;
    App.CreateForm(DemoForm);
    // The constructor's exception is expected out of Run, not out of CreateForm, and the variable
    // must be null again afterwards.
    EXPECT_THROW(App.Run(), std::runtime_error);
    EXPECT_EQ(DemoForm, nullptr);

    App.ShowException(std::runtime_error("shown"));
    // Exactly one box: the construction failure went to the caller and was not shown as well.
    EXPECT_EQ(Platform.ErrorBoxes, (std::vector<std::string> { "shown" }));
}

} // namespace
} // namespace Zelvane
