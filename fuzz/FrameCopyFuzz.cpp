// Fuzz target: frames of any format, size and row stride, mirrored or not, through the frame copy
// that takes every camera frame, whole and band by band, in buffers that hold exactly what the
// frame needs or less than its size and stride say, or with a stride that does not fit (below a
// row, negative, zero). Every plane ends right at an inaccessible page (TGuardedBytes), so a read
// past it stops the run, also inside libyuv. A frame that does not fit must be refused by every
// conversion and leave the bitmap as it was; one that fits must be converted: a BGRA frame equal
// to the source pixel for pixel (mirrored when asked), and band by band equal to the whole.

#include "graphics/Bitmap.h"
#include "graphics/FrameBands.h"
#include "tests/camera/GuardedBytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using namespace Zelvane;

// The input, read front to back; missing bytes read as 0.
class TReader {
public:
    TReader(std::uint8_t const* Data, std::size_t Size)
        : FData(Data)
        , FSize(Size)
    {
    }
    std::uint32_t Next(int Bytes)
    {
        std::uint32_t Value = 0;
        for (int I = 0; I < Bytes; ++I) {
            Value = Value << 8 | (FOffset < FSize ? FData[FOffset++] : 0u);
        }
        return Value;
    }

private:
    std::uint8_t const* FData;
    std::size_t FSize;
    std::size_t FOffset = 0;
};

// The formats in the order the input picks them.
constexpr TFrameFormat Formats[] = { TFrameFormat::Bgra, TFrameFormat::Bgrx, TFrameFormat::Yuy2,
    TFrameFormat::Uyvy, TFrameFormat::Nv12, TFrameFormat::I420, TFrameFormat::I422 };

struct TPlane {
    std::size_t RowBytes = 0;
    std::size_t Rows = 0;
};

// The planes of a Width x Height frame in Format as a camera lays them out, written out here on
// their own rather than taken from the rule under test.
int Layout(TFrameFormat Format, std::size_t Width, std::size_t Height, TPlane (&Planes)[3])
{
    std::size_t const HalfWidth = (Width + 1) / 2, HalfHeight = (Height + 1) / 2;
    switch (Format) {
    case TFrameFormat::Bgra:
    case TFrameFormat::Bgrx:
        Planes[0] = { Width * 4, Height };
        return 1;
    case TFrameFormat::Yuy2:
    case TFrameFormat::Uyvy:
        Planes[0] = { HalfWidth * 4, Height };
        return 1;
    case TFrameFormat::Nv12:
        Planes[0] = { Width, Height };
        Planes[1] = { HalfWidth * 2, HalfHeight };
        return 2;
    case TFrameFormat::I420:
        Planes[0] = { Width, Height };
        Planes[1] = Planes[2] = { HalfWidth, HalfHeight };
        return 3;
    case TFrameFormat::I422:
        Planes[0] = { Width, Height };
        Planes[1] = Planes[2] = { HalfWidth, Height };
        return 3;
    }
    return 0;
}

// How the input spoils the stride of one plane (its buffer keeps the bytes of the good stride).
enum class TStrideFault { None, BelowARow, Negative, Zero };

[[noreturn]] void Fail(char const* What, TFramePlanes const& Frame, bool Mirror)
{
    std::fprintf(stderr,
        "frame fuzz: format %d, %d x %d, strides %td %td %td, bytes %zu %zu %zu, mirror %d: %s\n",
        static_cast<int>(Frame.Format), Frame.Width, Frame.Height, Frame.Stride[0], Frame.Stride[1],
        Frame.Stride[2], Frame.Bytes[0], Frame.Bytes[1], Frame.Bytes[2], Mirror, What);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* Data, std::size_t Size)
{
    // Up to 4096 x 4096 but at most 5 million pixels: past the 16 MiB at which the copy streams.
    // Most runs stay below 257 x 257, so that many runs fit in a short fuzzing time.
    constexpr std::int64_t MaxPixels = 5'000'000;
    TReader Input(Data, Size);
    std::uint32_t const Flags = Input.Next(1);
    TFrameFormat const Format = Formats[Input.Next(1) % std::size(Formats)];
    // Half the inputs spoil one plane: its buffer short by Cut bytes, its stride spoilt, or both.
    std::uint32_t const Spoil = Input.Next(1);
    std::uint32_t const SideLimit = (Flags & 0x80) != 0 ? 4097 : 257;
    auto const Width = static_cast<std::int32_t>(Input.Next(2) % SideLimit);
    auto const Height = static_cast<std::int32_t>(Input.Next(2) % SideLimit);
    bool const Mirror = (Flags & 1) != 0;
    // Row padding as GStreamer gives it: whole pixels, up to 64 bytes.
    std::size_t const Padding = 4 * ((Flags >> 1) % 17);
    std::uint32_t const Seed = Input.Next(4);
    auto const FormerWidth = static_cast<std::int32_t>(Input.Next(1) % 8);
    auto const FormerHeight = static_cast<std::int32_t>(Input.Next(1) % 8);
    auto const BandRows = static_cast<std::int32_t>(Input.Next(1) % 9);
    std::uint32_t const Stored = Input.Next(1);
    bool const Spoilt = (Spoil & 0x80) != 0;
    std::size_t const Cut = Spoilt ? Input.Next(3) : 0;
    if (std::int64_t { Width } * Height > MaxPixels) {
        return 0;
    }

    TPlane Layouts[3];
    int const PlaneCount
        = Layout(Format, static_cast<std::size_t>(Width), static_cast<std::size_t>(Height), Layouts);
    int const SpoiltPlane = static_cast<int>(Spoil % 3) % PlaneCount;
    auto const StrideFault = Spoilt ? static_cast<TStrideFault>((Spoil >> 2) % 4) : TStrideFault::None;
    bool const Empty = Width == 0 || Height == 0;
    bool const Fits = !Empty && Cut == 0 && StrideFault == TStrideFault::None;

    TFramePlanes Planes;
    Planes.Format = Format;
    Planes.Width = Width;
    Planes.Height = Height;
    Planes.Matrix = static_cast<TYuvMatrix>((Seed >> 8) % 3);
    Planes.FullRange = (Seed & 0x1000) != 0;
    std::unique_ptr<TGuardedBytes> Buffers[3];
    std::uint32_t State = Seed | 1;
    for (int Plane = 0; Plane < PlaneCount; ++Plane) {
        TPlane const& Layout = Layouts[Plane];
        std::size_t const Stride = Layout.RowBytes + Padding;
        // Exactly what the rows need: the last row ends the buffer.
        std::size_t Bytes = Layout.Rows == 0 ? 0 : Stride * (Layout.Rows - 1) + Layout.RowBytes;
        std::ptrdiff_t PlaneStride = static_cast<std::ptrdiff_t>(Stride);
        if (Plane == SpoiltPlane) {
            Bytes -= Cut < Bytes ? Cut : Bytes;
            switch (StrideFault) {
            case TStrideFault::None:
                break;
            case TStrideFault::BelowARow:
                PlaneStride = static_cast<std::ptrdiff_t>(Layout.RowBytes) - 1;
                break;
            case TStrideFault::Negative:
                PlaneStride = -PlaneStride;
                break;
            case TStrideFault::Zero:
                PlaneStride = 0;
                break;
            }
        }
        Buffers[Plane] = std::make_unique<TGuardedBytes>(Bytes);
        for (std::size_t Index = 0; Index < Bytes; Index += 4) {
            State ^= State << 13;
            State ^= State >> 17;
            State ^= State << 5;
            std::memcpy(Buffers[Plane]->Data() + Index, &State, Bytes - Index < 4 ? Bytes - Index : 4);
        }
        Planes.Data[Plane] = Buffers[Plane]->Data();
        Planes.Stride[Plane] = PlaneStride;
        Planes.Bytes[Plane] = Bytes;
    }

    if (FrameFits(Planes) != Fits)
        Fail(Fits ? "a frame that fits was refused" : "a frame that does not fit was taken", Planes, Mirror);

    // The whole frame at once, into a bitmap that had another size before.
    TBitmap Bitmap(FormerWidth, FormerHeight);
    if (ConvertFrame(Planes, Bitmap, Mirror) != Fits)
        Fail("the whole frame's conversion disagrees with the fit", Planes, Mirror);
    if (!Fits) {
        if (Bitmap.Width() != FormerWidth || Bitmap.Height() != FormerHeight)
            Fail("a refused frame changed the bitmap", Planes, Mirror);
    } else if (Bitmap.Width() != Width || Bitmap.Height() != Height) {
        Fail("the bitmap did not take the frame's size", Planes, Mirror);
    } else if (Format == TFrameFormat::Bgra || Format == TFrameFormat::Bgrx) {
        std::uint32_t const Opaque = Format == TFrameFormat::Bgrx ? 0xFF000000u : 0u;
        for (std::int32_t Y = 0; Y < Height; ++Y) {
            for (std::int32_t X = 0; X < Width; ++X) {
                std::int32_t const From = Mirror ? Width - 1 - X : X;
                std::uint32_t Expected = 0;
                std::memcpy(&Expected, Planes.Data[0] + Y * Planes.Stride[0] + From * 4, 4);
                if (Bitmap.Pixel(X, Y) != (Expected | Opaque))
                    Fail("a pixel differs from the source", Planes, Mirror);
            }
        }
    }

    // The same frame taken band by band, as the snake view takes it: some bands stored one by one,
    // the rest converted at once; the bitmap must come out the same, and a refused frame gives no
    // band and leaves the bitmap as it was.
    TBitmap Banded(FormerHeight, FormerWidth);
    TFrameBands Bands(Planes, Banded, Mirror, BandRows);
    if (Bands.Valid() != Fits)
        Fail("the bands disagree with the fit", Planes, Mirror);
    for (std::uint32_t Count = 0; Count < Stored; ++Count) {
        TFrameBand const Band = Bands.Next();
        if (Band.Count == 0)
            break;
        if (!Fits)
            Fail("a refused frame gave a band", Planes, Mirror);
        Bands.Store(Band);
    }
    Bands.Finish();
    if (!Fits) {
        if (Banded.Width() != FormerHeight || Banded.Height() != FormerWidth)
            Fail("a refused frame changed the banded bitmap", Planes, Mirror);
    } else if (Banded.Width() != Width || Banded.Height() != Height
        || std::memcmp(Banded.Bits(), Bitmap.Bits(), static_cast<std::size_t>(Width) * Height * 4) != 0) {
        Fail("band by band differs from the whole frame", Planes, Mirror);
    }
    return 0;
}
