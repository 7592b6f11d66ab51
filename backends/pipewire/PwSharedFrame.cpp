/*
 * Turns a picture's size and rate into PipeWire format descriptions, and later fills one stream
 * buffer with a picture in the format a consumer chose. The OfferedFormats table links both
 * halves: the offer is built by walking it, and the negotiated format is mapped back through it.
 * Nothing is kept between calls; the builder, the scaling bitmap and the frame memory all belong
 * to the caller.
 */
#include "backends/pipewire/PwSharedFrame.h"

#include "graphics/BilinearScale.h"
#include "graphics/Bitmap.h"

#include <spa/param/format.h>
#include <spa/param/video/format-utils.h>

#include <cmath>

namespace Zelvane {

std::optional<TVideoFrameFormat> OfferedFormatOf(spa_video_format Spa)
{
    for (auto const& Offered : OfferedFormats)
        if (Offered.Spa == Spa)
            return Offered.Format;
    return std::nullopt;
}

spa_fraction RateFraction(double Rate)
{
    // Written as a negation so that NaN, which fails every comparison, takes the default along
    // with zero and negative rates.
    if (!(Rate > 0))
        return SPA_FRACTION(30, 1);
    if (Rate == std::floor(Rate))
        return SPA_FRACTION(static_cast<std::uint32_t>(Rate), 1);
    // For example, 29.97 gives 29970/1000. The fraction is not reduced, and Send compares
    // numerator and denominator separately, so equal rates must keep producing identical pairs.
    return SPA_FRACTION(static_cast<std::uint32_t>(std::lround(Rate * 1000)), 1000);
}

std::size_t BuildFormatOffer(spa_pod_builder& Builder, std::int32_t Width, std::int32_t Height,
    spa_fraction Rate, spa_pod const* (&Params)[OfferedFormatCount])
{
    spa_rectangle const Size
        = SPA_RECTANGLE(static_cast<std::uint32_t>(Width), static_cast<std::uint32_t>(Height));
    std::size_t Count = 0;
    for (auto const& Offered : OfferedFormats) {
        auto const* Param = static_cast<spa_pod const*>(spa_pod_builder_add_object(&Builder,
            SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format, SPA_POD_Id(Offered.Spa), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&Size),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&Rate)));
        // Entries from Count onwards stay unset, so callers must pass on the returned count, not
        // the array's length.
        if (!Param)
            break;
        Params[Count++] = Param;
    }
    return Count;
}

std::int32_t WriteSharedFrame(TBitmap const& Picture, TVideoFrameFormat Format, std::int32_t Width,
    std::int32_t Height, TBitmap& Scaled, std::uint8_t* Frame, std::size_t Capacity)
{
    TVideoFrameLayout const Layout = VideoFrameLayout(Format, Width, Height);
    if (Picture.IsEmpty() || Frame == nullptr || Layout.Size <= 0
        || static_cast<std::size_t>(Layout.Size) > Capacity)
        return 0;
    // The frame's layout is the negotiated size's: a picture of any other width or height would
    // be written with its own rows and planes, past the buffer's end when it is larger.
    TBitmap const* Shown = &Picture;
    if (Picture.Width() != Width || Picture.Height() != Height) {
        if (Scaled.Format() != TPixelFormat::Bgra)
            Scaled.SetFormat(TPixelFormat::Bgra);
        Scaled.SetSizeForOverwrite(Width, Height);
        // The whole picture is stretched to the target without keeping its proportions: 640x480
        // sent as 1280x720 grows 2 times across and 1.5 times down.
        TScaleRegion const Whole { Width, Height, 0, 0, Width, Height };
        if (Picture.Format() == TPixelFormat::Grey)
            ScaleBilinearGrey(Picture.GreyBits(), Picture.Width(), Picture.Height(), Picture.Width(),
                Scaled.Bits(), Width, Whole);
        else
            ScaleBilinear(Picture.Bits(), Picture.Width(), Picture.Height(), Picture.Width(), Scaled.Bits(),
                Width, Whole);
        Shown = &Scaled;
    }
    return BitmapToVideoFrame(*Shown, Format, Frame) ? Layout.Size : 0;
}

} // namespace Zelvane
