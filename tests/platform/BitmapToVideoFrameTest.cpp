/*
 * Converts small bitmaps to the listed video frame formats and reads the bytes back at the offsets
 * and strides that VideoFrameLayout reports, so conversion and layout have to agree. A separate
 * table pins the layout to fixed numbers, which keeps the two from drifting together unnoticed. A
 * grey bitmap has to give the same frame as its BGRA copy, and an empty bitmap has to be refused.
 */
#include "graphics/BitmapToVideoFrame.h"

#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace Zelvane {
namespace {

struct TColourCase {
    char const* Name;
    std::uint32_t Colour;
    // BT.601 limited range.
    int Y, U, V;
};

constexpr TColourCase Colours[] = {
    { "Black", 0xFF000000, 16, 128, 128 },
    { "White", 0xFFFFFFFF, 235, 128, 128 },
    { "Red", 0xFFFF0000, 82, 90, 240 },
    { "Blue", 0xFF0000FF, 41, 240, 110 },
};

struct TFormatCase {
    char const* Name;
    TVideoFrameFormat Format;
};

constexpr TFormatCase Formats[] = {
    { "I420", TVideoFrameFormat::I420 },
    { "NV12", TVideoFrameFormat::NV12 },
    { "YUY2", TVideoFrameFormat::YUY2 },
    { "BGRx", TVideoFrameFormat::BGRx },
};

// The Y, U and V a consumer reads at pixel (Column, Row), following the layout.
struct TSample {
    int Y, U, V;
};
TSample ReadPixel(std::vector<std::uint8_t> const& Frame, TVideoFrameLayout const& Layout,
    TVideoFrameFormat Format, std::int32_t Column, std::int32_t Row)
{
    // Frame.at throws when an offset or stride leads outside the frame, so such a layout fails the
    // test instead of reading stray memory.
    auto At = [&](int Plane, std::int32_t X, std::int32_t Y) {
        return Frame.at(static_cast<std::size_t>(Layout.Offset[Plane] + Y * Layout.Stride[Plane] + X));
    };
    switch (Format) {
    case TVideoFrameFormat::I420:
        return { At(0, Column, Row), At(1, Column / 2, Row / 2), At(2, Column / 2, Row / 2) };
    case TVideoFrameFormat::NV12:
        // U and V alternate in plane 1, one pair for two columns: columns 2 and 3 both read U at
        // byte 2 and V at byte 3. In the 5x3 frame, pixel (4, 2) finds its U at 32 + 1 * 8 + 4 =
        // 44.
        return { At(0, Column, Row), At(1, Column / 2 * 2, Row / 2), At(1, Column / 2 * 2 + 1, Row / 2) };
    case TVideoFrameFormat::YUY2: {
        // Two pixels share four bytes in the order Y, U, Y, V. Column 3 gives Pair = 4, so its Y
        // is byte 6, its U byte 5 and its V byte 7.
        std::int32_t const Pair = Column / 2 * 4;
        return { At(0, Pair + (Column % 2) * 2, Row), At(0, Pair + 1, Row), At(0, Pair + 3, Row) };
    }
    case TVideoFrameFormat::BGRx:
        break;
    }
    // No listed colour comes within the tolerance of -1, so a format without a branch above fails
    // its checks. BGRx pixels are compared before ReadPixel is reached.
    return { -1, -1, -1 };
}

class BitmapToVideoFrameColours : public ::testing::TestWithParam<std::tuple<TFormatCase, TColourCase>> { };

// Every pixel of an odd-sized picture, the last half-covered chroma column and row included, read
// back the way a consumer reads the layout.
TEST_P(BitmapToVideoFrameColours, GivesTheBt601LimitedRangeValuesWhereTheLayoutSays)
{
    auto const& [FormatCase, Colour] = GetParam();
    constexpr std::int32_t Width = 5, Height = 3;
    TBitmap Picture(Width, Height);
    Picture.Clear(Colour.Colour);
    // BitmapToVideoFrame is handed a bare pointer, so the buffer must be sized from the layout of
    // the same format, width and height.
    TVideoFrameLayout const Layout = VideoFrameLayout(FormatCase.Format, Width, Height);
    std::vector<std::uint8_t> Frame(static_cast<std::size_t>(Layout.Size), 0);
    ASSERT_TRUE(BitmapToVideoFrame(Picture, FormatCase.Format, Frame.data()));
    for (std::int32_t Row = 0; Row < Height; ++Row)
        for (std::int32_t Column = 0; Column < Width; ++Column) {
            if (FormatCase.Format == TVideoFrameFormat::BGRx) {
                std::size_t const At = static_cast<std::size_t>(Row * Layout.Stride[0] + Column * 4);
                // The bytes lie as blue, green, red: 0xFFFF0000 is stored as 0, 0, 255 and
                // reassembles to 0xFF0000. The fourth byte is not compared. No conversion to YUV
                // takes place, so the match is exact.
                std::uint32_t const Pixel = Frame[At] | Frame[At + 1] << 8 | Frame[At + 2] << 16;
                EXPECT_EQ(Pixel, Colour.Colour & 0xFFFFFF) << Column << ", " << Row;
                continue;
            }
            TSample const Sample = ReadPixel(Frame, Layout, FormatCase.Format, Column, Row);
            EXPECT_NEAR(Sample.Y, Colour.Y, 1) << Column << ", " << Row;
            EXPECT_NEAR(Sample.U, Colour.U, 1) << Column << ", " << Row;
            EXPECT_NEAR(Sample.V, Colour.V, 1) << Column << ", " << Row;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, BitmapToVideoFrameColours,
    ::testing::Combine(::testing::ValuesIn(Formats), ::testing::ValuesIn(Colours)), [](auto const& Info) {
        return std::string(std::get<0>(Info.param).Name) + std::get<1>(Info.param).Name;
    });

struct TLayoutCase {
    TVideoFrameFormat Format;
    std::int32_t Width, Height;
    TVideoFrameLayout Expected;
};

// GStreamer's default layouts for these caps (gst_video_info_set_format), which consumers handed
// one block of memory assume: rows rounded up to four bytes, planes packed, odd sizes rounded up
// to whole chroma samples.
TEST(VideoFrameLayout, IsThePackedLayoutConsumersAssume)
{
    // For I420 at 5x3 the luma plane takes 8 bytes times 4 rows, the height being rounded up to
    // even, so U starts at 32. Each chroma plane takes 4 bytes times 2 rows, which puts V at 40
    // and the end at 48. A width of 0 expects an empty layout.
    TLayoutCase const Cases[] = {
        { TVideoFrameFormat::I420, 640, 480, { 3, { 0, 307200, 384000 }, { 640, 320, 320 }, 460800 } },
        { TVideoFrameFormat::I420, 5, 3, { 3, { 0, 32, 40 }, { 8, 4, 4 }, 48 } },
        { TVideoFrameFormat::NV12, 1280, 720, { 2, { 0, 921600, 0 }, { 1280, 1280, 0 }, 1382400 } },
        { TVideoFrameFormat::NV12, 5, 3, { 2, { 0, 32, 0 }, { 8, 8, 0 }, 48 } },
        { TVideoFrameFormat::YUY2, 5, 3, { 1, { 0, 0, 0 }, { 12, 0, 0 }, 36 } },
        { TVideoFrameFormat::BGRx, 5, 3, { 1, { 0, 0, 0 }, { 20, 0, 0 }, 60 } },
        { TVideoFrameFormat::I420, 0, 480, {} },
    };
    for (auto const& Case : Cases) {
        TVideoFrameLayout const Layout = VideoFrameLayout(Case.Format, Case.Width, Case.Height);
        SCOPED_TRACE(std::to_string(static_cast<int>(Case.Format)) + " " + std::to_string(Case.Width) + "x"
            + std::to_string(Case.Height));
        EXPECT_EQ(Layout.Planes, Case.Expected.Planes);
        EXPECT_EQ(Layout.Offset, Case.Expected.Offset);
        EXPECT_EQ(Layout.Stride, Case.Expected.Stride);
        EXPECT_EQ(Layout.Size, Case.Expected.Size);
    }
}

// A grey picture (the motion picture is kept grey) gives byte for byte the frame of its BGRA
// expansion, every level and the odd last chroma column and row included; the bytes neither
// conversion writes (row padding) stay as they were.
TEST(BitmapToVideoFrame, AGreyPictureGivesTheFrameOfItsOpaqueGreys)
{
    constexpr std::int32_t Width = 17, Height = 17;
    TBitmap Grey(Width, Height, TPixelFormat::Grey);
    // 7 shares no factor with 256, so the first 256 of the 289 pixels take each grey level exactly
    // once, wrapping from 252 to 3.
    for (std::int32_t Y = 0; Y < Height; ++Y)
        for (std::int32_t X = 0; X < Width; ++X)
            Grey.SetPixel(X, Y, static_cast<std::uint32_t>((Y * Width + X) * 7 % 256));
    TBitmap Bgra;
    Bgra.AssignAsBgra(Grey);
    for (auto const& FormatCase : Formats) {
        SCOPED_TRACE(FormatCase.Name);
        TVideoFrameLayout const Layout = VideoFrameLayout(FormatCase.Format, Width, Height);
        std::vector<std::uint8_t> FromGrey(static_cast<std::size_t>(Layout.Size), 0x5A);
        // Starting both frames from the same fill lets untouched padding compare equal, while a
        // byte written by just one conversion shows up unless it happens to be 0x5A.
        std::vector<std::uint8_t> FromBgra(FromGrey);
        ASSERT_TRUE(BitmapToVideoFrame(Grey, FormatCase.Format, FromGrey.data()));
        ASSERT_TRUE(BitmapToVideoFrame(Bgra, FormatCase.Format, FromBgra.data()));
        for (std::size_t At = 0; At < FromGrey.size(); ++At)
            ASSERT_EQ(FromGrey[At], FromBgra[At]) << "byte " << At;
    }
}

TEST(BitmapToVideoFrame, RefusesAnEmptyBitmapAndWritesNothing)
{
    std::uint8_t Plane[64] = { 7, 7, 7, 7 };
    EXPECT_FALSE(BitmapToVideoFrame(TBitmap(), TVideoFrameFormat::I420, Plane));
    EXPECT_EQ(Plane[0], 7);
}

} // namespace
} // namespace Zelvane
