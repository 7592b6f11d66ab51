// Frame conversion with libyuv: one libyuv call per run of rows, or, mirrored, per row pair
// through a line buffer.

#include "graphics/FrameConvert.h"

#include <libyuv.h>

#include <climits>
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
    // 4:2:0 chroma rows serve two rows each, and libyuv takes a run's first row as the first of a
    // pair: a run that starts on an odd row converts that row alone first.
    bool const Chroma420 = Frame.Format == TFrameFormat::Nv12 || Frame.Format == TFrameFormat::I420;
    if (Chroma420 && First % 2 == 1 && Count > 1) {
        if (int const Result = ConvertRows(Frame, First, 1, Target, TargetStride); Result != 0)
            return Result;
        return ConvertRows(Frame, First + 1, Count - 1, Target + TargetStride, TargetStride);
    }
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
void MakeOpaque(std::uint32_t* Pixels, std::size_t Count)
{
    for (std::size_t Index = 0; Index < Count; ++Index)
        Pixels[Index] |= 0xFF000000u;
}

// One plane as libyuv reads it: the bytes of a row and the number of rows.
struct TPlaneLayout {
    std::uint64_t RowBytes = 0;
    std::uint64_t Rows = 0;
};

// The planes Frame's format has, in order; the count of them.
int PlaneLayouts(TFramePlanes const& Frame, TPlaneLayout (&Layouts)[3])
{
    auto const Width = static_cast<std::uint64_t>(Frame.Width);
    auto const Height = static_cast<std::uint64_t>(Frame.Height);
    // Chroma at half width or height keeps the odd last pixel or row: rounded up.
    std::uint64_t const HalfWidth = (Width + 1) / 2;
    std::uint64_t const HalfHeight = (Height + 1) / 2;
    switch (Frame.Format) {
    case TFrameFormat::Bgra:
    case TFrameFormat::Bgrx:
        Layouts[0] = { Width * 4, Height };
        return 1;
    case TFrameFormat::Yuy2:
    case TFrameFormat::Uyvy:
        Layouts[0] = { HalfWidth * 4, Height }; // an odd width's last pixel takes a whole Y U Y V
        return 1;
    case TFrameFormat::Nv12:
        Layouts[0] = { Width, Height };
        Layouts[1] = { HalfWidth * 2, HalfHeight };
        return 2;
    case TFrameFormat::I420:
        Layouts[0] = { Width, Height };
        Layouts[1] = Layouts[2] = { HalfWidth, HalfHeight };
        return 3;
    case TFrameFormat::I422:
        Layouts[0] = { Width, Height };
        Layouts[1] = Layouts[2] = { HalfWidth, Height };
        return 3;
    }
    return 0;
}

// True when Layout's rows, Stride apart from Data on, lie within Bytes.
bool PlaneFits(std::uint8_t const* Data, std::ptrdiff_t Stride, std::size_t Bytes, TPlaneLayout const& Layout)
{
    // libyuv takes strides as int.
    if (Data == nullptr || Stride < 0 || Stride > INT_MAX
        || static_cast<std::uint64_t>(Stride) < Layout.RowBytes)
        return false;
    if (Layout.RowBytes > Bytes)
        return false;
    // The last row starts Rows - 1 strides in and must end by Bytes; divided, so nothing overflows.
    std::uint64_t const Room = Bytes - Layout.RowBytes;
    return Layout.Rows <= 1 || static_cast<std::uint64_t>(Stride) <= Room / (Layout.Rows - 1);
}

} // namespace

bool FrameFits(TFramePlanes const& Frame)
{
    // The bitmap's rows are Width * 4 bytes, an int for libyuv too.
    if (Frame.Width <= 0 || Frame.Height <= 0 || Frame.Width > INT_MAX / 4)
        return false;
    TPlaneLayout Layouts[3];
    int const Planes = PlaneLayouts(Frame, Layouts);
    if (Planes == 0)
        return false;
    for (int Plane = 0; Plane < Planes; ++Plane)
        if (!PlaneFits(Frame.Data[Plane], Frame.Stride[Plane], Frame.Bytes[Plane], Layouts[Plane]))
            return false;
    return true;
}

bool ConvertFrame(TFramePlanes const& Frame, TBitmap& Bitmap, bool Mirror)
{
    if (!FrameFits(Frame))
        return false;
    if (Frame.Format == TFrameFormat::Bgra || Frame.Format == TFrameFormat::Bgrx) {
        // The bitmap's own copy streams large frames past the cache.
        Bitmap.CopyFrom(Frame.Data[0], Frame.Width, Frame.Height, Frame.Stride[0], Mirror);
        if (Frame.Format == TFrameFormat::Bgrx)
            MakeOpaque(Bitmap.Bits(),
                static_cast<std::size_t>(Frame.Width) * static_cast<std::size_t>(Frame.Height));
        return true;
    }
    Bitmap.SetSizeForOverwrite(Frame.Width, Frame.Height);
    return ConvertFrameRows(Frame, 0, Frame.Height, Bitmap.Bits(), Mirror);
}

bool ConvertFrameRows(
    TFramePlanes const& Frame, std::int32_t First, std::int32_t Count, std::uint32_t* Target, bool Mirror)
{
    if (!FrameFits(Frame) || First < 0 || Count <= 0 || Count > Frame.Height - First)
        return false;
    auto* const Bytes = reinterpret_cast<std::uint8_t*>(Target);
    int const TargetStride = Frame.Width * 4;
    std::size_t const Pixels = static_cast<std::size_t>(Frame.Width) * static_cast<std::size_t>(Count);
    if (Frame.Format == TFrameFormat::Bgra || Frame.Format == TFrameFormat::Bgrx) {
        std::uint8_t const* const Source = Frame.Data[0] + First * Frame.Stride[0];
        int const SourceStride = static_cast<int>(Frame.Stride[0]);
        if (Mirror)
            libyuv::ARGBMirror(Source, SourceStride, Bytes, TargetStride, Frame.Width, Count);
        else
            libyuv::ARGBCopy(Source, SourceStride, Bytes, TargetStride, Frame.Width, Count);
        if (Frame.Format == TFrameFormat::Bgrx)
            MakeOpaque(Target, Pixels);
        return true;
    }
    if (!Mirror)
        return ConvertRows(Frame, First, Count, Bytes, TargetStride) == 0;

    // Mirrored: each row pair is converted into a line buffer that stays in the processor's cache
    // and mirrored from there, so memory still sees one read of the frame and one write of the
    // target. Two rows per step keep a 4:2:0 chroma row to one call.
    thread_local std::vector<std::uint8_t> Line;
    Line.resize(static_cast<std::size_t>(TargetStride) * 2);
    for (std::int32_t Y = 0; Y < Count; Y += 2) {
        std::int32_t const Rows = Count - Y >= 2 ? 2 : 1;
        if (ConvertRows(Frame, First + Y, Rows, Line.data(), TargetStride) != 0)
            return false;
        libyuv::ARGBMirror(
            Line.data(), TargetStride, Bytes + Y * TargetStride, TargetStride, Frame.Width, Rows);
    }
    return true;
}

} // namespace Zelvane
