// The drawing area, the letterboxed output rectangle, resizing and full-screen mode.

#include "main_form/Zelvane_main_form.h"

#include "platform/Platform.h"

namespace Zelvane {

namespace {

bool IsFullScreen(TForm const& Form)
{
    return Form.WindowState() == TWindowState::Maximized && Form.BorderStyle() == TBorderStyle::None;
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

    // The largest rectangle of the frame's aspect that fits, centred; integer arithmetic.
    std::int32_t const W0 = FrameWidth != 0 ? FrameWidth : 1;
    std::int32_t const H0 = FrameHeight != 0 ? FrameHeight : 1;
    auto const W = static_cast<std::int32_t>(ScreenWidth);
    auto const H = static_cast<std::int32_t>(ScreenHeight);
    std::int32_t OutWidth = W;
    std::int32_t OutHeight = static_cast<std::int32_t>(static_cast<std::int64_t>(H0) * W / W0);
    if (OutHeight > H) {
        OutWidth = static_cast<std::int32_t>(static_cast<std::int64_t>(W0) * H / H0);
        OutHeight = H;
    }
    std::int32_t const X = (W - OutWidth) / 2;
    std::int32_t const Y = (H - OutHeight) / 2;
    OutputRect = { static_cast<float>(X), static_cast<float>(Y), static_cast<float>(X + OutWidth),
        static_cast<float>(Y + OutHeight) };
}

void TZelvaneMainForm::FormResize(TObject*)
{
    ResizePending = true;
    GetScreenSize();
    OutputBitmap().SetWidth(static_cast<std::int32_t>(ScreenWidth));
    OutputBitmap().SetHeight(static_cast<std::int32_t>(ScreenHeight));
    // A new size leaves the output transparent until the next frame clears it.
    OutputRectangle->Fill.Bitmap.Opaque = false;
    ScreenLongSide = ScreenWidth > ScreenHeight ? ScreenWidth : ScreenHeight;
    GetCameraRectSize();
    LayoutControls();
}

void TZelvaneMainForm::FormKeyDown(TObject*, std::uint16_t& Key, char32_t&, TShiftState)
{
    if (Key == VkEscape) {
        Close();
        return;
    }
    if (Key != VkReturn)
        return;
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
