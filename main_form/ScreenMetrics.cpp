// The drawing area, the letterboxed output rectangle, resizing and full-screen mode.

#include "main_form/Zelvane_main_form.h"

#include "platform/Platform.h"

#include <algorithm>
#include <cmath>

namespace Zelvane {

namespace {

bool IsFullScreen(TForm const& Form)
{
    return Form.WindowState() == TWindowState::Maximized && Form.BorderStyle() == TBorderStyle::None;
}

// The largest rectangle of FrameWidth:FrameHeight's aspect that fits Width x Height, centred;
// integer arithmetic, so its edges fall on whole pixels.
TRectF FitCentred(std::int32_t FrameWidth, std::int32_t FrameHeight, std::int32_t Width, std::int32_t Height)
{
    std::int32_t const W0 = FrameWidth != 0 ? FrameWidth : 1;
    std::int32_t const H0 = FrameHeight != 0 ? FrameHeight : 1;
    std::int32_t OutWidth = Width;
    std::int32_t OutHeight = static_cast<std::int32_t>(static_cast<std::int64_t>(H0) * Width / W0);
    if (OutHeight > Height) {
        OutWidth = static_cast<std::int32_t>(static_cast<std::int64_t>(W0) * Height / H0);
        OutHeight = Height;
    }
    std::int32_t const X = (Width - OutWidth) / 2;
    std::int32_t const Y = (Height - OutHeight) / 2;
    return { static_cast<float>(X), static_cast<float>(Y), static_cast<float>(X + OutWidth),
        static_cast<float>(Y + OutHeight) };
}

// A window larger than every screen (a window manager or a script may size it so) shows no more
// than one screen's worth of it at a time: its output bitmap is scaled down, keeping its aspect,
// to the largest screen's pixel count, and stretched over the window when painted.
void BoundByLargestScreen(std::int32_t& Width, std::int32_t& Height)
{
    std::int64_t const Most = Platform().Screen().LargestScreenPixels();
    std::int64_t const Pixels = static_cast<std::int64_t>(Width) * Height;
    if (Most <= 0 || Width <= 0 || Height <= 0 || Pixels <= Most)
        return;
    double const Factor = std::sqrt(static_cast<double>(Most) / static_cast<double>(Pixels));
    Width = std::max<std::int32_t>(1, static_cast<std::int32_t>(Width * Factor));
    Height = std::max<std::int32_t>(1, static_cast<std::int32_t>(Height * Factor));
}

} // namespace

void TZelvaneMainForm::GetScreenSize()
{
    IScreen& Screen = Platform().Screen();
    if (Screen.HasScreenService()) {
        TScreenOrientation Orientation = Screen.Orientation();
        if (Orientation == TScreenOrientation::Landscape
            || Orientation == TScreenOrientation::InvertedLandscape)
            Landscape = 1;
        else
            Landscape = 0;
    }
    ScreenWidth = ClientWidth();
    ScreenHeight = ClientHeight();
    if (Screen.HasScreenService())
        ScreenScale = Screen.Scale();
    // Without a screen service the scale would stay 0 and the correction below divide by it.
    if (ScreenScale <= 0)
        ScreenScale = 1.0;
    OutputScale = PixelRatio() > 0 ? PixelRatio() : 1.0;
    // A window system may report a borderless maximised window's client area short of the area it
    // covers; add back what it leaves out (nothing where the client area is reported truly).
    if (IsFullScreen(*this)) {
        ScreenHeight = ScreenHeight + (CaptionHeight + CaptionHeight) / ScreenScale;
        ScreenWidth = ScreenWidth + Platform().BorderlessMaximizedWidthShortfall();
    }
}

void TZelvaneMainForm::GetCameraRectSize()
{
    if (AllSettings.empty())
        return;
    if (CameraComponent->Active())
        ActiveSetting = CameraComponent->GetCaptureSetting();
    if (Landscape == 1) {
        FrameWidth = ActiveSetting.Width;
        FrameHeight = ActiveSetting.Height;
    } else {
        FrameWidth = ActiveSetting.Height;
        FrameHeight = ActiveSetting.Width;
    }
    SourceRect = { 0, 0, static_cast<float>(FrameWidth), static_cast<float>(FrameHeight) };
    OutputRect = FitCentred(FrameWidth, FrameHeight, static_cast<std::int32_t>(ScreenWidth),
        static_cast<std::int32_t>(ScreenHeight));
    DeviceOutputRect = FitCentred(FrameWidth, FrameHeight, OutputBitmap().Width(), OutputBitmap().Height());
}

void TZelvaneMainForm::FormResize(TObject*)
{
    // The output is made afresh at its new size: the last picture is not drawn into it.
    OutputRectangle->Fill.Bitmap.Picture = nullptr;
    ResizePending = true;
    GetScreenSize();
    // The drawing area in device pixels, rounded as the window system rounds the window's own.
    std::int32_t OutputWidth = static_cast<std::int32_t>(ScreenWidth);
    std::int32_t OutputHeight = static_cast<std::int32_t>(ScreenHeight);
    if (OutputScale != 1) {
        OutputWidth = static_cast<std::int32_t>(std::lround(ScreenWidth * OutputScale));
        OutputHeight = static_cast<std::int32_t>(std::lround(ScreenHeight * OutputScale));
    }
    BoundByLargestScreen(OutputWidth, OutputHeight);
    // Both sides at once: no bitmap of the new width at the old height on the way.
    OutputBitmap().SetSize(OutputWidth, OutputHeight);
    // A new size leaves the output transparent until the next frame clears it.
    OutputRectangle->Fill.Bitmap.Opaque = false;
    ScreenLongSide = ScreenWidth > ScreenHeight ? ScreenWidth : ScreenHeight;
    GetCameraRectSize();
    LayoutControls();
}

void TZelvaneMainForm::FormKeyDown(TObject*, std::uint16_t& Key, char32_t&, TShiftState Shift)
{
    if (Key == VkEscape) {
        Close();
        return;
    }
    if (Key == 'S' && Shift.Ctrl && !Shift.Alt) {
        SavePicture();
        return;
    }
    if (Key == 'V' && !Shift.Ctrl && !Shift.Alt) {
        ShareAsCamera(!SharedCamera);
        return;
    }
    if (Key != VkReturn) {
        KeyboardCommand(Key, Shift);
        return;
    }
    if (WindowState() == TWindowState::Maximized) {
        // Leave full screen (or the user's maximised state): back to the saved size, centred.
        SetBorderStyle(TBorderStyle::Sizeable);
        SetWindowState(TWindowState::Normal);
        SetWidth(static_cast<std::int32_t>(SavedWidth));
        SetHeight(static_cast<std::int32_t>(SavedHeight));
        IScreen& Screen = Platform().Screen();
        SetLeft((Screen.Width() - Width()) / 2);
        SetTop((Screen.Height() - Height()) / 2);
        CaptionHeight = 0;
    } else {
        SavedWidth = Width();
        SavedHeight = Height();
        // Taken before the state changes, so the resize that follows already applies the correction.
        CaptionHeight = Platform().CaptionHeight();
        SetBorderStyle(TBorderStyle::None);
        SetWindowState(TWindowState::Maximized);
    }
}

} // namespace Zelvane
