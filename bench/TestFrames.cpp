/*
 * Computes two noisy frames per size from fixed arithmetic, so the same size gives the same pixels
 * on every run. Frame lends a view into a bitmap the TTestFrames owns, and TestFramesOf keeps each
 * pair in a static map, so its views stay usable.
 */
#include "bench/TestFrames.h"

#include <map>
#include <memory>
#include <random>
#include <utility>

namespace Zelvane {

TTestFrames::TTestFrames(std::int32_t Width, std::int32_t Height)
{
    // One generator serves both frames, so the second continues the sequence and its noise
    // differs.
    std::minstd_rand Noise(Width * 7919u + Height);
    std::int32_t const Side = Height / 4;
    for (int Index = 0; Index < 2; ++Index) {
        TBitmap& Frame = FFrames[Index];
        Frame.SetSize(Width, Height);
        // At a width of 1920 the object starts at 480, then at 600.
        std::int32_t const ObjectLeft = Width / 4 + Index * Width / 16;
        std::int32_t const ObjectTop = Height / 3;
        for (std::int32_t Y = 0; Y < Height; ++Y) {
            for (std::int32_t X = 0; X < Width; ++X) {
                bool const Object
                    = X >= ObjectLeft && X < ObjectLeft + Side && Y >= ObjectTop && Y < ObjectTop + Side;
                std::uint32_t Blue = Object ? 40u + (X - ObjectLeft) % 32u : (X * 7u + Y * 3u) % 200u;
                std::uint32_t Green = Object ? 220u : (X + 2u * Y) % 180u;
                std::uint32_t Red = Object ? 230u : (X / 8u * (Y / 8u)) % 160u;
                std::uint32_t const Jitter = static_cast<std::uint32_t>(Noise());
                Blue += Jitter % 4u;
                Green += (Jitter >> 8) % 4u;
                Red += (Jitter >> 16) % 4u;
                // The largest channel value is 230 + 3 = 233, so no channel spills into its
                // neighbour.
                Frame.SetPixel(X, Y, 0xFF000000u | Red << 16 | Green << 8 | Blue);
            }
        }
    }
}

TBenchFrame TTestFrames::Frame(int Index) const
{
    TBitmap const& Frame = Bitmap(Index);
    return { reinterpret_cast<std::uint8_t const*>(Frame.Bits()), Frame.Width(), Frame.Height(),
        static_cast<std::ptrdiff_t>(Frame.Width()) * 4 };
}

TTestFrames const& TestFramesOf(std::int32_t Width, std::int32_t Height)
{
    static std::map<std::pair<std::int32_t, std::int32_t>, std::unique_ptr<TTestFrames>> Frames;
    // A new size inserts a null pointer, filled in place below.
    std::unique_ptr<TTestFrames>& Entry = Frames[{ Width, Height }];
    if (!Entry)
        Entry = std::make_unique<TTestFrames>(Width, Height);
    return *Entry;
}

} // namespace Zelvane
