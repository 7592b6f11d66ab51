#include "backends/headless/HeadlessWindowHost.h"

#include "backends/headless/HeadlessPlatform.h"
#include "toolkit/Form.h"

namespace Zelvane {

THeadlessWindowHost::THeadlessWindowHost(THeadlessPlatform& Platform, TForm& Form)
    : FPlatform(Platform)
    , FForm(Form)
{
}

THeadlessWindowHost::~THeadlessWindowHost()
{
    FPlatform.WindowDestroyed(this);
}

std::int32_t THeadlessWindowHost::FrameWidth() const
{
    return Bordered() ? FPlatform.FrameWidth : 0;
}
std::int32_t THeadlessWindowHost::FrameHeight() const
{
    return Bordered() ? FPlatform.FrameHeight : 0;
}

std::int32_t THeadlessWindowHost::Width() const
{
    return FState == TWindowState::Maximized ? FPlatform.ScreenWidth : FClientWidth + FrameWidth();
}

std::int32_t THeadlessWindowHost::Height() const
{
    return FState == TWindowState::Maximized ? FPlatform.ScreenHeight : FClientHeight + FrameHeight();
}

void THeadlessWindowHost::SetClientSize(std::int32_t Width, std::int32_t Height)
{
    FNormalWidth = Width;
    FNormalHeight = Height;
    Update();
}

// In the normal state the outer size is set (the client area is what the frame leaves); a
// maximised or minimised window keeps it for its return to the normal state.
void THeadlessWindowHost::SetBounds(
    std::int32_t Left, std::int32_t Top, std::int32_t Width, std::int32_t Height)
{
    FNormalLeft = Left;
    FNormalTop = Top;
    FNormalWidth = Width - FrameWidth();
    FNormalHeight = Height - FrameHeight();
    Update();
}

void THeadlessWindowHost::SetWindowState(TWindowState State)
{
    FState = State;
    Update();
}

// A normal window keeps its client area when the frame comes or goes.
void THeadlessWindowHost::SetBorderStyle(TBorderStyle Style)
{
    FBorder = Style;
    Update();
}

void THeadlessWindowHost::Show(bool Centred)
{
    if (Centred) {
        FNormalLeft = (FPlatform.ScreenWidth - (FNormalWidth + FrameWidth())) / 2;
        FNormalTop = (FPlatform.ScreenHeight - (FNormalHeight + FrameHeight())) / 2;
    }
    FShown = true;
    // The first size is reported once, whether or not showing changed it.
    if (!Update())
        FForm.HostResized();
}

bool THeadlessWindowHost::Update()
{
    switch (FState) {
    case TWindowState::Maximized:
        FLeft = 0;
        FTop = 0;
        if (Bordered())
            return Apply(
                FPlatform.ScreenWidth - FPlatform.FrameWidth, FPlatform.ScreenHeight - FPlatform.FrameHeight);
        return Apply(FPlatform.ScreenWidth - FPlatform.WidthShortfallValue,
            FPlatform.ScreenHeight - 2 * FPlatform.CaptionHeightValue);
    case TWindowState::Minimized:
        // The window keeps its size while it is an icon.
        FLeft = FNormalLeft;
        FTop = FNormalTop;
        return Apply(FNormalWidth, FNormalHeight);
    case TWindowState::Normal:
        FLeft = FNormalLeft;
        FTop = FNormalTop;
        return Apply(FNormalWidth, FNormalHeight);
    }
    return false;
}

bool THeadlessWindowHost::Apply(std::int32_t ClientWidth, std::int32_t ClientHeight)
{
    if (ClientWidth < 0)
        ClientWidth = 0;
    if (ClientHeight < 0)
        ClientHeight = 0;
    if (ClientWidth == FClientWidth && ClientHeight == FClientHeight)
        return false;
    FClientWidth = ClientWidth;
    FClientHeight = ClientHeight;
    FForm.HostResized();
    return true;
}

void THeadlessWindowHost::UserSetPixelRatio(double Ratio)
{
    if (Ratio == FPixelRatio)
        return;
    FPixelRatio = Ratio;
    if (FShown)
        FForm.HostResized();
}

} // namespace Zelvane
