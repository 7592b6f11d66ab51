/*
 * Checks how the form turns the modes a camera lists into a catalogue of resolutions, and how that
 * catalogue drives the labels, the track bar, the default mode and the mode applied to the camera.
 * The parameterised tests build the form from a mode list and compare its fields with a table of
 * expected results. The remaining tests change the custom setting, the camera's modes or the thumb
 * after the build, and most of them call GetCameraAllResolutions again to rebuild. Catalogue
 * indices run from the first listed mode, while track bar positions run the other way, so position
 * and index add up to LastSettingIndex.
 */
#include "FormFixture.h"

namespace Zelvane {
namespace {

// Sets the minimum and maximum rate separately, so a case can tell two modes apart that agree in
// size and rate.
TVideoCaptureSetting Rates(std::int32_t Width, std::int32_t Height, double Rate, double Min, double Max)
{
    return { Width, Height, Rate, Min, Max };
}

// One camera and the state expected right after the build.
struct TCatalogueCase {
    char const* Name;
    std::vector<TVideoCaptureSetting> Modes;
    std::vector<TVideoCaptureSetting> Catalogue; // the entries in use
    // Stays at NoDefault unless some 640 x 480 mode has a rate above zero.
    TVideoCaptureSetting Default;
    // The settings handed to the camera, in order; empty when there is no default to apply.
    std::vector<TVideoCaptureSetting> Applied;
    std::string Label;
    // Last index minus the entry's index: 640 x 480 is entry 2 of the webcam's 0 to 3, so the bar
    // stands at 1. Where no entry matches, the cases expect 1, or 0 when the bar's maximum is 0.
    float TrackBarValue;
};

class Catalogue : public FormFixture, public ::testing::WithParamInterface<TCatalogueCase> { };

TEST_P(Catalogue, IsBuiltFromTheCamerasModes)
{
    TCatalogueCase const& Case = GetParam();
    Build(Case.Modes, false);
    TZelvaneMainForm const& F = *Form;

    EXPECT_EQ(F.AllSettings, Case.Modes);
    // The list keeps one slot for each camera mode, so its size says nothing about how many
    // entries are in use; LastSettingIndex does.
    ASSERT_EQ(F.UniqueSettings.size(), Case.Modes.size());
    // An empty catalogue gives 0, the same as a single entry; subtracting 1 from an unsigned size
    // of 0 would wrap round.
    std::int32_t const Last
        = Case.Catalogue.empty() ? 0 : static_cast<std::int32_t>(Case.Catalogue.size()) - 1;
    EXPECT_EQ(F.LastSettingIndex, Last);
    for (std::size_t Index = 0; Index < F.UniqueSettings.size(); ++Index) {
        // Entries after the last in use hold zeros.
        TVideoCaptureSetting const Expected
            = Index < Case.Catalogue.size() ? Case.Catalogue[Index] : TVideoCaptureSetting {};
        EXPECT_EQ(F.UniqueSettings[Index], Expected) << "entry " << Index;
    }
    if (!Case.Catalogue.empty()) {
        // Stops the test here on a wrong count, before the loop reads labels by index.
        ASSERT_EQ(F.ResolutionLabels->Count(), static_cast<int>(Case.Catalogue.size()));
        for (std::size_t Index = 0; Index < Case.Catalogue.size(); ++Index)
            EXPECT_EQ(F.ResolutionLabels->Get(static_cast<int>(Index)),
                "Camera width = " + std::to_string(Case.Catalogue[Index].Width)
                    + ", height = " + std::to_string(Case.Catalogue[Index].Height));
    }
    EXPECT_EQ(F.DefaultSetting, Case.Default);
    EXPECT_EQ(Camera->Applied, Case.Applied);
    EXPECT_EQ(F.CameraResolutionsLabel->Text(), Case.Label);
    EXPECT_EQ(F.CameraResolutionsTrackBar->Min(), 0.0f);
    EXPECT_EQ(F.CameraResolutionsTrackBar->Max(), static_cast<float>(Last));
    EXPECT_EQ(F.CameraResolutionsTrackBar->Value(), Case.TrackBarValue);
}

// The text expected while no entry has been named.
std::string const DesignLabel = "Camera Resolutions Label";
TVideoCaptureSetting const NoDefault { 640, 480, 0, 0, 0 };

// Heights above 1080 are dropped except in the first mode: of 2000 x 1200, 1440 x 1081 and 1440 x
// 1080, the first and last remain. For a repeated size only a strictly higher rate replaces the
// entry, with its minimum and maximum too: 15 (1 to 15) then 30 (5 to 30) leaves 30 (5 to 30).
INSTANTIATE_TEST_SUITE_P(Cases, Catalogue,
    ::testing::Values(
        TCatalogueCase { "Webcam", WebcamModes(),
            { Mode(1920, 1080, 30), Mode(1280, 720, 30), Mode(640, 480, 30), Mode(320, 240, 30) },
            Mode(640, 480, 30), { Mode(640, 480, 30) }, "Camera width = 640, height = 480", 1 },
        TCatalogueCase { "Only640x480Last", { Mode(1280, 720, 30), Mode(640, 480, 30) },
            { Mode(1280, 720, 30), Mode(640, 480, 30) }, Mode(640, 480, 30), { Mode(640, 480, 30) },
            "Camera width = 640, height = 480", 0 },
        TCatalogueCase { "TallModesPassedOverButTheFirst",
            { Mode(3840, 2160, 30), Mode(2560, 1440, 30), Mode(1920, 1080, 30) },
            { Mode(3840, 2160, 30), Mode(1920, 1080, 30) }, NoDefault, {}, DesignLabel, 1 },
        TCatalogueCase { "Height1080InHeight1081Out",
            { Mode(2000, 1200, 30), Mode(1440, 1081, 30), Mode(1440, 1080, 30) },
            { Mode(2000, 1200, 30), Mode(1440, 1080, 30) }, NoDefault, {}, DesignLabel, 1 },
        TCatalogueCase { "HigherRateLaterReplacesAllFields",
            { Rates(640, 480, 15, 1, 15), Rates(640, 480, 30, 5, 30) }, { Rates(640, 480, 30, 5, 30) },
            Rates(640, 480, 30, 5, 30), { Rates(640, 480, 30, 5, 30) }, "Camera width = 640, height = 480",
            0 },
        TCatalogueCase { "Equal640x480RatesKeepTheEarlierDefault",
            { Rates(640, 480, 30, 5, 30), Rates(640, 480, 30, 10, 30) }, { Rates(640, 480, 30, 5, 30) },
            Rates(640, 480, 30, 5, 30), { Rates(640, 480, 30, 5, 30) }, "Camera width = 640, height = 480",
            0 },
        TCatalogueCase { "EqualRatesKeepTheEarlier",
            { Rates(320, 240, 30, 5, 30), Rates(320, 240, 30, 10, 30) }, { Rates(320, 240, 30, 5, 30) },
            NoDefault, {}, DesignLabel, 0 },
        TCatalogueCase { "NonPositiveRateNeverDefault", { Mode(640, 480, 0), Mode(320, 240, 30) },
            { Mode(640, 480, 0), Mode(320, 240, 30) }, NoDefault, {}, "Camera width = 640, height = 480", 1 },
        // Modes like 640 x 480 in width, height or pixel count are no default either.
        TCatalogueCase { "No640x480ButItsNeighbours",
            { Mode(1280, 720, 30), Mode(720, 480, 30), Mode(480, 640, 30), Mode(640, 360, 30),
                Mode(320, 240, 30) },
            { Mode(1280, 720, 30), Mode(720, 480, 30), Mode(480, 640, 30), Mode(640, 360, 30),
                Mode(320, 240, 30) },
            NoDefault, {}, DesignLabel, 1 },
        TCatalogueCase {
            "SingleMode", { Mode(1280, 720, 30) }, { Mode(1280, 720, 30) }, NoDefault, {}, DesignLabel, 0 },
        TCatalogueCase { "NoCamera", {}, {}, NoDefault, {}, DesignLabel, 0 }),
    [](auto const& Info) { return std::string(Info.param.Name); });

using CustomSetting = FormFixture;

// In custom mode the entry in force must match the camera's mode exactly, frame rate included.
TEST_F(CustomSetting, LabelAndTrackBarFollowOnlyAnExactMatch)
{
    Build(WebcamModes(), false);
    Form->UseDefaultSetting = false;

    // The catalogue holds 1280 x 720 only at 30, so 25 reaches the camera, yet label and bar stay
    // where the build left them, at 640 x 480 and 1.
    Form->CustomSetting = Mode(1280, 720, 25);
    Form->GetCameraAllResolutions();
    EXPECT_EQ(Camera->Applied.back(), Mode(1280, 720, 25));
    EXPECT_EQ(Form->CameraResolutionsLabel->Text(), "Camera width = 640, height = 480");
    EXPECT_EQ(Form->CameraResolutionsTrackBar->Value(), 1.0f);

    // Now entry 1 matches, and the bar moves to 3 - 1 = 2.
    Form->CustomSetting = Mode(1280, 720, 30);
    Form->GetCameraAllResolutions();
    EXPECT_EQ(Form->CameraResolutionsLabel->Text(), "Camera width = 1280, height = 720");
    EXPECT_EQ(Form->CameraResolutionsTrackBar->Value(), 2.0f);
    // The form moved the bar itself, which must not count as a change by the user.
    EXPECT_FALSE(Form->ResolutionChanged);
}

// A rebuild with a camera of other modes names only the new entries: the labels of before go.
TEST_F(CustomSetting, ARebuildWithOtherModesReplacesTheLabels)
{
    Build(WebcamModes(), false);
    // Takes effect only when the form reads the modes again, in the call below.
    Camera->Modes[TCameraKind::Default] = { Mode(800, 600, 30), Mode(640, 480, 30) };
    Form->GetCameraAllResolutions();
    // The first build made four labels; appending to them instead of replacing them would give
    // six.
    ASSERT_EQ(Form->ResolutionLabels->Count(), 2);
    EXPECT_EQ(Form->ResolutionLabels->Get(0), "Camera width = 800, height = 600");
    EXPECT_EQ(Form->ResolutionLabels->Get(1), "Camera width = 640, height = 480");
}

// Rebuilding while the camera runs reads the mode back into the picture geometry.
TEST_F(CustomSetting, ARebuildWhileRunningRefreshesTheGeometry)
{
    Build();
    // The camera has to be running before the rebuild, since this test is about the mode being
    // read back from an active camera.
    Form->CameraComponent->SetActive(true);
    Form->UseDefaultSetting = false;
    Form->CustomSetting = Mode(1280, 720, 30);
    Form->GetCameraAllResolutions();
    EXPECT_EQ(Form->ActiveSetting, Mode(1280, 720, 30));
    // 1280 x 720 scaled by one half is 640 x 360; centred in a height of 480 it leaves 60 above
    // and below.
    EXPECT_EQ(Form->OutputRect, (TRectF { 0, 60, 640, 420 }));
}

struct TTrackBarIndexCase {
    float Value;
    std::int32_t Index;
};

class TrackBarIndex : public FormFixture, public ::testing::WithParamInterface<TTrackBarIndexCase> { };

TEST_P(TrackBarIndex, MapsPositionsToEntriesFromTheRightEnd)
{
    // Five different sizes, none taller than 1080, so each becomes an entry and the indices follow
    // this order.
    Build({ Mode(1920, 1080, 30), Mode(1280, 720, 30), Mode(800, 600, 30), Mode(640, 480, 30),
              Mode(320, 240, 30) },
        false);
    ASSERT_EQ(Form->LastSettingIndex, 4);
    Form->CameraResolutionsTrackBar->SetValue(GetParam().Value);
    EXPECT_EQ(Form->GetTrackBarSettingIndex(), GetParam().Index);
}

// The fraction of the position is dropped before subtracting from 4: 3.99 counts as 3 and gives
// entry 1, 0.5 counts as 0 and gives entry 4. Only the far right end reaches entry 0.
INSTANTIATE_TEST_SUITE_P(Cases, TrackBarIndex,
    ::testing::Values(TTrackBarIndexCase { 4, 0 }, TTrackBarIndexCase { 3.99f, 1 },
        TTrackBarIndexCase { 0.5f, 4 }, TTrackBarIndexCase { 0, 4 }));

// Moving the thumb by hand names the entry under it and records the change.
TEST_F(CustomSetting, TheUsersTrackBarChangesNameTheEntryUnderTheThumb)
{
    Build(WebcamModes(), false);
    TTrackBar& TrackBar = *Form->CameraResolutionsTrackBar;
    // With last index 3, position 3 names entry 0, 1.5 counts as 1 and names entry 2, and 0 names
    // entry 3.
    for (auto [Value, Label] : { std::pair { 3.0f, "Camera width = 1920, height = 1080" },
             std::pair { 1.5f, "Camera width = 640, height = 480" },
             std::pair { 0.0f, "Camera width = 320, height = 240" } }) {
        TrackBar.SetValue(Value);
        EXPECT_EQ(Form->CameraResolutionsLabel->Text(), Label);
    }
    EXPECT_TRUE(Form->ResolutionChanged);
}

} // namespace
} // namespace Zelvane
