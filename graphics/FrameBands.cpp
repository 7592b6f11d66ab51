#include "graphics/FrameBands.h"

#include <algorithm>

namespace Zelvane {

namespace {

constexpr std::size_t BandBytes = 64 * 1024;
constexpr std::uint32_t OpaqueBlack = 0xFF000000u;

std::size_t PixelCount(std::int32_t Width, std::int32_t Height)
{
    return static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
}

} // namespace

TFrameBands::TFrameBands(TFramePlanes const& Frame, TBitmap& Bitmap, bool Mirror, std::int32_t BandRows)
    : FFrame(Frame)
    , FBitmap(Bitmap)
    , FMirror(Mirror)
    , FValid(FrameFits(Frame))
{
    if (BandRows <= 0)
        BandRows = static_cast<std::int32_t>(
            std::max<std::size_t>(1, BandBytes / (PixelCount(std::max(Frame.Width, 1), 1) * 4)));
    FBandRows = (BandRows + 1) / 2 * 2;
    if (FValid)
        FBitmap.SetSizeForOverwrite(Frame.Width, Frame.Height);
}

TFrameBand TFrameBands::Next()
{
    if (!FValid || FConverted >= FFrame.Height)
        return {};
    TFrameBand Band;
    Band.First = FConverted;
    Band.Count = std::min(FBandRows, FFrame.Height - FConverted);
    FConverted += Band.Count;
    if (FFrame.Format == TFrameFormat::Bgra && FFrame.Stride[0] % 4 == 0
        && reinterpret_cast<std::uintptr_t>(FFrame.Data[0]) % alignof(std::uint32_t) == 0) {
        // Already the bitmap's format, in whole pixels: the band is the camera's own rows.
        Band.Pixels = reinterpret_cast<std::uint32_t const*>(FFrame.Data[0] + Band.First * FFrame.Stride[0]);
        Band.StrideInPixels = FFrame.Stride[0] / 4;
        Band.Mirror = FMirror;
        if (FConverted < FFrame.Height)
            Band.Following = Band.Pixels + Band.Count * Band.StrideInPixels;
        return Band;
    }
    // Converted as delivered and left to the reader to reverse, as the camera's own rows are: the
    // reader reverses a row for the price of reading it, where mirroring here would be a pass of
    // its own over the band.
    FBand.resize(PixelCount(FFrame.Width, FBandRows));
    if (!ConvertFrameRows(FFrame, Band.First, Band.Count, FBand.data(), false))
        std::fill_n(FBand.data(), PixelCount(FFrame.Width, Band.Count), OpaqueBlack);
    Band.Pixels = FBand.data();
    Band.StrideInPixels = FFrame.Width;
    Band.Mirror = FMirror;
    return Band;
}

void TFrameBands::Store(TFrameBand const& Band)
{
    for (std::int32_t Row = 0; Row < Band.Count; ++Row) {
        std::uint32_t const* const From = Band.Pixels + Row * Band.StrideInPixels;
        std::uint32_t* const To = FBitmap.Bits() + PixelCount(FFrame.Width, Band.First + Row);
        if (Band.Mirror)
            std::reverse_copy(From, From + FFrame.Width, To);
        else
            std::copy(From, From + FFrame.Width, To);
    }
}

void TFrameBands::Finish()
{
    if (!FValid || FConverted >= FFrame.Height)
        return;
    if (FConverted == 0) {
        // The whole frame in one go: the bitmap's own copies stream large frames.
        if (!ConvertFrame(FFrame, FBitmap, FMirror))
            FBitmap.Clear(OpaqueBlack);
    } else {
        std::uint32_t* const Rest = FBitmap.Bits() + PixelCount(FFrame.Width, FConverted);
        std::int32_t const Count = FFrame.Height - FConverted;
        if (!ConvertFrameRows(FFrame, FConverted, Count, Rest, FMirror))
            std::fill_n(Rest, PixelCount(FFrame.Width, Count), OpaqueBlack);
    }
    FConverted = FFrame.Height;
}

} // namespace Zelvane
