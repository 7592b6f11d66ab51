// Fuzz target: frames of any size and row stride, mirrored or not, through the frame copy that
// takes every camera frame, whole and band by band. The source buffer ends right after the last
// pixel, so a read past it is caught; the copy must equal the source pixel for pixel (mirrored
// when asked), and the bands must give the same bitmap.

#include "graphics/Bitmap.h"
#include "graphics/FrameBands.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* Data, std::size_t Size)
{
    using namespace Zelvane;
    // Up to 4096 x 4096 but at most 5 million pixels: past the 16 MiB at which the copy streams.
    // Most runs stay below 257 x 257, so that many runs fit in a short fuzzing time.
    constexpr std::int64_t MaxPixels = 5'000'000;
    TReader Input(Data, Size);
    std::uint32_t const Flags = Input.Next(1);
    std::uint32_t const SideLimit = (Flags & 0x80) != 0 ? 4097 : 257;
    auto const Width = static_cast<std::int32_t>(Input.Next(2) % SideLimit);
    auto const Height = static_cast<std::int32_t>(Input.Next(2) % SideLimit);
    bool const Mirror = (Flags & 1) != 0;
    // Row padding as GStreamer gives it: whole pixels, up to 64 bytes.
    std::ptrdiff_t const Stride = std::ptrdiff_t { Width } * 4 + 4 * ((Flags >> 1) % 17);
    std::uint32_t const Seed = Input.Next(4);
    if (std::int64_t { Width } * Height > MaxPixels) {
        return 0;
    }

    std::size_t const Bytes
        = Height == 0 || Width == 0 ? 0 : static_cast<std::size_t>(Stride) * (Height - 1) + Width * 4u;
    std::vector<std::uint8_t> Source(Bytes);
    std::uint32_t State = Seed | 1;
    for (std::uint8_t& Byte : Source) {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        Byte = static_cast<std::uint8_t>(State);
    }

    auto const FormerWidth = static_cast<std::int32_t>(Input.Next(1) % 8);
    auto const FormerHeight = static_cast<std::int32_t>(Input.Next(1) % 8);
    TBitmap Bitmap(FormerWidth, FormerHeight); // a bitmap that had another size before
    Bitmap.CopyFrom(Source.data(), Width, Height, Stride, Mirror);
    bool const Empty = Width == 0 || Height == 0;
    if (Bitmap.IsEmpty() != Empty || (!Empty && (Bitmap.Width() != Width || Bitmap.Height() != Height))) {
        std::fprintf(
            stderr, "frame fuzz: %d x %d became %d x %d\n", Width, Height, Bitmap.Width(), Bitmap.Height());
        std::abort();
    }
    for (std::int32_t Y = 0; Y < Height; ++Y) {
        for (std::int32_t X = 0; X < Width; ++X) {
            std::int32_t const From = Mirror ? Width - 1 - X : X;
            std::uint32_t Expected = 0;
            std::memcpy(&Expected, Source.data() + Y * Stride + From * 4, 4);
            if (Bitmap.Pixel(X, Y) != Expected) {
                std::fprintf(stderr, "frame fuzz: %d x %d stride %td mirror %d: pixel (%d, %d) differs\n",
                    Width, Height, Stride, Mirror, X, Y);
                std::abort();
            }
        }
    }

    // The same frame taken band by band, as the snake view takes it: some bands stored one by one,
    // the rest converted at once; the bitmap must come out the same.
    if (!Empty) {
        TFramePlanes Planes;
        Planes.Format = TFrameFormat::Bgra;
        Planes.Width = Width;
        Planes.Height = Height;
        Planes.Data[0] = Source.data();
        Planes.Stride[0] = Stride;
        TBitmap Banded(FormerHeight, FormerWidth);
        TFrameBands Bands(Planes, Banded, Mirror, static_cast<std::int32_t>(Input.Next(1) % 9));
        std::uint32_t const Stored = Input.Next(1);
        for (std::uint32_t Count = 0; Count < Stored; ++Count) {
            TFrameBand const Band = Bands.Next();
            if (Band.Count == 0)
                break;
            Bands.Store(Band);
        }
        Bands.Finish();
        if (Banded.Width() != Width || Banded.Height() != Height
            || std::memcmp(Banded.Bits(), Bitmap.Bits(), static_cast<std::size_t>(Width) * Height * 4) != 0) {
            std::fprintf(stderr, "frame fuzz: %d x %d stride %td mirror %d: band by band differs\n", Width,
                Height, Stride, Mirror);
            std::abort();
        }
    }
    return 0;
}
