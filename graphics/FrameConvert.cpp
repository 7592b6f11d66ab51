// Frame conversion with libyuv. Unmirrored, one libyuv call converts the whole frame into the
// bitmap. Mirrored, each row is converted into a line buffer that stays in the processor's cache
// and mirrored from there into the bitmap, so memory still sees one read of the frame and one
// write of the bitmap.

#include "graphics/FrameConvert.h"

#include <libyuv.h>

#include <vector>

namespace Zelvane {

namespace {

libyuv::YuvConstants const* ConstantsOf(TYuvMatrix Matrix, bool FullRange)
{
    switch (Matrix) {
    case TYuvMatrix::Bt709:
        return FullRange ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
    case TYuvMatrix::Bt2020:
        return FullRange ? &libyuv::kYuvV2020Constants : &libyuv::kYuv2020Constants;
    case TYuvMatrix::Bt601:
        break;
    }
    return FullRange ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
}

// Converts rows [First, First + Count) of Frame into Target (rows TargetStride bytes apart, the
// first of them row First); libyuv's result, 0 on success.
int ConvertRows(
    TFramePlanes const& Frame, std::int32_t First, std::int32_t Count, std::uint8_t* Target, int TargetStride)
{
    auto const Row
        = [&Frame](int Plane, std::int32_t Y) { return Frame.Data[Plane] + Y * Frame.Stride[Plane]; };
    auto const Stride = [&Frame](int Plane) { return static_cast<int>(Frame.Stride[Plane]); };
    libyuv::YuvConstants const* const Constants = ConstantsOf(Frame.Matrix, Frame.FullRange);
    // 4:2:0 chroma rows serve two rows each; a run that starts on an odd row begins with the
    // second half of a pair, which libyuv sees as a one-row run.
    std::int32_t const HalfFirst = First / 2;
    switch (Frame.Format) {
    case TFrameFormat::Bgra:
    case TFrameFormat::Bgrx:
        return libyuv::ARGBCopy(Row(0, First), Stride(0), Target, TargetStride, Frame.Width, Count);
    case TFrameFormat::Yuy2:
        return libyuv::YUY2ToARGB(Row(0, First), Stride(0), Target, TargetStride, Frame.Width, Count);
    case TFrameFormat::Uyvy:
        return libyuv::UYVYToARGB(Row(0, First), Stride(0), Target, TargetStride, Frame.Width, Count);
    case TFrameFormat::Nv12:
        return libyuv::NV12ToARGBMatrix(Row(0, First), Stride(0), Row(1, HalfFirst), Stride(1), Target,
            TargetStride, Constants, Frame.Width, Count);
    case TFrameFormat::I420:
        return libyuv::I420ToARGBMatrix(Row(0, First), Stride(0), Row(1, HalfFirst), Stride(1),
            Row(2, HalfFirst), Stride(2), Target, TargetStride, Constants, Frame.Width, Count);
    case TFrameFormat::I422:
        return libyuv::I422ToARGBMatrix(Row(0, First), Stride(0), Row(1, First), Stride(1), Row(2, First),
            Stride(2), Target, TargetStride, Constants, Frame.Width, Count);
    }
    return -1;
}

// BGRx leaves the fourth byte undefined; the bitmap is opaque.
void MakeOpaque(TBitmap& Bitmap)
{
    std::uint32_t* const Pixels = Bitmap.Bits();
    std::size_t const Count
        = static_cast<std::size_t>(Bitmap.Width()) * static_cast<std::size_t>(Bitmap.Height());
    for (std::size_t Index = 0; Index < Count; ++Index)
        Pixels[Index] |= 0xFF000000u;
}

} // namespace

bool ConvertFrame(TFramePlanes const& Frame, TBitmap& Bitmap, bool Mirror)
{
    if (Frame.Width <= 0 || Frame.Height <= 0 || Frame.Data[0] == nullptr)
        return false;
    if (Frame.Format == TFrameFormat::Bgra || Frame.Format == TFrameFormat::Bgrx) {
        // The bitmap's own copy streams large frames past the cache.
        Bitmap.CopyFrom(Frame.Data[0], Frame.Width, Frame.Height, Frame.Stride[0], Mirror);
        if (Frame.Format == TFrameFormat::Bgrx)
            MakeOpaque(Bitmap);
        return true;
    }
    Bitmap.SetSizeForOverwrite(Frame.Width, Frame.Height);
    auto* const Target = reinterpret_cast<std::uint8_t*>(Bitmap.Bits());
    int const TargetStride = Frame.Width * 4;
    if (!Mirror)
        return ConvertRows(Frame, 0, Frame.Height, Target, TargetStride) == 0;

    // Two rows per step keep a 4:2:0 chroma row to one call.
    thread_local std::vector<std::uint8_t> Line;
    Line.resize(static_cast<std::size_t>(TargetStride) * 2);
    for (std::int32_t Y = 0; Y < Frame.Height; Y += 2) {
        std::int32_t const Count = Frame.Height - Y >= 2 ? 2 : 1;
        if (ConvertRows(Frame, Y, Count, Line.data(), TargetStride) != 0)
            return false;
        libyuv::ARGBMirror(
            Line.data(), TargetStride, Target + Y * TargetStride, TargetStride, Frame.Width, Count);
    }
    return true;
}

} // namespace Zelvane
