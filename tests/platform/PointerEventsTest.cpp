// The order of pointer events the form delivers to its controls: press, move, leave, click,
// release, with hit testing, drawn (scaled) rectangles and stacking order.

#include "PlatformFixture.h"

#include "backends/headless/HeadlessWindowHost.h"
#include "toolkit/Rectangle.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Zelvane {
namespace {

// Three rectangles on a 400 x 300 form:
//   A (0,0) 100x100;  B (200,0) 100x100;  T (50,50) 100x100, created after A, so above it.
// (75,75) lies in A and T; (150,250) in none.
struct TScene {
    // The order of the Add calls matters: a later sibling lies above an earlier one, so T covers A
    // where they overlap.
    explicit TScene(TForm& Form)
    {
        Form.SetClientSize(400, 300);
        A = Add(Form, "A", 0, 0);
        B = Add(Form, "B", 200, 0);
        T = Add(Form, "T", 50, 50);
    }

    // The form owns the rectangle and the scene keeps a plain pointer. The handlers hold the
    // scene's address, so the scene must not be moved or copied and has to live as long as events
    // are sent. Name is captured by value, because the caller's string is a temporary.
    TRectangle* Add(TForm& Form, std::string const& Name, float X, float Y)
    {
        TRectangle* R = Form.Adopt(std::make_unique<TRectangle>(&Form));
        R->Name = Name;
        R->SetParentForm(&Form);
        R->SetBounds(X, Y, 100, 100);
        R->OnMouseDown = [this, Name](TObject*, TMouseButton, TShiftState, float, float) {
            Log.push_back(Name + ".Down");
        };
        R->OnMouseMove = [this, Name](TObject*, TMouseButton, TShiftState, float, float) {
            Log.push_back(Name + ".Move");
        };
        R->OnMouseUp = [this, Name](TObject*, TMouseButton, TShiftState, float, float) {
            Log.push_back(Name + ".Up");
        };
        R->OnMouseLeave = [this, Name](TObject*) { Log.push_back(Name + ".Leave"); };
        R->OnClick = [this, Name](TObject*) { Log.push_back(Name + ".Click"); };
        return R;
    }

    TRectangle *A = nullptr, *B = nullptr, *T = nullptr;
    // One log for the three rectangles, so the order of events between different controls can be
    // compared too.
    std::vector<std::string> Log;
};

enum class TKind { Down, Move, Up };

struct TAction {
    TKind Kind;
    // In the form's coordinates, not those of a control.
    float X, Y;
    TMouseButton Button = TMouseButton::Left;
    // Set for the second press of a double click, which is delivered as a press but yields no
    // click on release.
    bool DoubleClick = false;
};

struct TPointerCase {
    char const* Name;
    // Runs after the scene is built and before the script; may be empty.
    std::function<void(TScene&)> Setup;
    std::vector<TAction> Script;
    std::vector<std::string> Expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of a dump
// of the object's bytes.
void PrintTo(TPointerCase const& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

constexpr auto Right = TMouseButton::Right;

// Expected is the complete log, so an extra event fails a case just as a missing one does. A case
// with an empty list demands that no handler runs at all.
std::vector<TPointerCase> const PointerCases = {
    { "ClickBeforeRelease", nullptr, { { TKind::Down, 20, 20 }, { TKind::Up, 20, 20 } },
        { "A.Down", "A.Click", "A.Up" } },
    { "LeaveWhileHeldReleasedOverNothing", nullptr,
        { { TKind::Down, 20, 20 }, { TKind::Move, 150, 250 }, { TKind::Up, 150, 250 } },
        { "A.Down", "A.Leave" } },
    { "ReleasedOverAnotherControlGivesItOnlyMouseUp", nullptr,
        { { TKind::Down, 20, 20 }, { TKind::Move, 250, 20 }, { TKind::Up, 250, 20 } },
        { "A.Down", "A.Leave", "B.Move", "B.Up" } },
    { "LeftAndCameBackStillClicks", nullptr,
        { { TKind::Down, 20, 20 }, { TKind::Move, 150, 250 }, { TKind::Move, 30, 30 },
            { TKind::Up, 30, 30 } },
        { "A.Down", "A.Leave", "A.Move", "A.Click", "A.Up" } },
    { "ClickHidingTheControlStillGetsMouseUp",
        [](TScene& S) {
            // Replaces the handler made by Add, so it has to log the click itself. A is hidden by
            // the time the release is delivered, yet its mouse-up is still expected.
            S.A->OnClick = [&S](TObject*) {
                S.Log.push_back("A.Click");
                S.A->SetVisible(false);
            };
        },
        { { TKind::Down, 20, 20 }, { TKind::Up, 20, 20 } }, { "A.Down", "A.Click", "A.Up" } },
    { "RightButtonGivesNoClick", nullptr, { { TKind::Down, 20, 20, Right }, { TKind::Up, 20, 20, Right } },
        { "A.Down", "A.Up" } },
    { "SecondPressOfDoubleClickGivesNoClick", nullptr,
        { { TKind::Down, 20, 20 }, { TKind::Up, 20, 20 }, { TKind::Down, 20, 20, TMouseButton::Left, true },
            { TKind::Up, 20, 20 } },
        { "A.Down", "A.Click", "A.Up", "A.Down", "A.Up" } },
    { "LaterSiblingIsOnTop", nullptr, { { TKind::Down, 75, 75 }, { TKind::Up, 75, 75 } },
        { "T.Down", "T.Click", "T.Up" } },
    { "BringToFrontRaisesTheControl", [](TScene& S) { S.A->BringToFront(); },
        { { TKind::Down, 75, 75 }, { TKind::Up, 75, 75 } }, { "A.Down", "A.Click", "A.Up" } },
    { "HitTestOffLetsThePressFallThrough", [](TScene& S) { S.T->SetHitTest(false); },
        { { TKind::Down, 75, 75 }, { TKind::Up, 75, 75 } }, { "A.Down", "A.Click", "A.Up" } },
    { "HiddenControlLetsThePressFallThrough", [](TScene& S) { S.T->SetVisible(false); },
        { { TKind::Down, 75, 75 }, { TKind::Up, 75, 75 } }, { "A.Down", "A.Click", "A.Up" } },
    { "OutsideTheUnscaledRectangleNothingIsHit", nullptr,
        { { TKind::Down, 120, 20 }, { TKind::Up, 120, 20 } }, {} },
    { "ScaledControlTakesPressesInItsDrawnRectangle", [](TScene& S) { S.A->SetScale(1.3f, 1.3f); },
        { { TKind::Down, 120, 20 }, { TKind::Up, 120, 20 } }, { "A.Down", "A.Click", "A.Up" } },
    { "PressFeedbackThatEnlargesAndRecentresKeepsTheClick",
        [](TScene& S) {
            // Also replaces Add's handler. The pointer then moves to (110,110), outside A's
            // original 100 x 100, and the click survives only if the form tests the rectangle as
            // it is drawn after the press.
            S.A->OnMouseDown = [&S](TObject*, TMouseButton, TShiftState, float, float) {
                S.Log.push_back("A.Down");
                // (110,110) lies in T as well, which covers 50 to 150; without raising A, the move
                // and release would go to T.
                S.A->BringToFront();
                S.A->SetScale(1.3f, 1.3f);
                // Scaling grows A from its top left corner to 100 * 1.3 = 130. Moving it by half
                // of the extra 30 keeps its centre at 50, so it is drawn from -15 to 115 and
                // contains 110.
                S.A->SetBounds(-15, -15, 100, 100);
            };
        },
        { { TKind::Down, 20, 20 }, { TKind::Move, 110, 110 }, { TKind::Up, 110, 110 } },
        { "A.Down", "A.Move", "A.Click", "A.Up" } },
};

class PointerOrder : public PlatformFixture, public ::testing::WithParamInterface<TPointerCase> { };

TEST_P(PointerOrder, EventSequence)
{
    TScene Scene(Form);
    // Calling an empty std::function would throw, and most cases leave Setup null.
    if (GetParam().Setup)
        GetParam().Setup(Scene);
    for (TAction const& Step : GetParam().Script) {
        // Made anew for each step, so a double-click flag does not carry over to the next event.
        TShiftState Shift;
        Shift.DoubleClick = Step.DoubleClick;
        switch (Step.Kind) {
        case TKind::Down:
            Form.HostMouseDown(Step.X, Step.Y, Step.Button, Shift);
            break;
        case TKind::Move:
            Form.HostMouseMove(Step.X, Step.Y, Shift);
            break;
        case TKind::Up:
            Form.HostMouseUp(Step.X, Step.Y, Step.Button, Shift);
            break;
        }
    }
    EXPECT_EQ(Scene.Log, GetParam().Expected);
}

// The cases' names become test names, so they need to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Form, PointerOrder, ::testing::ValuesIn(PointerCases),
    [](auto const& Info) { return std::string(Info.param.Name); });

// The pointer takes the shape of the control under it as it moves: the hand over B, the default
// over A and over no control.
TEST_F(PlatformFixture, PointerTakesTheShapeOfTheControlUnderIt)
{
    TScene Scene(Form);
    // A and T keep the default shape, which makes B the one control that changes the pointer.
    Scene.B->SetCursor(TCursor::HandPoint);
    struct TStep {
        float X, Y;
        TCursor Shape;
    };
    // The steps alternate between the two shapes, so a pointer that failed to change would be
    // noticed at the next step. (299,99) is just inside B's far corner at (300,100).
    for (TStep Step : { TStep { 250, 50, TCursor::HandPoint }, TStep { 10, 10, TCursor::Default },
             TStep { 299, 99, TCursor::HandPoint }, TStep { 150, 250, TCursor::Default } }) {
        Form.HostMouseMove(Step.X, Step.Y, {});
        EXPECT_EQ(Platform.Window()->Cursor(), Step.Shape) << Step.X << ", " << Step.Y;
    }
}

// Children are drawn (and hit) above their parent, at the parent's position; hiding the parent
// hides them too.
TEST_F(PlatformFixture, ChildIsHitAboveItsParentAndHiddenWithIt)
{
    Form.SetClientSize(400, 300);
    auto* Parent = Form.Adopt(std::make_unique<TRectangle>(&Form));
    Parent->SetParentForm(&Form);
    Parent->SetBounds(100, 100, 100, 100);
    auto* Child = Form.Adopt(std::make_unique<TRectangle>(&Form));
    // SetParent instead of SetParentForm: the bounds set next are relative to Parent, so the child
    // covers 110 to 130 on the form in both directions.
    Child->SetParent(Parent);
    Child->SetBounds(10, 10, 20, 20);

    // (115,115) lies in both rectangles and the child wins; (105,105) is still left of and above
    // the child, so the parent gets it.
    EXPECT_EQ(Form.ControlAt(115, 115), Child);
    EXPECT_EQ(Form.ControlAt(105, 105), Parent);
    Parent->SetVisible(false);
    // The child's own visibility was not touched; IsShown takes the parent's into account.
    EXPECT_FALSE(Child->IsShown());
    EXPECT_EQ(Form.ControlAt(115, 115), nullptr);
}

} // namespace
} // namespace Zelvane
