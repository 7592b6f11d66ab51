// The per-frame pass: each camera frame becomes the snake picture (what changed since the last
// frame) or the plain picture, drawn letterboxed into the output bitmap.

#include "main_form/Zelvane_main_form.h"

#include "platform/CameraBackend.h"
#include "toolkit/HandOff.h"
#include "vision/MotionKernel.h"

#include <algorithm>

namespace Zelvane {

namespace {

constexpr TAlphaColor OpaqueBlack = 0xFF000000;

bool SameSize(TBitmap const& A, TBitmap const& B)
{
    return A.Width() == B.Width() && A.Height() == B.Height();
}

} // namespace

// Runs on the capture thread; the pass runs on the main thread while this thread waits, so frames
// never overlap each other or any other handler.
void TZelvaneMainForm::CameraComponentSampleBufferReady(TObject*, std::int64_t)
{
    Synchronize([this] { GetImageFromCamera(); });
}

void TZelvaneMainForm::GetImageFromCamera()
{
    if (!CameraComponent->Active())
        return;

    // The frame still to be converted into CameraBitmap, band by band as the pass needs it; none
    // once CameraBitmap holds the whole frame.
    std::unique_ptr<ICameraFrame> Frame;
    if (FirstFrame) {
        // The very first frame seeds the comparison as delivered, before any mirroring.
        CameraComponent->SampleBufferToBitmap(*CameraBitmap, true);
        PreviousBitmap->Assign(*CameraBitmap);
        MotionBitmap->SetSize(CameraBitmap->Width(), CameraBitmap->Height());
        FirstFrame = false;
        if (FrontCamera)
            Synchronize([this] { FlipFromCameraBitmap(); });
    } else {
        // Mirroring while converting reads and writes the frame once instead of twice.
        Frame = CameraComponent->OpenSampleBuffer(*CameraBitmap, FrontCamera);
        // Nothing readable came with this event (an empty or unreadable frame): the picture and
        // the comparison stay as they are, rather than comparing with whatever CameraBitmap held.
        if (!Frame || !Frame->Bands().Valid())
            return;
        // A frame of a new size (another mode or camera) starts the comparison afresh, so the walk
        // below never leaves a bitmap.
        if (!SameSize(*CameraBitmap, *PreviousBitmap)) {
            if (Frame)
                Frame->Bands().Finish();
            Frame.reset();
            PreviousBitmap->Assign(*CameraBitmap);
            MotionBitmap->SetSize(CameraBitmap->Width(), CameraBitmap->Height());
        }
    }

    if (SnakeVision)
        DrawMotionPicture(Frame.get());
    else if (Frame)
        Frame->Bands().Finish();
    // Every row is converted by now; the camera's buffer goes back before the hand-off ends.
    Frame.reset();

    // The next pass compares with this frame. CameraBitmap is overwritten by the next copy, so the
    // two buffers are exchanged rather than copied.
    PreviousBitmap->Swap(*CameraBitmap);
    // The plain picture is the frame, which PreviousBitmap keeps until the next pass.
    if (!SnakeVision)
        DrawPicture(*PreviousBitmap);
    ShownPicture = SnakeVision ? TShownPicture::Motion : TShownPicture::Camera;
    if (SharedCamera)
        SendToSharedCamera();
}

TBitmap const* TZelvaneMainForm::PictureShown() const
{
    switch (ShownPicture) {
    case TShownPicture::Motion:
        return MotionBitmap->IsEmpty() ? nullptr : MotionBitmap.get();
    case TShownPicture::Camera:
        return PreviousBitmap->IsEmpty() ? nullptr : PreviousBitmap.get();
    case TShownPicture::None:
        break;
    }
    return nullptr;
}

void TZelvaneMainForm::FlipFromCameraBitmap()
{
    CameraBitmap->FlipHorizontal();
}

// The motion picture of one frame, made a band of rows at a time. With a frame still to be taken,
// the kernel reads each band of it where it is (the camera's buffer, or the band just converted,
// in the cache) and stores it into CameraBitmap in the same loop, rather than reading back a
// CameraBitmap converted beforehand. The motion picture is grey, one byte a pixel.
class TMotionRows final {
public:
    TMotionRows(
        TBitmapData const& Current, TBitmapData const& Previous, std::uint8_t* Motion, TFrameBands* Frame)
        : FCurrent(Current)
        , FPrevious(Previous)
        , FMotion(Motion)
        , FFrame(Frame)
    {
    }

    // Makes every row.
    void Make()
    {
        std::int32_t const Rows = FCurrent.Height;
        std::size_t const Width = static_cast<std::size_t>(FCurrent.Width);
        while (FDone < Rows) {
            if (FFrame) {
                // The frame's band is stored into CameraBitmap by the same loop that reads it for
                // the motion picture.
                TFrameBand const Band = FFrame->Next();
                if (Band.Count <= 0)
                    return;
                for (std::int32_t Row = 0; Row < Band.Count; ++Row) {
                    std::int32_t const Y = Band.First + Row;
                    std::uint32_t const* const Source = Band.Pixels + Row * Band.StrideInPixels;
                    std::uint32_t const* const NextSource
                        = Row + 1 < Band.Count ? Source + Band.StrideInPixels : Band.Following;
                    ComputeMotionStoringRowGrey(Source, Band.Mirror, FCurrent.Scanline(Y),
                        FPrevious.Scanline(Y), MotionRow(Y), Width, NextSource);
                }
                FDone += Band.Count;
                continue;
            }
            std::int32_t const Count = std::min(BandRows, FCurrent.Height - FDone);
            ComputeMotionGrey(FCurrent.Scanline(FDone), FPrevious.Scanline(FDone), MotionRow(FDone),
                Width * static_cast<std::size_t>(Count));
            FDone += Count;
        }
    }

private:
    std::uint8_t* MotionRow(std::int32_t Y) const
    {
        return FMotion + static_cast<std::size_t>(Y) * static_cast<std::size_t>(FCurrent.Width);
    }

    // Rows per kernel call without a frame.
    static constexpr std::int32_t BandRows = 8;
    TBitmapData const& FCurrent;
    TBitmapData const& FPrevious;
    std::uint8_t* FMotion;
    TFrameBands* FFrame;
    std::int32_t FDone = 0;
};

void TZelvaneMainForm::DrawMotionPicture(ICameraFrame* Frame)
{
    if (CameraBitmap->IsEmpty() || !SameSize(*CameraBitmap, *PreviousBitmap)
        || !SameSize(*CameraBitmap, *MotionBitmap)) {
        if (Frame)
            Frame->Bands().Finish();
        DrawPicture(*MotionBitmap);
        return;
    }
    // The grey motion picture takes a quarter of the frame's bytes: written into its own buffer,
    // whose old lines cost a quarter of a frame to fetch, and expanded to BGRA only by the draw,
    // which writes the window's pixels when the window paints.
    TBitmapData Current, Previous;
    CameraBitmap->Map(TMapAccess::Read, Current);
    PreviousBitmap->Map(TMapAccess::Read, Previous);
    TMotionRows(Current, Previous, MotionBitmap->GreyBits(), Frame ? &Frame->Bands() : nullptr).Make();
    PreviousBitmap->Unmap(Previous);
    CameraBitmap->Unmap(Current);
    DrawPicture(*MotionBitmap);
}

void TZelvaneMainForm::DrawPicture(TBitmap const& Picture)
{
    TBrushBitmap& Fill = OutputRectangle->Fill.Bitmap;
    // The picture shown so far covered the same rectangle (a new rectangle comes with
    // GetCameraRectSize, which reads the output bitmap, and that takes the picture in first).
    Fill.Picture = nullptr;
    TBitmap& Output = Fill.Bitmap;
    bool const Cleared = ResizePending || ClearPending;
    if (Cleared) {
        // The picture covers only DeviceOutputRect; the letterbox bars stay black until the next
        // clear.
        Output.Clear(OpaqueBlack);
        ClearPending = false;
        ResizePending = false;
        // Camera frames and motion pictures are opaque, so from here on the whole output is.
        Fill.Opaque = true;
    }
    // Where the draw would write nothing, the output bitmap shows what it holds.
    TRectF const Covered = DrawnRect(Picture, SourceRect, DeviceOutputRect, Output.Width(), Output.Height());
    if (Covered.Width() > 0) {
        OutputPicture.Picture = &Picture;
        OutputPicture.Source = SourceRect;
        OutputPicture.Destination = DeviceOutputRect;
        OutputPicture.Covered = Covered;
        Fill.Picture = &OutputPicture;
    }
    // A frame changes only the picture's rectangle; a clear changes the bars too.
    if (Cleared)
        OutputRectangle->Repaint();
    else
        OutputRectangle->RepaintFillPart(DeviceOutputRect);
}

void TZelvaneMainForm::DrawOutputPictureIntoBitmap()
{
    TBrushBitmap& Fill = OutputRectangle->Fill.Bitmap;
    if (!Fill.Picture)
        return;
    Fill.Picture = nullptr;
    Fill.Bitmap.DrawBitmap(*OutputPicture.Picture, OutputPicture.Source, OutputPicture.Destination);
}

} // namespace Zelvane
