// The per-frame pass: each camera frame becomes the snake picture (what changed since the last
// frame) or the plain picture, drawn letterboxed into the output bitmap.

#include "main_form/Zelvane_main_form.h"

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

    if (FirstFrame) {
        // The very first frame seeds the comparison as delivered, before any mirroring.
        CameraComponent->SampleBufferToBitmap(*CameraBitmap, true);
        PreviousBitmap->Assign(*CameraBitmap);
        MotionBitmap->Assign(*CameraBitmap);
        FirstFrame = false;
        if (FrontCamera)
            Synchronize([this] { FlipFromCameraBitmap(); });
    } else {
        // Mirroring while copying reads and writes the frame once instead of twice.
        CameraComponent->SampleBufferToBitmap(*CameraBitmap, true, FrontCamera);
        // A frame of a new size (another mode or camera) starts the comparison afresh, so the walk
        // below never leaves a bitmap.
        if (!SameSize(*CameraBitmap, *PreviousBitmap)) {
            PreviousBitmap->Assign(*CameraBitmap);
            MotionBitmap->Assign(*CameraBitmap);
        }
    }

    if (SnakeVision)
        DrawMotionPicture();
    else
        DrawPicture(*CameraBitmap);

    // The next pass compares with this frame. CameraBitmap is overwritten by the next copy, so the
    // two buffers are exchanged rather than copied.
    PreviousBitmap->Swap(*CameraBitmap);
}

void TZelvaneMainForm::FlipFromCameraBitmap()
{
    CameraBitmap->FlipHorizontal();
}

// The motion picture of one frame, made a band of rows at a time as the scaler asks for rows: the
// scaler then reads each band of the motion picture while it is still in the cache, instead of
// reading the whole picture back from memory after the kernel has written it out.
class TMotionRows final : public ISourceRows {
public:
    TMotionRows(TBitmapData const& Current, TBitmapData const& Previous, TBitmapData const& Motion)
        : FCurrent(Current)
        , FPrevious(Previous)
        , FMotion(Motion)
    {
    }

    void Need(std::int32_t Rows) override
    {
        if (Rows <= FDone)
            return;
        // Whole bands: one kernel call per few rows keeps the calls cheap and the band small
        // enough to stay in the cache until the scaler has read it.
        std::int32_t const Until = std::min(FCurrent.Height, std::max(Rows, FDone + BandRows));
        std::size_t const Width = static_cast<std::size_t>(FCurrent.Width);
        ComputeMotion(FCurrent.Scanline(FDone), FPrevious.Scanline(FDone), FMotion.Scanline(FDone),
            Width * static_cast<std::size_t>(Until - FDone));
        FDone = Until;
    }

    // The rows the draw did not need (outside the source rectangle, or skipped when scaling down).
    void Finish() { Need(FCurrent.Height); }

private:
    static constexpr std::int32_t BandRows = 8;
    TBitmapData const& FCurrent;
    TBitmapData const& FPrevious;
    TBitmapData const& FMotion;
    std::int32_t FDone = 0;
};

void TZelvaneMainForm::DrawMotionPicture()
{
    TBitmapData Current, Previous, Motion;
    bool const CurrentMapped = CameraBitmap->Map(TMapAccess::Read, Current);
    bool const PreviousMapped = PreviousBitmap->Map(TMapAccess::Read, Previous);
    bool const MotionMapped = MotionBitmap->Map(TMapAccess::Write, Motion);
    if (CurrentMapped && PreviousMapped && MotionMapped && SameSize(*CameraBitmap, *PreviousBitmap)
        && SameSize(*CameraBitmap, *MotionBitmap)) {
        TMotionRows Rows(Current, Previous, Motion);
        DrawPicture(*MotionBitmap, &Rows);
        Rows.Finish();
    } else
        DrawPicture(*MotionBitmap);
    if (MotionMapped)
        MotionBitmap->Unmap(Motion);
    if (PreviousMapped)
        PreviousBitmap->Unmap(Previous);
    if (CurrentMapped)
        CameraBitmap->Unmap(Current);
}

void TZelvaneMainForm::DrawPicture(TBitmap const& Picture, ISourceRows* Rows)
{
    TBitmap& Output = OutputBitmap();
    bool const Cleared = ResizePending || ClearPending;
    if (Cleared) {
        // The draw below touches only OutputRect; the letterbox bars stay black until the next clear.
        Output.Clear(OpaqueBlack);
        ClearPending = false;
        ResizePending = false;
        // Camera frames and motion pictures are opaque, so from here on the whole output is.
        OutputRectangle->Fill.Bitmap.Opaque = true;
    }
    Output.DrawBitmap(Picture, SourceRect, OutputRect, Rows);
    // A frame changes only the picture's rectangle; a clear changes the bars too.
    if (Cleared)
        OutputRectangle->Repaint();
    else
        OutputRectangle->RepaintFillPart(OutputRect);
}

} // namespace Zelvane
