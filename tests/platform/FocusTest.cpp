// The toolkit's keyboard focus and what it tells assistive technologies: tab stops in TabOrder,
// focus moved round the ends and past hidden controls, the ring hidden by a pointer press, a
// press without the pointer, the slider's keys, and the changes the window hears of.

#include "PlatformFixture.h"

#include "backends/headless/HeadlessWindowHost.h"
#include "toolkit/Rectangle.h"
#include "toolkit/TextControls.h"
#include "toolkit/TrackBar.h"

#include <memory>
#include <string>
#include <vector>

namespace Zelvane {
namespace {

// Fixture whose form is 400 by 300, large enough to leave free space beside the small controls
// that Add lines up along the top edge.
class Focus : public PlatformFixture {
protected:
    Focus() { Form.SetClientSize(400, 300); }

    // Creates a control that is a tab stop by default; tests clear TabStop where they need the
    // opposite. Ownership passes to the form through Adopt, so the returned pointer is borrowed.
    // Without a Parent the control hangs directly on the form.
    template <typename T> T* Add(std::string const& Name, std::int32_t TabOrder, TControl* Parent = nullptr)
    {
        T* Control = Form.Adopt(std::make_unique<T>(&Form));
        Control->Name = Name;
        if (Parent)
            Control->SetParent(Parent);
        else
            Control->SetParentForm(&Form);
        // TabOrder also sets the position, so siblings with different numbers do not overlap:
        // number 2 covers 20 to 30 across.
        Control->SetBounds(10.0f * TabOrder, 0, 10, 10);
        Control->TabOrder = TabOrder;
        Control->TabStop = true;
        return Control;
    }

    std::vector<std::string> Names(std::vector<TControl*> const& Controls)
    {
        std::vector<std::string> Result;
        for (TControl* Control : Controls)
            Result.push_back(Control->Name);
        return Result;
    }

    THeadlessWindowHost& Window() { return *Platform.Window(); }
};

using Strings = std::vector<std::string>;

TEST_F(Focus, TabStopsFollowTabOrderAndSkipWhatCannotBeReached)
{
    // Created out of order; C sits in a panel, D is hidden, E disabled, F no stop.
    auto* Panel = Add<TRectangle>("Panel", 0);
    Panel->TabStop = false;
    Add<TRectangle>("B", 2);
    Add<TRectangle>("A", 1);
    Add<TRectangle>("C", 3, Panel);
    Add<TRectangle>("D", 4)->SetVisible(false);
    Add<TRectangle>("E", 5)->SetEnabled(false);
    Add<TRectangle>("F", 6)->TabStop = false;
    // C comes last by its own number 3, although its panel has number 0: the order runs across
    // parents instead of finishing one parent's children first.
    EXPECT_EQ(Names(Form.TabStops()), (Strings { "A", "B", "C" }));
    // C itself stays visible and enabled here; the hidden parent alone takes it out of the list.
    Panel->SetVisible(false);
    EXPECT_EQ(Names(Form.TabStops()), (Strings { "A", "B" }));
}

TEST_F(Focus, MovesRoundTheEndsBothWays)
{
    Add<TRectangle>("A", 1);
    Add<TRectangle>("B", 2);
    Add<TRectangle>("C", 3);
    struct TStep {
        bool Backward;
        char const* Expected;
    };
    // From no focus forward to the first, backward to the last; round the ends both ways.
    TStep const Steps[] = { { false, "A" }, { false, "B" }, { false, "C" }, { false, "A" }, { true, "C" },
        { true, "B" }, { true, "A" }, { true, "C" } };
    for (TStep const& Step : Steps) {
        TControl* Focused = Form.FocusNext(Step.Backward);
        ASSERT_NE(Focused, nullptr);
        EXPECT_EQ(Focused->Name, Step.Expected);
        EXPECT_EQ(Form.Focused(), Focused);
    }
    // The steps ended on C, so a step back from there would give B. Getting C shows that clearing
    // the focus also drops the starting place, unlike hiding the focused control.
    Form.SetFocused(nullptr);
    EXPECT_EQ(Form.FocusNext(true)->Name, "C");
}

TEST_F(Focus, AControlHiddenUnderTheFocusLosesItAndTheNextStepStartsFromItsPlace)
{
    Add<TRectangle>("A", 1);
    auto* B = Add<TRectangle>("B", 2);
    Add<TRectangle>("C", 3);
    Form.SetFocused(B);
    B->SetVisible(false);
    EXPECT_EQ(Form.Focused(), nullptr);
    // With no place remembered, a forward step would start over at A. C shows that the search goes
    // on from where B stood.
    EXPECT_EQ(Form.FocusNext(false)->Name, "C");
    Form.SetFocused(B);
    // B is still hidden and is passed over, so A is the right answer whether the step starts from
    // B or from C.
    EXPECT_EQ(Form.FocusNext(true)->Name, "A");
    EXPECT_EQ(Form.FocusNext(false)->Name, "C");
}

TEST_F(Focus, NoStopsNoFocus)
{
    Add<TRectangle>("A", 1)->TabStop = false;
    EXPECT_EQ(Form.FocusNext(false), nullptr);
    EXPECT_EQ(Form.Focused(), nullptr);
}

TEST_F(Focus, APointerPressHidesTheRingAndKeepsTheFocus)
{
    auto* A = Add<TRectangle>("A", 1);
    Form.FocusNext(false);
    Form.SetFocusRingVisible(true);
    // The press lands at (300, 200), far from A at 10 to 20 across, so it hits no control and must
    // not clear the focus. The repaint count has to rise for the ring to vanish from the screen.
    int const Before = Window().Repaints();
    Form.HostMouseDown(300, 200, TMouseButton::Left, {});
    Form.HostMouseUp(300, 200, TMouseButton::Left, {});
    EXPECT_FALSE(Form.FocusRingVisible());
    EXPECT_EQ(Form.Focused(), A);
    EXPECT_GT(Window().Repaints(), Before);
}

TEST_F(Focus, ActivateIsAQuickClickAtTheCentre)
{
    auto* A = Add<TRectangle>("A", 1);
    A->SetBounds(100, 50, 40, 20);
    // The handlers write to one log, so the order is checked as well: the click comes between down
    // and up. Coordinates are relative to the control, hence 20, 10 for its 40 by 20 area and not
    // 120, 60 as on the form. std::to_string prints a float with six decimals.
    std::vector<std::string> Log;
    A->OnMouseDown = [&](TObject*, TMouseButton Button, TShiftState, float X, float Y) {
        Log.push_back("Down " + std::to_string(static_cast<int>(Button)) + " " + std::to_string(X) + ","
            + std::to_string(Y));
    };
    A->OnClick = [&](TObject*) { Log.push_back("Click"); };
    A->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, float, float) { Log.push_back("Up"); };
    Form.HostControlPressed(A);
    EXPECT_EQ(Log, (Strings { "Down 0 20.000000,10.000000", "Click", "Up" }));
    // Nothing the user could not reach.
    Log.clear();
    A->SetVisible(false);
    Form.HostControlPressed(A);
    // Shown again before it is disabled, so that the second press is stopped by the disabled state
    // alone.
    A->SetVisible(true);
    A->SetEnabled(false);
    Form.HostControlPressed(A);
    EXPECT_TRUE(Log.empty());
}

TEST_F(Focus, AButtonIsAReachableNamedButton)
{
    auto* Button = Add<TButton>("OK", 1);
    Button->SetText("OK");
    EXPECT_EQ(Button->AccessibleRole, TAccessibleRole::Button);
    EXPECT_EQ(Button->AccessibleText(), "OK");
    EXPECT_EQ(Form.FocusNext(false), Button);
    int Clicks = 0;
    Button->OnClick = [&](TObject*) { ++Clicks; };
    Form.HostControlPressed(Button);
    EXPECT_EQ(Clicks, 1);
    // The press has to be completed by a release, or the button would stay drawn and treated as
    // held down.
    EXPECT_FALSE(Button->Pressed());
}

class TrackBarKeys : public Focus {
protected:
    TTrackBar* Bar = nullptr;
    int Changes = 0;
    void SetUp() override
    {
        Bar = Add<TTrackBar>("Bar", 1);
        Bar->SetBounds(0, 0, 200, 20);
        Bar->SetMin(0);
        Bar->SetMax(20);
        Bar->SetValue(10);
        // As the form has it: a drag raises OnChange only at its release.
        Bar->Tracking = false;
        // Attached after the setup calls, so Changes counts from 0 whatever those calls raise.
        Bar->OnChange = [this](TObject*) { ++Changes; };
    }
};

TEST_F(TrackBarKeys, KeysMoveTheValueAsTheUsersChange)
{
    struct TCase {
        std::uint16_t Key;
        float Expected;
    };
    // From 10 in 0..20, line 1, page 5; clamped at the ends.
    TCase const Cases[] = { { VkRight, 11 }, { VkUp, 12 }, { VkLeft, 11 }, { VkDown, 10 }, { VkPageUp, 15 },
        { VkPageUp, 20 }, { VkPageUp, 20 }, { VkPageDown, 15 }, { VkHome, 0 }, { VkLeft, 0 }, { VkEnd, 20 } };
    int ExpectedChanges = 0;
    float Previous = Bar->Value();
    for (TCase const& Case : Cases) {
        // A key the slider knows is reported as handled even when the value is already at its end,
        // as with the third VkPageUp at 20.
        EXPECT_TRUE(Bar->KeyDown(Case.Key, {}));
        EXPECT_EQ(Bar->Value(), Case.Expected) << "key " << Case.Key;
        // A change is expected just when the value differs from the one before: the 11 keys give 9
        // changes, since the third VkPageUp and the VkLeft at 0 move nothing. Tracking is off, yet
        // a key raises OnChange at once because there is no release to wait for.
        ExpectedChanges += Case.Expected != Previous ? 1 : 0;
        Previous = Case.Expected;
        EXPECT_EQ(Changes, ExpectedChanges) << "key " << Case.Key;
    }
    // Space and Return are left unhandled, so the caller can still use them for something else.
    EXPECT_FALSE(Bar->KeyDown(VkSpace, {}));
    EXPECT_FALSE(Bar->KeyDown(VkReturn, {}));
}

TEST_F(TrackBarKeys, APressDoesNotMoveItAndAnAssistiveValueIsClamped)
{
    Form.HostControlPressed(Bar);
    EXPECT_EQ(Bar->Value(), 10);
    EXPECT_EQ(Changes, 0);
    // 30 lies above the maximum and becomes 20, which counts as one change by the user. Once the
    // slider is disabled, the request for 3 leaves it at 20.
    Form.HostSetControlValue(Bar, 30);
    EXPECT_EQ(Bar->Value(), 20);
    EXPECT_EQ(Changes, 1);
    Bar->SetEnabled(false);
    Form.HostSetControlValue(Bar, 3);
    EXPECT_EQ(Bar->Value(), 20);
}

TEST_F(TrackBarKeys, ItsValueIsReadAsItsLabelsText)
{
    EXPECT_EQ(Bar->AccessibleText(), "10");
    Bar->SetValue(2.5f);
    EXPECT_EQ(Bar->AccessibleText(), "2.5");
    auto* Label = Add<TLabel>("Label", 0);
    Label->SetText("Camera width = 640, height = 480");
    // From here the label's text replaces the formatted number, which was written without trailing
    // zeros as "10" and "2.5".
    Bar->ValueLabel = Label;
    EXPECT_EQ(Bar->AccessibleText(), "Camera width = 640, height = 480");
    // The label's new text is the slider's new value text.
    Window().ClearAccessibilityEvents();
    Label->SetText("Camera width = 320, height = 240");
    // One SetText gives two events in a fixed order, first the label's text and then the slider's
    // value, although the slider's number stays at 2.5.
    ASSERT_EQ(Window().AccessibilityEvents().size(), 2u);
    EXPECT_EQ(Window().AccessibilityEvents()[0].Control, Label);
    EXPECT_EQ(Window().AccessibilityEvents()[0].Change, TAccessibleChange::Text);
    EXPECT_EQ(Window().AccessibilityEvents()[1].Control, Bar);
    EXPECT_EQ(Window().AccessibilityEvents()[1].Change, TAccessibleChange::Value);
}

TEST_F(Focus, TheWindowHearsOfEachChangeOnce)
{
    auto* Panel = Add<TRectangle>("Panel", 0);
    auto* Child = Add<TRectangle>("Child", 1, Panel);
    auto* Other = Add<TRectangle>("Other", 2);
    Window().ClearAccessibilityEvents();
    using E = TAccessibleChange;
    struct TCase {
        std::function<void()> Action;
        TControl const* Control; // nullptr: no event
        E Change;
    };
    // The cases run in order and each builds on the state left by the earlier ones, so they cannot
    // be reordered freely. Repeating a name or a checked state must stay silent. Child is hidden
    // while Panel is, so showing Panel reports Panel alone, and Child gets its own event when it
    // is shown afterwards.
    std::vector<TCase> const Cases = {
        { [&] { Child->SetAccessibleName("Camera"); }, Child, E::Name },
        { [&] { Child->SetAccessibleName("Camera"); }, nullptr, E::Name },
        { [&] { Child->SetAccessibleDescription("Starts"); }, Child, E::Description },
        { [&] { Child->SetChecked(true); }, Child, E::State },
        { [&] { Child->SetChecked(true); }, nullptr, E::State },
        { [&] { Panel->SetVisible(false); }, Panel, E::Hidden },
        // Under a hidden parent nothing changes for the user.
        { [&] { Child->SetVisible(false); }, nullptr, E::Hidden },
        { [&] { Panel->SetVisible(true); }, Panel, E::Shown },
        { [&] { Child->SetVisible(true); }, Child, E::Shown },
        { [&] { Other->SetParentForm(nullptr); }, Other, E::Removed },
    };
    for (std::size_t Index = 0; Index < Cases.size(); ++Index) {
        Window().ClearAccessibilityEvents();
        Cases[Index].Action();
        auto const& Events = Window().AccessibilityEvents();
        if (Cases[Index].Control == nullptr) {
            EXPECT_TRUE(Events.empty()) << "case " << Index;
            continue;
        }
        // ASSERT ends the test here on a wrong count, because Events[0] is read next and may not
        // exist.
        ASSERT_EQ(Events.size(), 1u) << "case " << Index;
        EXPECT_EQ(Events[0].Control, Cases[Index].Control) << "case " << Index;
        EXPECT_EQ(Events[0].Change, Cases[Index].Change) << "case " << Index;
    }
    Window().ClearAccessibilityEvents();
    Form.SetFocused(Child);
    // Focusing the control that already has the focus must not be announced again, so the list
    // holds Child once.
    Form.SetFocused(Child);
    EXPECT_EQ(Window().FocusEvents(), (std::vector<TControl const*> { Child }));
}

TEST_F(Focus, AssistiveTechnologiesSeeTheShownControlsWithARoleInTabOrder)
{
    auto* Panel = Add<TRectangle>("Panel", 0);
    auto* Label = Add<TLabel>("Label", 3, Panel);
    auto* Picture = Add<TRectangle>("Picture", 9);
    Picture->AccessibleRole = TAccessibleRole::Image;
    auto* Icon = Add<TRectangle>("Icon", 1);
    Icon->AccessibleRole = TAccessibleRole::Button;
    Add<TRectangle>("Plain", 2);
    // Panel and Plain are missing because a rectangle has no role until one is set, while the
    // label brings its own. Panel's lack of a role does not hide the label inside it, and Label
    // with 3 follows Icon with 1 even though Panel has 0.
    EXPECT_EQ(Names(Form.AccessibleControls()), (Strings { "Icon", "Label", "Picture" }));
    // The picture drawn over the window, the icon above it: the point over both is the icon's,
    // whatever their tab order; a point over no control with a role is nobody's.
    Picture->SetBounds(0, 0, 400, 300);
    Icon->BringToFront();
    TRectF const IconArea = Icon->AbsoluteRect();
    // Icon lies at 10 to 20 across, inside Picture's area, so both cover this point and the
    // stacking decides. The point (399, 299) is in the far corner, where Picture is the sole
    // candidate; with it hidden the answer is null.
    EXPECT_EQ(Form.AccessibleControlAt(IconArea.Left + 1, IconArea.Top + 1), Icon);
    EXPECT_EQ(Form.AccessibleControlAt(399, 299), Picture);
    Picture->SetVisible(false);
    EXPECT_EQ(Form.AccessibleControlAt(399, 299), nullptr);
    Picture->SetVisible(true);
    // Hiding Panel removes Label along with it, and Icon is hidden directly, which leaves Picture.
    Panel->SetVisible(false);
    Icon->SetVisible(false);
    EXPECT_EQ(Names(Form.AccessibleControls()), (Strings { "Picture" }));
    (void)Label;
}

} // namespace
} // namespace Zelvane
