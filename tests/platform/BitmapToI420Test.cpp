/*
 * Fills 5x3 bitmaps with a single colour, converts them to separate Y, U and V planes and checks
 * each sample against the values listed for that colour. The planes are wider than the picture, so
 * a first row that spills into its padding is noticed too. An empty bitmap must be refused with
 * the output left alone.
 */
#include "graphics/BitmapToI420.h"

#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace Zelvane {
namespace {

struct TColourCase {
    char const* Name;
    std::uint32_t Colour;
    // BT.601 limited range.
    int Y, U, V;
};

class BitmapToI420Colours : public ::testing::TestWithParam<TColourCase> { };

// Every pixel of an odd-sized picture, the last half-covered chroma column and row included.
TEST_P(BitmapToI420Colours, GivesTheBt601LimitedRangeValues)
{
    constexpr std::int32_t Width = 5, Height = 3, ChromaWidth = 3, ChromaHeight = 2;
    TBitmap Picture(Width, Height);
    Picture.Clear(GetParam().Colour);
    // Strides of 8 and 4 leave three padding bytes after a luma row and one after a chroma row.
    // They start at 0, a value that none of the listed colours has in Y, U or V.
    std::vector<std::uint8_t> Y(8 * Height, 0), U(4 * ChromaHeight, 0), V(4 * ChromaHeight, 0);
    ASSERT_TRUE(BitmapToI420(Picture, Y.data(), 8, U.data(), 4, V.data(), 4));
    for (std::int32_t Row = 0; Row < Height; ++Row)
        for (std::int32_t Column = 0; Column < Width; ++Column)
            EXPECT_NEAR(Y[Row * 8 + Column], GetParam().Y, 1) << Column << ", " << Row;
    for (std::int32_t Row = 0; Row < ChromaHeight; ++Row)
        for (std::int32_t Column = 0; Column < ChromaWidth; ++Column) {
            EXPECT_NEAR(U[Row * 4 + Column], GetParam().U, 1) << Column << ", " << Row;
            EXPECT_NEAR(V[Row * 4 + Column], GetParam().V, 1) << Column << ", " << Row;
        }
    // Nothing beyond a row's width is written.
    EXPECT_EQ(Y[Width], 0);
    EXPECT_EQ(U[ChromaWidth], 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BitmapToI420Colours,
    ::testing::Values(TColourCase { "Black", 0xFF000000, 16, 128, 128 },
        TColourCase { "White", 0xFFFFFFFF, 235, 128, 128 }, TColourCase { "Red", 0xFFFF0000, 82, 90, 240 },
        TColourCase { "Blue", 0xFF0000FF, 41, 240, 110 }),
    [](auto const& Info) { return std::string(Info.param.Name); });

TEST(BitmapToI420, AnEmptyBitmapWritesNothing)
{
    TBitmap Empty;
    std::uint8_t Plane[4] = { 7, 7, 7, 7 };
    // One array can stand for all three planes because nothing may be written to it.
    EXPECT_FALSE(BitmapToI420(Empty, Plane, 2, Plane, 1, Plane, 1));
    EXPECT_EQ(Plane[0], 7);
}

} // namespace
} // namespace Zelvane
