// The catalogue of the camera's capture modes: one entry per frame size with the highest frame
// rate offered for it, the 640 x 480 default, the labels and the trackbar mapping.

#include "main_form/Zelvane_main_form.h"

#include <cmath>
#include <string>

namespace Zelvane {

namespace {

constexpr std::int32_t TallestCatalogueHeight = 1080;

std::string SettingLabel(TVideoCaptureSetting const& Setting)
{
    return "Camera width = " + std::to_string(Setting.Width) + ", height = " + std::to_string(Setting.Height);
}

} // namespace

void TZelvaneMainForm::GetCameraAllResolutions()
{
    DefaultSetting = TVideoCaptureSetting { 640, 480, 0, 0, 0 };
    AllSettings = CameraComponent->GetAvailableCaptureSettings();
    UniqueSettings.assign(AllSettings.size(), TVideoCaptureSetting {});
    LastSettingIndex = 0;

    if (!AllSettings.empty()) {
        // The first mode always stays, whatever its height.
        UniqueSettings[0] = AllSettings[0];
        ResolutionLabels->Clear();
        for (TVideoCaptureSetting const& Mode : AllSettings) {
            if (Mode.Height > TallestCatalogueHeight)
                continue;
            // Strictly greater: a NaN or non-positive rate never wins.
            if (Mode.Width == 640 && Mode.Height == 480 && Mode.FrameRate > DefaultSetting.FrameRate)
                DefaultSetting = Mode;
            bool Found = false;
            for (std::int32_t Index = 0; Index <= LastSettingIndex; ++Index) {
                TVideoCaptureSetting& Entry = UniqueSettings[static_cast<std::size_t>(Index)];
                if (Entry.Width == Mode.Width && Entry.Height == Mode.Height) {
                    if (Mode.FrameRate > Entry.FrameRate)
                        Entry = Mode;
                    Found = true;
                    break;
                }
            }
            if (!Found) {
                ++LastSettingIndex;
                UniqueSettings[static_cast<std::size_t>(LastSettingIndex)] = Mode;
            }
        }
        for (std::int32_t Index = 0; Index <= LastSettingIndex; ++Index)
            ResolutionLabels->Add(SettingLabel(UniqueSettings[static_cast<std::size_t>(Index)]));
    }

    // Changes the program makes to the trackbar never run its handlers.
    DetachTrackBarHandlers();
    CameraResolutionsTrackBar->SetMin(0);
    CameraResolutionsTrackBar->SetMax(static_cast<float>(LastSettingIndex));
    AttachTrackBarHandlers();

    SetDefaultOrCustomCameraResolution();
}

void TZelvaneMainForm::SetDefaultOrCustomCameraResolution()
{
    if (AllSettings.empty())
        return;
    if (UseDefaultSetting) {
        // Without a 640 x 480 mode the camera keeps the mode it has.
        if (DefaultSetting.FrameRate != 0)
            CameraComponent->InternalSetCaptureSetting(DefaultSetting);
    } else {
        CameraComponent->InternalSetCaptureSetting(CustomSetting);
    }
    SetCameraResolutionsTrackBarAndlabel();
    if (CameraComponent->Active())
        GetCameraRectSize();
}

void TZelvaneMainForm::SetCameraResolutionsTrackBarAndlabel()
{
    TVideoCaptureSetting const InForce
        = UseDefaultSetting ? TVideoCaptureSetting {} : CameraComponent->GetCaptureSetting();
    std::int32_t Match = -1;
    for (std::int32_t Index = 0; Index <= LastSettingIndex; ++Index) {
        TVideoCaptureSetting const& Entry = UniqueSettings[static_cast<std::size_t>(Index)];
        bool const Matches = UseDefaultSetting ? Entry.Width == 640 && Entry.Height == 480
                                               : Entry.Width == InForce.Width
                && Entry.Height == InForce.Height && Entry.FrameRate == InForce.FrameRate;
        if (Matches) {
            Match = Index;
            break;
        }
    }
    // A camera without a 640 x 480 mode keeps the mode it has: the label names that one, not a
    // mode of the camera before it.
    if (Match < 0 && UseDefaultSetting) {
        TVideoCaptureSetting const Kept = CameraComponent->GetCaptureSetting();
        for (std::int32_t Index = 0; Index <= LastSettingIndex && Match < 0; ++Index) {
            TVideoCaptureSetting const& Entry = UniqueSettings[static_cast<std::size_t>(Index)];
            if (Entry.Width == Kept.Width && Entry.Height == Kept.Height)
                Match = Index;
        }
    }
    if (Match < 0)
        return;

    CameraResolutionsLabel->SetText(ResolutionLabels->Get(Match));
    DetachTrackBarHandlers();
    std::int32_t ThumbPosition = LastSettingIndex - Match;
    if (ThumbPosition < 0)
        ThumbPosition = 0;
    if (ThumbPosition > LastSettingIndex)
        ThumbPosition = LastSettingIndex;
    CameraResolutionsTrackBar->SetValue(static_cast<float>(ThumbPosition));
    AttachTrackBarHandlers();
}

std::int32_t TZelvaneMainForm::GetTrackBarSettingIndex() const
{
    auto const ThumbPosition = static_cast<std::int32_t>(std::trunc(CameraResolutionsTrackBar->Value()));
    std::int32_t Index = LastSettingIndex - ThumbPosition;
    if (Index < 0)
        Index = 0;
    if (Index > LastSettingIndex)
        Index = LastSettingIndex;
    return Index;
}

} // namespace Zelvane
