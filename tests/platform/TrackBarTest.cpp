// The trackbar: range and value changes by code, handlers detached and attached, and a user's drag.

#include "PlatformFixture.h"

#include "toolkit/TrackBar.h"

#include <functional>
#include <memory>

namespace Zelvane {
namespace {

struct TTrackCounts {
    int Changes = 0;
    int Trackings = 0;

    void Attach(TTrackBar& Track)
    {
        Track.OnChange = [this](TObject*) { ++Changes; };
        Track.OnTracking = [this](TObject*) { ++Trackings; };
    }
};

struct TCodeCase {
    char const* Name;
    std::function<void(TTrackBar&)> Change;
    float Min, Max, Value;
    int Events; // OnChange and OnTracking each
};

// From Min 0, Max 10, Value 5 with both handlers attached.
TCodeCase const CodeCases[] = {
    { "SetValueInside", [](TTrackBar& T) { T.SetValue(7.25f); }, 0, 10, 7.25f, 1 },
    { "SetValueUnchanged", [](TTrackBar& T) { T.SetValue(5); }, 0, 10, 5, 0 },
    { "SetValueAboveMax", [](TTrackBar& T) { T.SetValue(20); }, 0, 10, 10, 1 },
    { "SetValueBelowMin", [](TTrackBar& T) { T.SetValue(-3); }, 0, 10, 0, 1 },
    { "MaxBelowValuePullsValueDown", [](TTrackBar& T) { T.SetMax(3); }, 0, 3, 3, 1 },
    { "MinAboveValuePushesValueUp", [](TTrackBar& T) { T.SetMin(6); }, 6, 10, 6, 1 },
    { "RangeStillHoldingValue",
        [](TTrackBar& T) {
            T.SetMax(8);
            T.SetMin(2);
        },
        2, 8, 5, 0 },
    { "MinAboveMaxMovesMax", [](TTrackBar& T) { T.SetMin(12); }, 12, 12, 12, 1 },
    { "MaxBelowMinMovesMin", [](TTrackBar& T) { T.SetMax(-1); }, -1, -1, -1, 1 },
};

TEST_F(PlatformFixture, TrackBarCodeChangesKeepValueInRangeAndRaiseEventsOnlyOnChange)
{
    for (TCodeCase const& Case : CodeCases) {
        SCOPED_TRACE(Case.Name);
        TTrackBar Track(nullptr);
        Track.SetMax(10);
        Track.SetValue(5);
        TTrackCounts Counts;
        Counts.Attach(Track);
        Case.Change(Track);
        EXPECT_EQ(Track.Min(), Case.Min);
        EXPECT_EQ(Track.Max(), Case.Max);
        EXPECT_EQ(Track.Value(), Case.Value);
        EXPECT_EQ(Counts.Changes, Case.Events);
        EXPECT_EQ(Counts.Trackings, Case.Events);
    }
}

// The form's construction pattern: range changed with the handlers detached, then attached.
TEST_F(PlatformFixture, TrackBarHandlersDetachedDuringRangeChangeNeverRun)
{
    TTrackBar Track(nullptr);
    TTrackCounts Counts;
    Counts.Attach(Track);
    Track.OnChange = nullptr;
    Track.OnTracking = nullptr;
    Track.SetMin(1);
    Track.SetMax(1);
    Counts.Attach(Track);
    EXPECT_EQ(Track.Value(), 1);
    EXPECT_EQ(Counts.Changes + Counts.Trackings, 0);

    Track.SetMax(4); // value 1 still inside: nothing to report
    EXPECT_EQ(Counts.Changes + Counts.Trackings, 0);
}

// A 138 x 10 trackbar over 0..128: the 10 wide thumb's centre travels from x 5 to x 133, one
// value per unit (binary fractions, so the values are exact).
class TrackBarDrag : public PlatformFixture {
protected:
    void SetUp() override
    {
        Form.SetClientSize(400, 300);
        Track = Form.Adopt(std::make_unique<TTrackBar>(&Form));
        Track->SetParentForm(&Form);
        Track->SetBounds(0, 0, 138, 10);
        Track->SetMax(128);
        Track->Tracking = false;
        Counts.Attach(*Track);
    }

    void Move(float X, float Y = 5) { Form.HostMouseMove(X, Y, {}); }

    TTrackBar* Track = nullptr;
    TTrackCounts Counts;
};

TEST_F(TrackBarDrag, TracksWhileMovingAndChangesOnceAtRelease)
{
    ASSERT_EQ(Track->ThumbCenterX(), 5);
    Form.HostMouseDown(5, 5, TMouseButton::Left, {});
    EXPECT_EQ(Track->Value(), 0);
    Move(30);
    Move(69.5f);
    EXPECT_EQ(Track->Value(), 64.5f);
    EXPECT_EQ(Counts.Trackings, 2);
    EXPECT_EQ(Counts.Changes, 0);
    // The thumb follows the pointer beyond the trackbar until the release.
    Move(300, 200);
    EXPECT_EQ(Track->Value(), 128);
    Form.HostMouseUp(300, 200, TMouseButton::Left, {});
    EXPECT_FALSE(Track->Dragging());
    EXPECT_EQ(Counts.Changes, 1);
    EXPECT_EQ(Counts.Trackings, 3);
}

TEST_F(TrackBarDrag, DragBackToTheStartValueRaisesNoChange)
{
    Track->SetValue(20);
    Counts = {};
    Counts.Attach(*Track);
    Form.HostMouseDown(27, 5, TMouseButton::Left, {}); // on the thumb, 2 right of its centre
    EXPECT_EQ(Track->Value(), 20);
    Move(60);
    Move(27);
    Form.HostMouseUp(27, 5, TMouseButton::Left, {});
    EXPECT_EQ(Track->Value(), 20);
    EXPECT_EQ(Counts.Trackings, 2);
    EXPECT_EQ(Counts.Changes, 0);
}

struct TPressCase {
    char const* Name;
    float FromCenter; // the press's x minus the thumb centre's, in a thumb 10 wide
    float Value; // the value right after the press
};

// With the value at 20 the thumb's centre is at x 25. A press on the thumb (within half a thumb
// width of its centre) leaves it where it is; a press on the track beside it, however near,
// brings the thumb's centre to the pointer.
TPressCase const PressCases[] = {
    { "OnTheCentre", 0, 20 },
    { "OnTheThumbLeftOfCentre", -4.5f, 20 },
    { "OnTheThumbsRightEdge", 5, 20 },
    { "JustRightOfTheThumb", 5.5f, 25.5f },
    { "BesideTheThumbLeft", -6, 14 },
    { "BesideTheThumbRight", 7.5f, 27.5f },
    { "OneThumbWidthLeft", -10, 10 },
    { "OneThumbWidthRight", 10, 30 },
    { "FarAlongTheTrack", 40, 60 },
};

TEST_F(TrackBarDrag, APressBesideTheThumbMovesItToThePointerAndAPressOnItKeepsItsPlace)
{
    for (TPressCase const& Case : PressCases) {
        SCOPED_TRACE(Case.Name);
        Track->SetValue(20);
        float const X = Track->ThumbCenterX() + Case.FromCenter;
        Form.HostMouseDown(X, 5, TMouseButton::Left, {});
        EXPECT_EQ(Track->Value(), Case.Value);
        // Then the thumb moves as far as the pointer does.
        Move(X + 8);
        EXPECT_EQ(Track->Value(), Case.Value + 8);
        Form.HostMouseUp(X + 8, 5, TMouseButton::Left, {});
    }
}

} // namespace
} // namespace Zelvane
