// Camera frames converted into the bitmap: every format, against the textbook Y'CbCr equations
// within the rounding of libyuv's fixed-point arithmetic, at odd sizes, with padded rows, mirrored
// and not; taken band by band, against the whole frame's conversion; limited-range black and white
// at the ends of the range; which frames fit the bytes of their planes and are read at all; and,
// through the GStreamer camera, the range the frame's caps state.

#include "graphics/FrameConvert.h"
#include "CameraTestSupport.h"
#include "GuardedBytes.h"
#include "backends/gstreamer/GstInit.h"
#include "graphics/FrameBands.h"

#include <gst/app/gstappsrc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Zelvane {
namespace {

// libyuv's conversions work in 6-bit fixed point; the equations below in floating point.
constexpr int Rounding = 3;
// libyuv holds the blue coefficient of limited-range BT.709 and BT.2020 at 2.0 (the equations give
// 2.112 and 2.142), so the strongest blues come out up to this many levels low.
constexpr int Bt709BlueShortfall = 15;
constexpr int Bt2020BlueShortfall = 19;

struct TConvertCase {
    char const* Name;
    TFrameFormat Format;
    std::int32_t Width;
    std::int32_t Height;
    std::int32_t Padding; // bytes added to every row of every plane
    TYuvMatrix Matrix;
    bool FullRange;
    int Tolerance = Rounding;
};

// A frame filled with seeded noise, its planes laid out as a camera gives them, and a way to read
// back the Y'CbCr (or BGRA) of any pixel from those planes.
struct TNoiseFrame {
    TFramePlanes Planes;
    std::vector<std::uint8_t> Bytes[3];

    explicit TNoiseFrame(TConvertCase const& Case)
    {
        Planes.Format = Case.Format;
        Planes.Width = Case.Width;
        Planes.Height = Case.Height;
        Planes.Matrix = Case.Matrix;
        Planes.FullRange = Case.FullRange;
        std::int32_t const HalfWidth = (Case.Width + 1) / 2;
        std::int32_t const HalfHeight = (Case.Height + 1) / 2;
        struct TPlane {
            std::int32_t RowBytes, Rows;
        };
        std::vector<TPlane> Layout;
        switch (Case.Format) {
        case TFrameFormat::Bgra:
        case TFrameFormat::Bgrx:
            Layout = { { Case.Width * 4, Case.Height } };
            break;
        case TFrameFormat::Yuy2:
        case TFrameFormat::Uyvy:
            Layout = { { HalfWidth * 4, Case.Height } };
            break;
        case TFrameFormat::Nv12:
            Layout = { { Case.Width, Case.Height }, { HalfWidth * 2, HalfHeight } };
            break;
        case TFrameFormat::I420:
            Layout = { { Case.Width, Case.Height }, { HalfWidth, HalfHeight }, { HalfWidth, HalfHeight } };
            break;
        case TFrameFormat::I422:
            Layout = { { Case.Width, Case.Height }, { HalfWidth, Case.Height }, { HalfWidth, Case.Height } };
            break;
        }
        std::mt19937 Generator(static_cast<unsigned>(Case.Width * 7919 + Case.Height));
        for (std::size_t Plane = 0; Plane < Layout.size(); ++Plane) {
            std::int32_t const Stride = Layout[Plane].RowBytes + Case.Padding;
            // The last row's padding is left out: a buffer may end right after its last byte.
            Bytes[Plane].resize(
                static_cast<std::size_t>(Stride) * static_cast<std::size_t>(Layout[Plane].Rows - 1)
                + static_cast<std::size_t>(Layout[Plane].RowBytes));
            for (std::uint8_t& Byte : Bytes[Plane])
                Byte = static_cast<std::uint8_t>(Generator());
            Planes.Data[Plane] = Bytes[Plane].data();
            Planes.Stride[Plane] = Stride;
            Planes.Bytes[Plane] = Bytes[Plane].size();
        }
    }

    // Where a byte of a plane is: its plane, its byte in the row, its row.
    struct TPlace {
        int Plane;
        std::int32_t X, Y;
    };

    std::size_t Offset(TPlace const& Place) const
    {
        return static_cast<std::size_t>(Place.Y * Planes.Stride[Place.Plane] + Place.X);
    }
    std::uint8_t At(TPlace const& Place) const { return Bytes[Place.Plane][Offset(Place)]; }
    std::uint8_t At(int Plane, std::int32_t X, std::int32_t Y) const { return At(TPlace { Plane, X, Y }); }
    void Set(TPlace const& Place, std::uint8_t Value) { Bytes[Place.Plane][Offset(Place)] = Value; }

    // Where the Y, Cb and Cr of pixel (X, Y) of a Y'CbCr frame are.
    std::array<TPlace, 3> YuvPlaces(std::int32_t X, std::int32_t Y) const
    {
        switch (Planes.Format) {
        case TFrameFormat::Yuy2:
            return { { { 0, X * 2, Y }, { 0, X / 2 * 4 + 1, Y }, { 0, X / 2 * 4 + 3, Y } } };
        case TFrameFormat::Uyvy:
            return { { { 0, X * 2 + 1, Y }, { 0, X / 2 * 4, Y }, { 0, X / 2 * 4 + 2, Y } } };
        case TFrameFormat::Nv12:
            return { { { 0, X, Y }, { 1, X / 2 * 2, Y / 2 }, { 1, X / 2 * 2 + 1, Y / 2 } } };
        case TFrameFormat::I420:
            return { { { 0, X, Y }, { 1, X / 2, Y / 2 }, { 2, X / 2, Y / 2 } } };
        case TFrameFormat::I422:
            return { { { 0, X, Y }, { 1, X / 2, Y }, { 2, X / 2, Y } } };
        default:
            return {};
        }
    }

    // Y, Cb, Cr of pixel (X, Y) of a Y'CbCr frame.
    void Yuv(std::int32_t X, std::int32_t Y, int& Luma, int& Cb, int& Cr) const
    {
        std::array<TPlace, 3> const Places = YuvPlaces(X, Y);
        Luma = At(Places[0]);
        Cb = At(Places[1]);
        Cr = At(Places[2]);
    }

    // Every pixel of a Y'CbCr frame := Luma, Cb = Cr = Chroma.
    void Fill(std::uint8_t Luma, std::uint8_t Chroma)
    {
        for (std::int32_t Y = 0; Y < Planes.Height; ++Y)
            for (std::int32_t X = 0; X < Planes.Width; ++X) {
                std::array<TPlace, 3> const Places = YuvPlaces(X, Y);
                Set(Places[0], Luma);
                Set(Places[1], Chroma);
                Set(Places[2], Chroma);
            }
    }

    // The opaque BGRA pixel (X, Y) should become.
    std::uint32_t Expected(std::int32_t X, std::int32_t Y) const
    {
        if (Planes.Format == TFrameFormat::Bgra || Planes.Format == TFrameFormat::Bgrx) {
            std::uint32_t Pixel = 0;
            for (int Byte = 0; Byte < 4; ++Byte)
                Pixel |= static_cast<std::uint32_t>(At(0, X * 4 + Byte, Y)) << (8 * Byte);
            return Planes.Format == TFrameFormat::Bgrx ? (Pixel | 0xFF000000u) : Pixel;
        }
        int Luma = 0, Cb = 0, Cr = 0;
        Yuv(X, Y, Luma, Cb, Cr);
        bool const Packed = Planes.Format == TFrameFormat::Yuy2 || Planes.Format == TFrameFormat::Uyvy;
        TYuvMatrix const Matrix = Packed ? TYuvMatrix::Bt601 : Planes.Matrix;
        bool const Full = !Packed && Planes.FullRange;
        // Kr and Kb of the matrix; the rest follows from them.
        double const Kr = Matrix == TYuvMatrix::Bt709 ? 0.2126
            : Matrix == TYuvMatrix::Bt2020            ? 0.2627
                                                      : 0.299;
        double const Kb = Matrix == TYuvMatrix::Bt709 ? 0.0722
            : Matrix == TYuvMatrix::Bt2020            ? 0.0593
                                                      : 0.114;
        double const YScale = Full ? 1.0 : 255.0 / 219.0;
        double const CScale = Full ? 1.0 : 255.0 / 224.0;
        double const L = (Luma - (Full ? 0 : 16)) * YScale;
        double const U = (Cb - 128) * CScale;
        double const V = (Cr - 128) * CScale;
        double const R = L + 2 * (1 - Kr) * V;
        double const B = L + 2 * (1 - Kb) * U;
        double const G = (L - Kr * R - Kb * B) / (1 - Kr - Kb);
        auto const Byte = [](double Value) {
            return static_cast<std::uint32_t>(std::clamp(std::lround(Value), 0L, 255L));
        };
        return 0xFF000000u | Byte(R) << 16 | Byte(G) << 8 | Byte(B);
    }
};

int WorstChannelError(std::uint32_t A, std::uint32_t B)
{
    int Worst = 0;
    for (int Shift = 0; Shift < 32; Shift += 8)
        Worst = std::max(
            Worst, std::abs(static_cast<int>((A >> Shift) & 0xFF) - static_cast<int>((B >> Shift) & 0xFF)));
    return Worst;
}

class FrameConvertTest : public testing::TestWithParam<TConvertCase> { };

TEST_P(FrameConvertTest, EveryPixelMatchesTheEquationsPlainAndMirrored)
{
    TNoiseFrame const Frame(GetParam());
    for (bool const Mirror : { false, true }) {
        TBitmap Bitmap(3, 3); // a size of its own, which the conversion replaces
        ASSERT_TRUE(ConvertFrame(Frame.Planes, Bitmap, Mirror));
        ASSERT_EQ(Bitmap.Width(), Frame.Planes.Width);
        ASSERT_EQ(Bitmap.Height(), Frame.Planes.Height);
        int Worst = 0;
        std::string Where;
        for (std::int32_t Y = 0; Y < Bitmap.Height(); ++Y) {
            for (std::int32_t X = 0; X < Bitmap.Width(); ++X) {
                std::int32_t const From = Mirror ? Bitmap.Width() - 1 - X : X;
                int const Error = WorstChannelError(Bitmap.Pixel(X, Y), Frame.Expected(From, Y));
                if (Error > Worst) {
                    Worst = Error;
                    Where = std::to_string(X) + "," + std::to_string(Y);
                }
            }
        }
        EXPECT_LE(Worst, GetParam().Tolerance) << (Mirror ? "mirrored" : "plain") << ", worst at " << Where;
    }
}

// Taken band by band, in bands of any even height or from any row on, the frame must give the
// bitmap the whole frame's conversion gives, pixel for pixel.
TEST_P(FrameConvertTest, BandByBandEqualsTheWholeFrame)
{
    TNoiseFrame const Frame(GetParam());
    std::int32_t const Width = Frame.Planes.Width;
    std::int32_t const Height = Frame.Planes.Height;
    for (bool const Mirror : { false, true }) {
        TBitmap Whole;
        ASSERT_TRUE(ConvertFrame(Frame.Planes, Whole, Mirror));
        std::vector<std::uint32_t> const Expected(Whole.Bits(), Whole.Bits() + Width * Height);
        auto const Matches = [&](TBitmap const& Bitmap) {
            return Bitmap.Width() == Width && Bitmap.Height() == Height
                && std::equal(Expected.begin(), Expected.end(), Bitmap.Bits());
        };
        // Every band stored, and the rest left to Finish after the first band.
        for (std::int32_t const BandRows : { 2, 4 })
            for (bool const FinishEarly : { false, true }) {
                TBitmap Banded(3, 3);
                TFrameBands Bands(Frame.Planes, Banded, Mirror, BandRows);
                std::int32_t Row = 0;
                for (TFrameBand Band = Bands.Next(); Band.Count > 0; Band = Bands.Next()) {
                    ASSERT_EQ(Band.First, Row);
                    Row += Band.Count;
                    Bands.Store(Band);
                    if (FinishEarly)
                        break;
                }
                Bands.Finish();
                EXPECT_TRUE(Matches(Banded)) << (Mirror ? "mirrored" : "plain") << ", bands of " << BandRows
                                             << (FinishEarly ? ", finished early" : "");
            }
        // A run of rows that starts on an odd row (the second of a 4:2:0 pair).
        std::vector<std::uint32_t> Rest(static_cast<std::size_t>(Width * (Height - 1)));
        ASSERT_TRUE(ConvertFrameRows(Frame.Planes, 1, Height - 1, Rest.data(), Mirror));
        EXPECT_TRUE(std::equal(Rest.begin(), Rest.end(), Expected.begin() + Width))
            << (Mirror ? "mirrored" : "plain") << ", from row 1";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FrameConvertTest,
    testing::Values(TConvertCase { "Yuy2", TFrameFormat::Yuy2, 64, 8, 0, TYuvMatrix::Bt601, false },
        TConvertCase { "Yuy2OddWidthPadded", TFrameFormat::Yuy2, 37, 5, 12, TYuvMatrix::Bt601, false },
        TConvertCase { "UyvyOddWidth", TFrameFormat::Uyvy, 33, 4, 4, TYuvMatrix::Bt601, false },
        TConvertCase { "Nv12", TFrameFormat::Nv12, 64, 8, 0, TYuvMatrix::Bt601, false },
        TConvertCase {
            "Nv12OddSizePadded", TFrameFormat::Nv12, 37, 7, 9, TYuvMatrix::Bt709, false, Bt709BlueShortfall },
        TConvertCase { "I420", TFrameFormat::I420, 64, 8, 0, TYuvMatrix::Bt601, false },
        TConvertCase { "I420JpegRangeOddSize", TFrameFormat::I420, 35, 9, 3, TYuvMatrix::Bt601, true },
        TConvertCase {
            "I420Bt709Padded", TFrameFormat::I420, 48, 6, 16, TYuvMatrix::Bt709, false, Bt709BlueShortfall },
        TConvertCase { "I420Bt709FullRange", TFrameFormat::I420, 48, 6, 0, TYuvMatrix::Bt709, true },
        TConvertCase { "I422JpegRange", TFrameFormat::I422, 31, 6, 5, TYuvMatrix::Bt601, true },
        TConvertCase {
            "I420Bt2020", TFrameFormat::I420, 40, 4, 0, TYuvMatrix::Bt2020, false, Bt2020BlueShortfall },
        TConvertCase { "BgraPadded", TFrameFormat::Bgra, 37, 5, 8, TYuvMatrix::Bt601, false },
        TConvertCase { "BgrxIsOpaque", TFrameFormat::Bgrx, 19, 3, 4, TYuvMatrix::Bt601, false }),
    [](testing::TestParamInfo<TConvertCase> const& Info) { return std::string(Info.param.Name); });

struct TRangeCase {
    char const* Name;
    TFrameFormat Format;
    TYuvMatrix Matrix;
};

class LimitedRangeTest : public testing::TestWithParam<TRangeCase> { };

// Limited range puts black at Y 16 and white at Y 235: they must come out 0 and 255, not the grey
// a full-range reading of 16 and 235 gives.
TEST_P(LimitedRangeTest, BlackAndWhiteSpanTheWholeRange)
{
    TNoiseFrame Frame(TConvertCase { GetParam().Name, GetParam().Format, 6, 4, 2, GetParam().Matrix, false });
    for (auto const& [Luma, Grey] : { std::pair { 16, 0u }, std::pair { 235, 255u } }) {
        Frame.Fill(static_cast<std::uint8_t>(Luma), 128);
        TBitmap Bitmap;
        ASSERT_TRUE(ConvertFrame(Frame.Planes, Bitmap, false));
        std::uint32_t const Expected = 0xFF000000u | Grey << 16 | Grey << 8 | Grey;
        int Worst = 0;
        for (std::int32_t Y = 0; Y < Bitmap.Height(); ++Y)
            for (std::int32_t X = 0; X < Bitmap.Width(); ++X)
                Worst = std::max(Worst, WorstChannelError(Bitmap.Pixel(X, Y), Expected));
        EXPECT_LE(Worst, 1) << "Y " << Luma;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, LimitedRangeTest,
    testing::Values(TRangeCase { "Nv12", TFrameFormat::Nv12, TYuvMatrix::Bt601 },
        TRangeCase { "Nv12Bt709", TFrameFormat::Nv12, TYuvMatrix::Bt709 },
        TRangeCase { "I420", TFrameFormat::I420, TYuvMatrix::Bt601 },
        TRangeCase { "I420Bt709", TFrameFormat::I420, TYuvMatrix::Bt709 },
        TRangeCase { "I420Bt2020", TFrameFormat::I420, TYuvMatrix::Bt2020 },
        TRangeCase { "I422", TFrameFormat::I422, TYuvMatrix::Bt601 },
        TRangeCase { "Yuy2", TFrameFormat::Yuy2, TYuvMatrix::Bt601 },
        TRangeCase { "Uyvy", TFrameFormat::Uyvy, TYuvMatrix::Bt601 }),
    [](testing::TestParamInfo<TRangeCase> const& Info) { return std::string(Info.param.Name); });

TEST(FrameConvertEmptyTest, AnEmptyFrameLeavesTheBitmapAsItWas)
{
    TBitmap Bitmap(4, 2);
    Bitmap.SetPixel(1, 1, 0xFF123456u);
    TFramePlanes Empty;
    Empty.Format = TFrameFormat::I420;
    EXPECT_FALSE(ConvertFrame(Empty, Bitmap, true));
    EXPECT_EQ(Bitmap.Width(), 4);
    EXPECT_EQ(Bitmap.Pixel(1, 1), 0xFF123456u);
}

// The fit rule: a frame is read only when every row its format needs of every plane lies within
// the bytes the plane has, with a stride of at least a row. Each plane here is allocated at exactly
// the bytes the case gives it, ending at an inaccessible page (TGuardedBytes), so a frame that fits
// is converted without a read past them, and one that does not is refused by every conversion and
// left unread.
struct TFitCase {
    char const* Name;
    TFrameFormat Format;
    std::int32_t Width, Height;
    std::array<std::ptrdiff_t, 3> Stride; // of the format's planes; the rest are 0
    std::array<std::size_t, 3> Bytes;
    bool Fits;
};

// Planes given more bytes than this are not allocated: their cases only ask the rule.
constexpr std::size_t Unallocated = std::size_t { 1 } << 30;

class FrameFitTest : public testing::TestWithParam<TFitCase> { };

TEST_P(FrameFitTest, OnlyAFrameInsideItsBytesIsRead)
{
    TFitCase const& Case = GetParam();
    TFramePlanes Planes;
    Planes.Format = Case.Format;
    Planes.Width = Case.Width;
    Planes.Height = Case.Height;
    std::unique_ptr<TGuardedBytes> Memory[3];
    static std::uint8_t const Unread = 0;
    bool Allocated = true;
    for (int Plane = 0; Plane < 3; ++Plane) {
        if (Case.Stride[Plane] == 0 && Case.Bytes[Plane] == 0)
            continue;
        Planes.Stride[Plane] = Case.Stride[Plane];
        Planes.Bytes[Plane] = Case.Bytes[Plane];
        if (Case.Bytes[Plane] >= Unallocated) {
            Allocated = false;
            Planes.Data[Plane] = &Unread;
            continue;
        }
        Memory[Plane] = std::make_unique<TGuardedBytes>(Case.Bytes[Plane]);
        std::fill_n(Memory[Plane]->Data(), Case.Bytes[Plane], static_cast<std::uint8_t>(0x80 + Plane));
        Planes.Data[Plane] = Memory[Plane]->Data();
    }
    EXPECT_EQ(FrameFits(Planes), Case.Fits);
    if (!Allocated)
        return;

    for (bool const Mirror : { false, true }) {
        TBitmap Bitmap(3, 2);
        Bitmap.SetPixel(1, 1, 0xFF123456u);
        EXPECT_EQ(ConvertFrame(Planes, Bitmap, Mirror), Case.Fits);
        if (!Case.Fits) {
            EXPECT_EQ(Bitmap.Width(), 3);
            EXPECT_EQ(Bitmap.Pixel(1, 1), 0xFF123456u) << "a refused frame changed the bitmap";
        }
        if (Case.Width > 0 && Case.Height > 1) {
            std::vector<std::uint32_t> Rows(static_cast<std::size_t>(Case.Width) * (Case.Height - 1));
            EXPECT_EQ(ConvertFrameRows(Planes, 1, Case.Height - 1, Rows.data(), Mirror), Case.Fits);
        }
        TBitmap Banded(3, 2);
        TFrameBands Bands(Planes, Banded, Mirror, 2);
        EXPECT_EQ(Bands.Valid(), Case.Fits);
        for (TFrameBand Band = Bands.Next(); Band.Count > 0; Band = Bands.Next()) {
            EXPECT_TRUE(Case.Fits) << "a band of a refused frame";
            Bands.Store(Band);
        }
        Bands.Finish();
        EXPECT_EQ(Banded.Width(), Case.Fits ? Case.Width : 3);
    }
}

// Sizes are odd where the format rounds its chroma up: 37 x 7 has chroma rows of 19 bytes (38 for
// NV12's pairs, 76 for YUY2's) and 4 of them.
INSTANTIATE_TEST_SUITE_P(Cases, FrameFitTest,
    testing::Values(
        // Exact fits: no padding is needed after the last row.
        TFitCase { "Yuy2ExactFit", TFrameFormat::Yuy2, 640, 480, { 1280 }, { 1280 * 480 }, true },
        TFitCase { "Yuy2OddWidthExactFit", TFrameFormat::Yuy2, 37, 7, { 76 }, { 76 * 7 }, true },
        TFitCase { "BgraPaddedRowsExactFit", TFrameFormat::Bgra, 37, 5, { 160 }, { 160 * 4 + 148 }, true },
        TFitCase { "Nv12OddSizeExactFit", TFrameFormat::Nv12, 37, 7, { 37, 38 }, { 37 * 7, 38 * 4 }, true },
        TFitCase { "I420OddSizeExactFit", TFrameFormat::I420, 37, 7, { 37, 19, 19 },
            { 37 * 7, 19 * 4, 19 * 4 }, true },
        TFitCase {
            "I422ExactFit", TFrameFormat::I422, 31, 6, { 31, 16, 16 }, { 31 * 6, 16 * 6, 16 * 6 }, true },
        TFitCase { "OneRowNeedsNoWholeStride", TFrameFormat::Yuy2, 640, 1, { 4096 }, { 1280 }, true },
        // A byte short.
        TFitCase { "Yuy2ShortByOneByte", TFrameFormat::Yuy2, 640, 480, { 1280 }, { 1280 * 480 - 1 }, false },
        TFitCase {
            "BgraPaddedRowsShortByOneByte", TFrameFormat::Bgra, 37, 5, { 160 }, { 160 * 4 + 147 }, false },
        TFitCase { "Yuy2OddWidthLastPixelCut", TFrameFormat::Yuy2, 37, 7, { 76 }, { 76 * 7 - 2 }, false },
        // The picture of a smaller mode in a buffer whose caps say the larger one.
        TFitCase { "Yuy2QuarterOfTheCaps", TFrameFormat::Yuy2, 640, 480, { 1280 }, { 640 * 240 }, false },
        // Strides that do not fit.
        TFitCase { "Yuy2StrideBelowARow", TFrameFormat::Yuy2, 640, 480, { 1279 }, { 1280 * 480 }, false },
        TFitCase {
            "Yuy2OddWidthStrideOfTheWholePixels", TFrameFormat::Yuy2, 37, 7, { 74 }, { 76 * 7 }, false },
        TFitCase { "Yuy2StrideNegative", TFrameFormat::Yuy2, 640, 480, { -1280 }, { 1280 * 480 }, false },
        TFitCase { "Yuy2StrideNegativeOneRow", TFrameFormat::Yuy2, 640, 1, { -1280 }, { 1280 }, false },
        TFitCase { "Yuy2StrideZero", TFrameFormat::Yuy2, 640, 480, { 0 }, { 1280 * 480 }, false },
        TFitCase { "I420ChromaStrideBelowARow", TFrameFormat::I420, 37, 7, { 37, 18, 19 },
            { 37 * 7, 19 * 4, 19 * 4 }, false },
        TFitCase { "Nv12ChromaStrideOfTheLumaWidth", TFrameFormat::Nv12, 37, 7, { 37, 37 },
            { 37 * 7, 38 * 4 }, false },
        TFitCase { "StrideBeyondAnInt", TFrameFormat::Bgra, 64, 2, { std::ptrdiff_t { 1 } << 31 },
            { Unallocated * 4 }, false },
        TFitCase { "StrideTimesRowsBeyondTheBytes", TFrameFormat::Bgra, 64, 4096, { 1 << 30 },
            { Unallocated * 2 }, false },
        // Chroma planes short.
        TFitCase { "I420SecondChromaShortByOneByte", TFrameFormat::I420, 37, 7, { 37, 19, 19 },
            { 37 * 7, 19 * 4, 19 * 4 - 1 }, false },
        TFitCase { "I420ChromaRowsRoundedDown", TFrameFormat::I420, 37, 7, { 37, 19, 19 },
            { 37 * 7, 19 * 3, 19 * 3 }, false },
        TFitCase { "Nv12ChromaShortByOneByte", TFrameFormat::Nv12, 37, 7, { 37, 38 }, { 37 * 7, 38 * 4 - 1 },
            false },
        TFitCase { "Nv12ChromaMissing", TFrameFormat::Nv12, 37, 7, { 37 }, { 37 * 7 }, false },
        TFitCase { "I422ChromaOfHalfTheRows", TFrameFormat::I422, 31, 6, { 31, 16, 16 },
            { 31 * 6, 16 * 3, 16 * 3 }, false },
        TFitCase { "LumaShortByOneByte", TFrameFormat::I420, 37, 7, { 37, 19, 19 },
            { 37 * 7 - 1, 19 * 4, 19 * 4 }, false },
        // Nothing to read.
        TFitCase { "NoWidth", TFrameFormat::Bgra, 0, 4, { 16 }, { 64 }, false },
        TFitCase { "NoHeight", TFrameFormat::Bgra, 4, 0, { 16 }, { 64 }, false }),
    [](testing::TestParamInfo<TFitCase> const& Info) { return std::string(Info.param.Name); });

// A camera whose frames are all one picture in Format, given with Colorimetry in its caps (none
// when null): its top half at Y TopLuma, its bottom half at Y BottomLuma, Cb and Cr 128.
class TUniformSource final : public IGstCameraSource {
public:
    TUniformSource(
        GstVideoFormat Format, char const* Colorimetry, std::uint8_t TopLuma, std::uint8_t BottomLuma)
    {
        EnsureGstInitialized(); // the caps are made before the camera exists
        gst_video_info_set_format(&FInfo, Format, Width, Height);
        GST_VIDEO_INFO_FPS_N(&FInfo) = 30;
        GST_VIDEO_INFO_FPS_D(&FInfo) = 1;
        if (Colorimetry != nullptr)
            gst_video_colorimetry_from_string(&GST_VIDEO_INFO_COLORIMETRY(&FInfo), Colorimetry);
        FCaps.reset(gst_video_info_to_caps(&FInfo));
        if (Colorimetry == nullptr)
            gst_structure_remove_field(gst_caps_get_structure(FCaps.get(), 0), "colorimetry");
        FBytes.assign(GST_VIDEO_INFO_SIZE(&FInfo), 0);
        GstVideoFormatInfo const* const Layout = FInfo.finfo;
        for (int Component = 0; Component < 3; ++Component) {
            int const Plane = GST_VIDEO_FORMAT_INFO_PLANE(Layout, Component);
            std::size_t const Start = GST_VIDEO_INFO_PLANE_OFFSET(&FInfo, Plane)
                + static_cast<std::size_t>(GST_VIDEO_FORMAT_INFO_POFFSET(Layout, Component));
            int const Rows = GST_VIDEO_INFO_COMP_HEIGHT(&FInfo, Component);
            for (int Row = 0; Row < Rows; ++Row)
                for (int X = 0; X < GST_VIDEO_INFO_COMP_WIDTH(&FInfo, Component); ++X)
                    FBytes[Start
                        + static_cast<std::size_t>(Row * GST_VIDEO_INFO_PLANE_STRIDE(&FInfo, Plane)
                            + X * GST_VIDEO_FORMAT_INFO_PSTRIDE(Layout, Component))]
                        = Component != 0 ? 128
                        : Row < Rows / 2 ? TopLuma
                                         : BottomLuma;
        }
    }

    static constexpr int Width = 64, Height = 48;

    void SelectKind(TCameraKind) override { }
    std::vector<TVideoCaptureSetting> const& Modes() override { return FModes; }
    TGstElementRef CreateElement(TVideoCaptureSetting const&) override
    {
        TGstElementRef Source = AdoptFloating(gst_element_factory_make("appsrc", nullptr));
        g_object_set(Source.get(), "caps", FCaps.get(), "is-live", TRUE, "do-timestamp", TRUE, "format",
            GST_FORMAT_TIME, nullptr);
        GstAppSrcCallbacks Callbacks {};
        Callbacks.need_data = [](GstAppSrc* AppSrc, guint, gpointer Self) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // about 50 frames a second
            auto const& Bytes = static_cast<TUniformSource*>(Self)->FBytes;
            GstBuffer* Buffer = gst_buffer_new_allocate(nullptr, Bytes.size(), nullptr);
            gst_buffer_fill(Buffer, 0, Bytes.data(), Bytes.size());
            gst_app_src_push_buffer(AppSrc, Buffer); // takes the buffer
        };
        gst_app_src_set_callbacks(GST_APP_SRC(Source.get()), &Callbacks, this, nullptr);
        return Source;
    }
    std::string Name() const override { return "Uniform camera"; }

private:
    GstVideoInfo FInfo;
    TGstCapsRef FCaps;
    std::vector<std::uint8_t> FBytes;
    std::vector<TVideoCaptureSetting> FModes { Mode(Width, Height, 30) };
};

struct TCameraRangeCase {
    char const* Name;
    GstVideoFormat Format;
    char const* Colorimetry; // as the caps give it; null: the caps say nothing
    std::uint8_t TopLuma, BottomLuma;
    std::uint32_t TopGrey, BottomGrey; // what the picture's halves must show
};

class CameraRangeTest : public testing::TestWithParam<TCameraRangeCase> {
protected:
    THeadlessPlatform Platform;
};

// Through the camera, the frame's caps decide the range: limited unless they say full range (as a
// JPEG decoder's output does). Read the other way, limited white shows as grey 235 and black as 16,
// and a full-range dark grey comes out darker still.
TEST_P(CameraRangeTest, TheFramesRangeGivesThePictureItsGreys)
{
    TCameraRangeCase const& Case = GetParam();
    TGstCamera Camera(
        std::make_unique<TUniformSource>(Case.Format, Case.Colorimetry, Case.TopLuma, Case.BottomLuma));
    TFrameLog Log;
    RecordFrames(Camera, Log);
    Camera.SetActive(true);
    ASSERT_TRUE(Camera.Active());
    ASSERT_TRUE(PumpUntil(Platform, [&] { return Log.Frames >= 1; }));
    Camera.SetActive(false);
    ASSERT_EQ(Log.Last.Width(), TUniformSource::Width);
    ASSERT_EQ(Log.Last.Height(), TUniformSource::Height);
    int WorstTop = 0, WorstBottom = 0;
    for (std::int32_t Y = 0; Y < Log.Last.Height(); ++Y) {
        bool const Top = Y < Log.Last.Height() / 2;
        std::uint32_t const Grey = Top ? Case.TopGrey : Case.BottomGrey;
        for (std::int32_t X = 0; X < Log.Last.Width(); ++X) {
            int& Worst = Top ? WorstTop : WorstBottom;
            Worst = std::max(
                Worst, WorstChannelError(Log.Last.Pixel(X, Y), 0xFF000000u | Grey << 16 | Grey << 8 | Grey));
        }
    }
    EXPECT_LE(WorstTop, 2) << "top half, Y " << static_cast<int>(Case.TopLuma);
    EXPECT_LE(WorstBottom, 2) << "bottom half, Y " << static_cast<int>(Case.BottomLuma);
}

// Full range BT.601, as jpegdec labels its output.
constexpr char const* FullRange601 = "1:4:0:0";

INSTANTIATE_TEST_SUITE_P(Formats, CameraRangeTest,
    testing::Values(TCameraRangeCase { "Nv12Bt601", GST_VIDEO_FORMAT_NV12, "bt601", 16, 235, 0, 255 },
        TCameraRangeCase { "Nv12Unstated", GST_VIDEO_FORMAT_NV12, nullptr, 16, 235, 0, 255 },
        TCameraRangeCase { "I420Bt709", GST_VIDEO_FORMAT_I420, "bt709", 16, 235, 0, 255 },
        TCameraRangeCase { "I420Unstated", GST_VIDEO_FORMAT_I420, nullptr, 16, 235, 0, 255 },
        TCameraRangeCase { "I422Bt601", GST_VIDEO_FORMAT_Y42B, "bt601", 16, 235, 0, 255 },
        TCameraRangeCase { "Yuy2Unstated", GST_VIDEO_FORMAT_YUY2, nullptr, 16, 235, 0, 255 },
        TCameraRangeCase { "UyvyBt601", GST_VIDEO_FORMAT_UYVY, "bt601", 16, 235, 0, 255 },
        TCameraRangeCase { "I420FullRange", GST_VIDEO_FORMAT_I420, FullRange601, 32, 200, 32, 200 },
        TCameraRangeCase { "I422FullRange", GST_VIDEO_FORMAT_Y42B, FullRange601, 32, 200, 32, 200 }),
    [](testing::TestParamInfo<TCameraRangeCase> const& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace Zelvane
