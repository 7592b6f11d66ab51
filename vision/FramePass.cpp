// The per-frame pass: each camera frame becomes the snake picture (what changed since the last
// frame) or the plain picture, drawn letterboxed into the output bitmap.

#include "main_form/Zelvane_main_form.h"

#include "toolkit/HandOff.h"
#include "vision/MotionKernel.h"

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
        ComputeMotionImage();
    DrawPicture();

    // The next pass compares with this frame. CameraBitmap is overwritten by the next copy, so the
    // two buffers are exchanged rather than copied.
    PreviousBitmap->Swap(*CameraBitmap);
}

void TZelvaneMainForm::FlipFromCameraBitmap()
{
    CameraBitmap->FlipHorizontal();
}

void TZelvaneMainForm::ComputeMotionImage()
{
    TBitmapData Current, Previous, Motion;
    bool const CurrentMapped = CameraBitmap->Map(TMapAccess::ReadWrite, Current);
    bool const PreviousMapped = PreviousBitmap->Map(TMapAccess::ReadWrite, Previous);
    bool const MotionMapped = MotionBitmap->Map(TMapAccess::ReadWrite, Motion);
    if (CurrentMapped && PreviousMapped && MotionMapped && SameSize(*CameraBitmap, *PreviousBitmap)
        && SameSize(*CameraBitmap, *MotionBitmap)) {
        // Bitmap rows are packed, so the whole image is one run of pixels.
        ComputeMotion(Current.Bits, Previous.Bits, Motion.Bits,
            static_cast<std::size_t>(Current.Width) * static_cast<std::size_t>(Current.Height));
    }
    if (MotionMapped)
        MotionBitmap->Unmap(Motion);
    if (PreviousMapped)
        PreviousBitmap->Unmap(Previous);
    if (CurrentMapped)
        CameraBitmap->Unmap(Current);
}

void TZelvaneMainForm::DrawPicture()
{
    TBitmap& Output = OutputBitmap();
    if (ResizePending || ClearPending) {
        // The draw below touches only OutputRect; the letterbox bars stay black until the next clear.
        Output.Clear(OpaqueBlack);
        ClearPending = false;
        ResizePending = false;
    }
    Output.DrawBitmap(SnakeVision ? *MotionBitmap : *CameraBitmap, SourceRect, OutputRect);
    OutputRectangle->Repaint();
}

} // namespace Zelvane
