// The shared camera's format offer, read the way the WebRTC camera capturer of Chromium and Firefox
// reads it, and its frame writer, fed pictures of every shape into a buffer that ends at an
// inaccessible page.

#include "backends/pipewire/PwSharedFrame.h"

#include "graphics/Bitmap.h"
#include "tests/camera/GuardedBytes.h"

#include <spa/param/format-utils.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/filter.h>
#include <spa/pod/iter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Zelvane {
namespace {

// One property of a format as a consumer without a format negotiator of its own reads it: the
// value, and whether it is one fixed value (no choice).
struct TFixedValue {
    bool Found = false;
    bool Fixed = false;
    std::uint32_t Type = 0;
    void const* Body = nullptr;
};

TFixedValue ReadProperty(spa_pod const* Param, std::uint32_t Key)
{
    TFixedValue Value;
    auto const* Object = reinterpret_cast<spa_pod_object const*>(Param);
    spa_pod_prop const* Property = spa_pod_object_find_prop(Object, nullptr, Key);
    if (!Property)
        return Value;
    std::uint32_t Items = 0;
    std::uint32_t Choice = 0;
    spa_pod* Values = spa_pod_get_values(&Property->value, &Items, &Choice);
    Value.Found = true;
    Value.Fixed = Choice == SPA_CHOICE_None && Items >= 1;
    Value.Type = Values->type;
    Value.Body = SPA_POD_BODY_CONST(Values);
    return Value;
}

struct TOfferCase {
    char const* Name;
    std::int32_t Width, Height;
    double Rate;
    spa_fraction Fraction;
};

constexpr TOfferCase OfferCases[] = {
    { "Vga30", 640, 480, 30, { 30, 1 } },
    { "FullHd60", 1920, 1080, 60, { 60, 1 } },
    { "Odd", 641, 479, 29.97, { 29970, 1000 } },
    { "NoRate", 320, 240, 0, { 30, 1 } },
};

class FormatOfferTest : public testing::TestWithParam<TOfferCase> { };

// Each description has one fixed pixel format, size and rate, and they come in preference order:
// WebRTC's capturer drops a description whose pixel format or size is a choice, and a camera with
// no description it takes is not listed at all.
TEST_P(FormatOfferTest, OneFixedDescriptionPerPixelFormatInPreferenceOrder)
{
    TOfferCase const& Case = GetParam();
    std::uint8_t Memory[2048];
    spa_pod_builder Builder = SPA_POD_BUILDER_INIT(Memory, sizeof(Memory));
    spa_pod const* Params[OfferedFormatCount];
    ASSERT_EQ(BuildFormatOffer(Builder, Case.Width, Case.Height, RateFraction(Case.Rate), Params),
        OfferedFormatCount);
    spa_video_format const Expected[]
        = { SPA_VIDEO_FORMAT_I420, SPA_VIDEO_FORMAT_NV12, SPA_VIDEO_FORMAT_YUY2, SPA_VIDEO_FORMAT_BGRx };
    for (std::size_t Index = 0; Index < OfferedFormatCount; ++Index) {
        SCOPED_TRACE("description " + std::to_string(Index));
        spa_pod const* Param = Params[Index];
        ASSERT_TRUE(spa_pod_is_object_type(Param, SPA_TYPE_OBJECT_Format));
        EXPECT_EQ(reinterpret_cast<spa_pod_object const*>(Param)->body.id, SPA_PARAM_EnumFormat);
        std::uint32_t MediaType = 0;
        std::uint32_t MediaSubtype = 0;
        ASSERT_GE(spa_format_parse(Param, &MediaType, &MediaSubtype), 0);
        EXPECT_EQ(MediaType, SPA_MEDIA_TYPE_video);
        EXPECT_EQ(MediaSubtype, SPA_MEDIA_SUBTYPE_raw);

        TFixedValue const Format = ReadProperty(Param, SPA_FORMAT_VIDEO_format);
        ASSERT_TRUE(Format.Found && Format.Fixed) << "the pixel format is a choice";
        ASSERT_EQ(Format.Type, SPA_TYPE_Id);
        EXPECT_EQ(
            *static_cast<std::uint32_t const*>(Format.Body), static_cast<std::uint32_t>(Expected[Index]));

        TFixedValue const Size = ReadProperty(Param, SPA_FORMAT_VIDEO_size);
        ASSERT_TRUE(Size.Found && Size.Fixed) << "the size is a choice";
        ASSERT_EQ(Size.Type, SPA_TYPE_Rectangle);
        auto const* Rectangle = static_cast<spa_rectangle const*>(Size.Body);
        EXPECT_EQ(Rectangle->width, static_cast<std::uint32_t>(Case.Width));
        EXPECT_EQ(Rectangle->height, static_cast<std::uint32_t>(Case.Height));

        TFixedValue const Rate = ReadProperty(Param, SPA_FORMAT_VIDEO_framerate);
        ASSERT_TRUE(Rate.Found && Rate.Fixed) << "the rate is a choice";
        ASSERT_EQ(Rate.Type, SPA_TYPE_Fraction);
        auto const* Fraction = static_cast<spa_fraction const*>(Rate.Body);
        EXPECT_EQ(Fraction->num, Case.Fraction.num);
        EXPECT_EQ(Fraction->denom, Case.Fraction.denom);
    }
}

// PipeWire links the first of the node's descriptions that the consumer's request admits. The
// request is the WebRTC capturer's: its five pixel formats as a choice, any size and rate around
// the ones it wants. It gets I420 at the node's size and rate.
TEST_P(FormatOfferTest, TheWebRtcRequestLinksI420)
{
    TOfferCase const& Case = GetParam();
    std::uint8_t Memory[4096];
    spa_pod_builder Builder = SPA_POD_BUILDER_INIT(Memory, sizeof(Memory));
    spa_pod const* Params[OfferedFormatCount];
    ASSERT_EQ(BuildFormatOffer(Builder, Case.Width, Case.Height, RateFraction(Case.Rate), Params),
        OfferedFormatCount);

    spa_pod_frame Frames[2];
    spa_pod_builder_push_object(&Builder, &Frames[0], SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_add(&Builder, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), 0);
    spa_pod_builder_prop(&Builder, SPA_FORMAT_VIDEO_format, 0);
    spa_pod_builder_push_choice(&Builder, &Frames[1], SPA_CHOICE_Enum, 0);
    for (std::uint32_t Id : { SPA_VIDEO_FORMAT_I420, SPA_VIDEO_FORMAT_I420, SPA_VIDEO_FORMAT_NV12,
             SPA_VIDEO_FORMAT_YUY2, SPA_VIDEO_FORMAT_UYVY, SPA_VIDEO_FORMAT_RGB })
        spa_pod_builder_id(&Builder, Id);
    spa_pod_builder_pop(&Builder, &Frames[1]);
    spa_rectangle Wanted = SPA_RECTANGLE(640, 480), Least = SPA_RECTANGLE(1, 1),
                  Most = SPA_RECTANGLE(4096, 4096);
    spa_fraction WantedRate = SPA_FRACTION(30, 1), LeastRate = SPA_FRACTION(0, 1),
                 MostRate = SPA_FRACTION(INT32_MAX, 1);
    spa_pod_builder_add(&Builder, SPA_FORMAT_VIDEO_size,
        SPA_POD_CHOICE_RANGE_Rectangle(&Wanted, &Least, &Most), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&WantedRate, &LeastRate, &MostRate), 0);
    auto const* Request = static_cast<spa_pod const*>(spa_pod_builder_pop(&Builder, &Frames[0]));

    spa_pod* Linked = nullptr;
    for (spa_pod const* Param : Params) {
        if (spa_pod_filter(&Builder, &Linked, Param, Request) >= 0)
            break;
        Linked = nullptr;
    }
    ASSERT_NE(Linked, nullptr) << "no description the request admits";
    ASSERT_GE(spa_pod_fixate(Linked), 0);
    spa_video_info_raw Info {};
    ASSERT_GE(spa_format_video_raw_parse(Linked, &Info), 0);
    EXPECT_EQ(Info.format, SPA_VIDEO_FORMAT_I420);
    EXPECT_EQ(Info.size.width, static_cast<std::uint32_t>(Case.Width));
    EXPECT_EQ(Info.size.height, static_cast<std::uint32_t>(Case.Height));
    EXPECT_EQ(Info.framerate.num, Case.Fraction.num);
    EXPECT_EQ(Info.framerate.denom, Case.Fraction.denom);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FormatOfferTest, testing::ValuesIn(OfferCases),
    [](testing::TestParamInfo<TOfferCase> const& Info) { return std::string(Info.param.Name); });

struct TShapeCase {
    char const* Name;
    std::int32_t Width, Height;
};

// Pictures sent while a consumer takes 640x480 (and the odd 321x241).
constexpr TShapeCase Shapes[] = {
    { "SameSize", 0, 0 },
    { "SameWidthShorter", 0, -120 },
    { "SameWidthTaller", 0, 240 },
    { "SameHeightNarrower", -320, 0 },
    { "SameHeightWider", 640, 0 },
    { "Larger", 1280, 600 },
    { "Smaller", -160, -120 },
    { "OddLarger", 1, 1 },
    { "OddSmaller", -317, -236 },
    { "MuchSmaller", -319, -239 },
};

struct TNegotiated {
    std::int32_t Width, Height;
};

constexpr TNegotiated NegotiatedSizes[] = { { 640, 480 }, { 321, 241 } };

constexpr TVideoFrameFormat FrameFormats[]
    = { TVideoFrameFormat::I420, TVideoFrameFormat::NV12, TVideoFrameFormat::YUY2, TVideoFrameFormat::BGRx };

// The frame a flat picture of Colour gives at the negotiated size: a flat picture scales to
// itself, so this is the frame for that colour whatever the size it was sent at. Row padding keeps
// the 0xAB the test buffers start with.
std::vector<std::uint8_t> FlatFrame(
    TVideoFrameFormat Format, std::int32_t Width, std::int32_t Height, std::uint32_t Colour)
{
    TBitmap Flat(Width, Height);
    Flat.Clear(Colour);
    std::vector<std::uint8_t> Frame(
        static_cast<std::size_t>(VideoFrameLayout(Format, Width, Height).Size), 0xAB);
    EXPECT_TRUE(BitmapToVideoFrame(Flat, Format, Frame.data()));
    return Frame;
}

// Every shape, in every format, as a BGRA and as a grey picture, into a buffer of exactly the
// negotiated frame's size that ends at an inaccessible page: a picture written with its own size
// where it is larger stops the test with SIGSEGV; one written with its own layout where it is
// smaller leaves the planes where the consumer does not read them.
TEST(SharedFrameWriterTest, EveryPictureShapeFillsExactlyTheNegotiatedFrame)
{
    for (TNegotiated const Negotiated : NegotiatedSizes)
        for (TVideoFrameFormat const Format : FrameFormats)
            for (TShapeCase const& Shape : Shapes)
                for (TPixelFormat const PixelFormat : { TPixelFormat::Bgra, TPixelFormat::Grey }) {
                    std::int32_t const Width = Negotiated.Width + Shape.Width;
                    std::int32_t const Height = Negotiated.Height + Shape.Height;
                    SCOPED_TRACE(std::string(Shape.Name) + " " + std::to_string(Width) + "x"
                        + std::to_string(Height) + " into " + std::to_string(Negotiated.Width) + "x"
                        + std::to_string(Negotiated.Height) + " format "
                        + std::to_string(static_cast<int>(Format))
                        + (PixelFormat == TPixelFormat::Grey ? " grey" : " BGRA"));
                    ASSERT_GT(Width, 0);
                    ASSERT_GT(Height, 0);
                    TBitmap Picture(Width, Height, PixelFormat);
                    // A grey level, so that the grey picture means the same colour.
                    std::uint32_t const Colour = 0xFF5A5A5Au;
                    Picture.Clear(Colour);
                    std::int32_t const Size
                        = VideoFrameLayout(Format, Negotiated.Width, Negotiated.Height).Size;
                    TGuardedBytes Buffer(static_cast<std::size_t>(Size));
                    std::memset(Buffer.Data(), 0xAB, Buffer.Size());
                    TBitmap Scaled;
                    ASSERT_EQ(WriteSharedFrame(Picture, Format, Negotiated.Width, Negotiated.Height, Scaled,
                                  Buffer.Data(), Buffer.Size()),
                        Size);
                    std::vector<std::uint8_t> const Written(Buffer.Data(), Buffer.Data() + Buffer.Size());
                    EXPECT_TRUE(Written == FlatFrame(Format, Negotiated.Width, Negotiated.Height, Colour))
                        << "the frame is not the picture at the negotiated size";
                }
}

// A picture of the negotiated size goes in unscaled: the same bytes as its own conversion.
TEST(SharedFrameWriterTest, APictureOfTheNegotiatedSizeIsConvertedAsItIs)
{
    TBitmap Picture(64, 48);
    for (std::int32_t Y = 0; Y < 48; ++Y)
        for (std::int32_t X = 0; X < 64; ++X)
            Picture.SetPixel(X, Y,
                0xFF000000u + static_cast<std::uint32_t>(X * 4) * 0x10000u
                    + static_cast<std::uint32_t>(Y * 5));
    for (TVideoFrameFormat const Format : FrameFormats) {
        std::int32_t const Size = VideoFrameLayout(Format, 64, 48).Size;
        std::vector<std::uint8_t> Expected(static_cast<std::size_t>(Size));
        ASSERT_TRUE(BitmapToVideoFrame(Picture, Format, Expected.data()));
        TGuardedBytes Buffer(static_cast<std::size_t>(Size));
        TBitmap Scaled;
        ASSERT_EQ(WriteSharedFrame(Picture, Format, 64, 48, Scaled, Buffer.Data(), Buffer.Size()), Size);
        EXPECT_TRUE(std::vector<std::uint8_t>(Buffer.Data(), Buffer.Data() + Buffer.Size()) == Expected);
    }
}

// A buffer smaller than the negotiated frame (PipeWire's buffers do not match the format), an
// empty picture or no memory: nothing is written and the frame is reported empty.
TEST(SharedFrameWriterTest, NothingIsWrittenWhereTheFrameDoesNotFit)
{
    for (TVideoFrameFormat const Format : FrameFormats) {
        std::int32_t const Size = VideoFrameLayout(Format, 640, 480).Size;
        TGuardedBytes Buffer(static_cast<std::size_t>(Size - 1));
        std::memset(Buffer.Data(), 0xAB, Buffer.Size());
        TBitmap Picture(640, 480);
        Picture.Clear(0xFFFFFFFFu);
        TBitmap Scaled;
        EXPECT_EQ(WriteSharedFrame(Picture, Format, 640, 480, Scaled, Buffer.Data(), Buffer.Size()), 0);
        TBitmap const Empty;
        EXPECT_EQ(WriteSharedFrame(Empty, Format, 640, 480, Scaled, Buffer.Data(), Buffer.Size()), 0);
        EXPECT_EQ(
            WriteSharedFrame(Picture, Format, 640, 480, Scaled, nullptr, static_cast<std::size_t>(Size)), 0);
        EXPECT_EQ(std::count(Buffer.Data(), Buffer.Data() + Buffer.Size(), 0xAB),
            static_cast<std::ptrdiff_t>(Buffer.Size()));
    }
}

} // namespace
} // namespace Zelvane
