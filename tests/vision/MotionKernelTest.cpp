// The motion kernel: every instruction-set variant against the scalar definition and against the
// grey values worked out by hand.

#include "vision/MotionKernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace Zelvane {
namespace {

using TMotionFunction = void (*)(std::uint32_t const*, std::uint32_t const*, std::uint32_t*, std::size_t);

// One implementation under test. The suite below runs each test of MotionKernelTest once per
// TVariant, so a new implementation needs only another entry there.
struct TVariant {
    char const* Name;
    TMotionFunction Function;
    // When true, SetUp skips the test on a processor without AVX2, so Function is not called
    // there.
    bool NeedsAvx2;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TVariant. Without it a failure would print the parameter as raw bytes instead of its name.
void PrintTo(TVariant const& Variant, std::ostream* Stream)
{
    *Stream << Variant.Name;
}

// Packs alpha into the top byte, then red, green and blue. Nothing is masked, so each argument
// must be at most 255 or it would spill into the channel above it.
std::uint32_t Pixel(std::uint32_t A, std::uint32_t R, std::uint32_t G, std::uint32_t B)
{
    return A << 24 | R << 16 | G << 8 | B;
}

// The expected pixel for a sum of channel differences: opaque, with the truncated third of the sum
// in all three colour bytes. A sum of 100 gives 33 = 0x21 and so 0xFF212121; the largest sum, 765,
// gives 255 and so 0xFFFFFFFF, which still carries nothing into the alpha byte.
std::uint32_t GreyOf(int Sum)
{
    return 0xFF000000u + static_cast<std::uint32_t>(Sum / 3) * 0x010101u;
}

// Pixel pairs whose channel differences add up to every sum from 0 to 765, the sum split over the
// channels in three rotations, on random base values and random alphas.
struct TSumCase {
    std::vector<std::uint32_t> Brighter;
    std::vector<std::uint32_t> Darker;
    std::vector<int> Sum;
};

// Gives 766 sums times 3 rotations = 2298 pairs, in ascending order of the sum.
TSumCase EverySum()
{
    // The seed is fixed, so each run tests the same pixels and a failure can be repeated.
    std::mt19937 Random(765);
    TSumCase Case;
    for (int Sum = 0; Sum <= 765; ++Sum) {
        for (int Rotation = 0; Rotation < 3; ++Rotation) {
            std::array<int, 3> Parts {};
            int Rest = Sum;
            // Fills the channels greedily: a sum of 300 becomes 255, 45, 0. Three channels of 255
            // hold 765, so nothing of the sum is left over.
            for (int& Part : Parts) {
                Part = std::min(Rest, 255);
                Rest -= Part;
            }
            // Moves the large part to another channel: 255, 45, 0 turns into 45, 0, 255 for
            // rotation 1 and 0, 255, 45 for rotation 2. A kernel that dropped or mixed up a
            // channel would then differ in at least one of them.
            std::rotate(Parts.begin(), Parts.begin() + Rotation, Parts.end());
            std::array<std::uint32_t, 3> Low {};
            std::array<std::uint32_t, 3> High {};
            for (int Channel = 0; Channel < 3; ++Channel) {
                // The modulus keeps Low + Part within a byte. A part of 45 allows bases 0 to 210,
                // so High reaches at most 255; a part of 255 leaves only base 0.
                Low[Channel] = Random() % (256 - Parts[Channel]);
                High[Channel] = Low[Channel] + Parts[Channel];
            }
            // The two alphas are drawn independently, so a kernel that counted alpha as a
            // difference would miss the expected sum.
            Case.Brighter.push_back(Pixel(Random() & 0xFF, High[0], High[1], High[2]));
            Case.Darker.push_back(Pixel(Random() & 0xFF, Low[0], Low[1], Low[2]));
            Case.Sum.push_back(Sum);
        }
    }
    return Case;
}

// Random is taken by reference so that its state moves on: two calls in a row give different
// pixels. All 32 bits are random, alpha included.
std::vector<std::uint32_t> RandomPixels(std::size_t Count, std::mt19937& Random)
{
    std::vector<std::uint32_t> Pixels(Count);
    for (std::uint32_t& Value : Pixels)
        Value = Random();
    return Pixels;
}

class MotionKernelTest : public testing::TestWithParam<TVariant> {
protected:
    // A skip in SetUp keeps the test body from running, which matters because an AVX2 instruction
    // on a processor without it would end the whole test program.
    void SetUp() override
    {
        if (GetParam().NeedsAvx2 && !CpuHasAvx2())
            GTEST_SKIP() << "this processor has no AVX2";
    }

    // Runs the variant over whole buffers. Previous must be at least as long as Current, whose
    // size sets the count.
    std::vector<std::uint32_t> Run(
        std::vector<std::uint32_t> const& Current, std::vector<std::uint32_t> const& Previous)
    {
        // The filler has alpha 0x12 while the expected pixels have alpha 0xFF, so a pixel the
        // variant failed to write cannot pass for a result.
        std::vector<std::uint32_t> Motion(Current.size(), 0x12345678u);
        GetParam().Function(Current.data(), Previous.data(), Motion.data(), Current.size());
        return Motion;
    }
};

// Swapping the frames must not change the result. Kernels work on unsigned bytes, where a plain
// subtraction would wrap or saturate in one of the two directions.
TEST_P(MotionKernelTest, EveryChannelSumInBothDirections)
{
    TSumCase const Case = EverySum();
    std::vector<std::uint32_t> const BrighterNow = Run(Case.Brighter, Case.Darker);
    std::vector<std::uint32_t> const DarkerNow = Run(Case.Darker, Case.Brighter);
    std::vector<std::uint32_t> Reference(Case.Sum.size());
    ComputeMotionReference(Case.Brighter.data(), Case.Darker.data(), Reference.data(), Reference.size());
    for (std::size_t I = 0; I < Case.Sum.size(); ++I) {
        SCOPED_TRACE("sum " + std::to_string(Case.Sum[I]) + ", pixel " + std::to_string(I));
        // The reference is checked against the arithmetic first, so the two comparisons after it
        // rest on a value already confirmed for this sum.
        ASSERT_EQ(Reference[I], GreyOf(Case.Sum[I]));
        ASSERT_EQ(BrighterNow[I], Reference[I]);
        ASSERT_EQ(DarkerNow[I], Reference[I]);
    }
}

TEST_P(MotionKernelTest, EqualsReferenceOnEveryLengthAndOffset)
{
    // Lengths 1..67 from every start offset within a vector: the bulk, the 4- and 8-pixel steps and
    // the tails, on unaligned buffers; the pixels after the last one stay untouched.
    std::mt19937 Random(67);
    // Its alpha is 0xDE, not the 0xFF of a motion pixel, so a stray result cannot look like an
    // untouched guard.
    constexpr std::uint32_t Guard = 0xDEADBEEFu;
    for (std::size_t Count = 1; Count <= 67; ++Count) {
        // Eight pixels of 4 bytes make 32 bytes, the width of an AVX2 vector, so the offsets reach
        // each pixel position within one.
        for (std::size_t Offset = 0; Offset < 8; ++Offset) {
            std::vector<std::uint32_t> const Current = RandomPixels(Offset + Count, Random);
            std::vector<std::uint32_t> const Previous = RandomPixels(Offset + Count, Random);
            // The 8 extra pixels keep a store of one whole vector too many inside the buffer,
            // where the guard check finds it.
            std::vector<std::uint32_t> Motion(Offset + Count + 8, Guard);
            std::vector<std::uint32_t> Reference(Count);
            GetParam().Function(
                Current.data() + Offset, Previous.data() + Offset, Motion.data() + Offset, Count);
            ComputeMotionReference(
                Current.data() + Offset, Previous.data() + Offset, Reference.data(), Count);
            SCOPED_TRACE("count " + std::to_string(Count) + ", offset " + std::to_string(Offset));
            ASSERT_TRUE(std::equal(Reference.begin(), Reference.end(), Motion.begin() + Offset));
            ASSERT_TRUE(
                std::all_of(Motion.begin(), Motion.begin() + Offset, [](auto V) { return V == Guard; }));
            ASSERT_TRUE(std::all_of(
                Motion.begin() + Offset + Count, Motion.end(), [](auto V) { return V == Guard; }));
        }
    }
}

// The frame has 1001 x 7 = 7007 pixels, which is 875 groups of 8 and a tail of 7. Run gets it as
// one continuous row.
TEST_P(MotionKernelTest, EqualsReferenceOnAnOddSizedFrame)
{
    std::mt19937 Random(1001);
    std::vector<std::uint32_t> const Current = RandomPixels(1001 * 7, Random);
    std::vector<std::uint32_t> Previous = Current;
    // Small changes too, where the truncation of s / 3 matters most.
    for (std::size_t I = 0; I < Previous.size(); I += 2)
        Previous[I] ^= Random() & 0x03030303u;
    // Indices 1, 5, 9 and so on get new random values, while 3, 7, 11 and so on stay equal to
    // Current. With the even indices, changed by at most 3 a channel, each group of four mixes
    // small, arbitrary and zero differences.
    for (std::size_t I = 1; I < Previous.size(); I += 4)
        Previous[I] = Random();
    std::vector<std::uint32_t> Reference(Current.size());
    ComputeMotionReference(Current.data(), Previous.data(), Reference.data(), Reference.size());
    EXPECT_EQ(Run(Current, Previous), Reference);
}

TEST_P(MotionKernelTest, EqualsReferenceOnAnImageLargeEnoughToStream)
{
    // Large images are written with streaming stores, which need an aligned target: the target
    // starts one pixel past an aligned address and the count is odd.
    std::mt19937 Random(16);
    std::size_t const Count = StreamingStoreBytes / sizeof(std::uint32_t) + 13;
    std::vector<std::uint32_t> const Current = RandomPixels(Count, Random);
    std::vector<std::uint32_t> const Previous = RandomPixels(Count, Random);
    // One filler pixel stands before the target and one after it, to show a write outside the
    // Count pixels.
    std::vector<std::uint32_t> Motion(Count + 2, 0x12345678u);
    std::vector<std::uint32_t> Reference(Count);
    GetParam().Function(Current.data(), Previous.data(), Motion.data() + 1, Count);
    ComputeMotionReference(Current.data(), Previous.data(), Reference.data(), Count);
    EXPECT_TRUE(std::equal(Reference.begin(), Reference.end(), Motion.begin() + 1));
    EXPECT_EQ(Motion.front(), 0x12345678u);
    EXPECT_EQ(Motion.back(), 0x12345678u);
}

// The target may be exactly one of the two sources. This holds only if a kernel loads both inputs
// of a step before it stores that step's output. Reference is computed beforehand from the
// untouched frames.
TEST_P(MotionKernelTest, WorksInPlace)
{
    std::mt19937 Random(3);
    std::vector<std::uint32_t> const Current = RandomPixels(77, Random);
    std::vector<std::uint32_t> const Previous = RandomPixels(77, Random);
    std::vector<std::uint32_t> Reference(Current.size());
    ComputeMotionReference(Current.data(), Previous.data(), Reference.data(), Reference.size());
    std::vector<std::uint32_t> InCurrent = Current;
    GetParam().Function(InCurrent.data(), Previous.data(), InCurrent.data(), InCurrent.size());
    std::vector<std::uint32_t> InPrevious = Previous;
    GetParam().Function(Current.data(), InPrevious.data(), InPrevious.data(), InPrevious.size());
    EXPECT_EQ(InCurrent, Reference);
    EXPECT_EQ(InPrevious, Reference);
}

struct TNamedCase {
    char const* Name;
    std::uint32_t Current;
    std::uint32_t Previous;
    std::uint32_t Expected;
};

// The expected colours are written out as constants, so this test does not depend on
// ComputeMotionReference.
TEST_P(MotionKernelTest, GivesTheGreyOfTheNamedCases)
{
    // In the red case 0x7A - 0x16 = 100, and 100 / 3 = 33 = 0x21. A total difference of 2
    // truncates to level 0, so those cases stay black; 3 would be the first to give level 1.
    TNamedCase const Cases[] = {
        { "identical frames", 0xFF8040C0u, 0xFF8040C0u, 0xFF000000u },
        { "black to white", 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu },
        { "white to black", 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu },
        { "red up by 100", 0xFF7A1020u, 0xFF161020u, 0xFF212121u },
        { "green up by 2", 0xFF104220u, 0xFF104020u, 0xFF000000u },
        { "blue down by 2", 0xFF10401Eu, 0xFF104020u, 0xFF000000u },
        { "alpha alone", 0x00336699u, 0xFF336699u, 0xFF000000u },
    };
    for (TNamedCase const& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // 37 pixels: a full vector round and a tail.
        std::vector<std::uint32_t> const Motion = Run(
            std::vector<std::uint32_t>(37, Case.Current), std::vector<std::uint32_t>(37, Case.Previous));
        EXPECT_EQ(Motion, std::vector<std::uint32_t>(37, Case.Expected));
    }
}

// The last argument names the tests after the variant instead of its index. GoogleTest requires
// such names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Variants, MotionKernelTest,
    testing::Values(TVariant { "Dispatched", ComputeMotion, false },
        TVariant { "Sse2", ComputeMotionSse2, false }, TVariant { "Avx2", ComputeMotionAvx2, true }),
    [](testing::TestParamInfo<TVariant> const& Info) { return std::string(Info.param.Name); });

// The grey variants write the grey level v of the definition, one byte a pixel: for every channel
// sum, and for every length and start offset around the vector widths, with nothing written around
// the pixels; the storing row also stores the row, mirrored or not.
TEST(MotionGrey, EqualsTheLevelOfTheReference)
{
    using TGreyFunction = void (*)(std::uint32_t const*, std::uint32_t const*, std::uint8_t*, std::size_t);
    struct TGreyVariant {
        char const* Name;
        TGreyFunction Function;
        bool NeedsAvx2;
    };
    // The reference grey function is in the list too, so it is held to the same sums as the vector
    // variants.
    TGreyVariant const Variants[]
        = { { "Dispatched", ComputeMotionGrey, false }, { "Reference", ComputeMotionGreyReference, false },
              { "Sse2", ComputeMotionGreySse2, false }, { "Avx2", ComputeMotionGreyAvx2, true } };
    TSumCase const Sums = EverySum();
    std::mt19937 Random(8);
    constexpr std::uint8_t Guard = 0xA5;
    for (TGreyVariant const& Variant : Variants) {
        // This is a plain loop over the variants, so it moves on to the next one; a skip here
        // would end the test for the remaining variants as well.
        if (Variant.NeedsAvx2 && !CpuHasAvx2())
            continue;
        SCOPED_TRACE(Variant.Name);
        // These levels are compared with the sum itself, without the reference: a sum of 299 must
        // give 99.
        std::vector<std::uint8_t> Levels(Sums.Sum.size());
        Variant.Function(Sums.Brighter.data(), Sums.Darker.data(), Levels.data(), Levels.size());
        for (std::size_t I = 0; I < Levels.size(); ++I)
            ASSERT_EQ(Levels[I], Sums.Sum[I] / 3) << "sum " << Sums.Sum[I];
        for (std::size_t Count = 1; Count <= 67; ++Count)
            for (std::size_t Offset = 0; Offset < 8; ++Offset) {
                std::vector<std::uint32_t> const Current = RandomPixels(Count, Random);
                std::vector<std::uint32_t> const Previous = RandomPixels(Count, Random);
                std::vector<std::uint32_t> Reference(Count);
                ComputeMotionReference(Current.data(), Previous.data(), Reference.data(), Count);
                // Only the target is shifted here; both sources start at the beginning of their
                // buffers. The 16 guard bytes after the pixels take in a 16-byte store that starts
                // right behind the last one.
                std::vector<std::uint8_t> Motion(Offset + Count + 16, Guard);
                Variant.Function(Current.data(), Previous.data(), Motion.data() + Offset, Count);
                SCOPED_TRACE("count " + std::to_string(Count) + ", offset " + std::to_string(Offset));
                // The reference repeats the level in its three colour bytes, so the lowest byte
                // alone is the level expected here.
                for (std::size_t I = 0; I < Count; ++I)
                    ASSERT_EQ(Motion[Offset + I], Reference[I] & 0xFF) << "pixel " << I;
                ASSERT_TRUE(
                    std::all_of(Motion.begin(), Motion.begin() + Offset, [](auto V) { return V == Guard; }));
                ASSERT_TRUE(std::all_of(
                    Motion.begin() + Offset + Count, Motion.end(), [](auto V) { return V == Guard; }));
            }
    }
}

// One call has to do two jobs: write the source row to Current, reversed if asked, and write the
// grey motion of that stored row against Previous.
TEST(MotionGrey, StoringRowEqualsTheStoreThenTheReference)
{
    using TStoringGrey = void (*)(std::uint32_t const*, bool, std::uint32_t*, std::uint32_t const*,
        std::uint8_t*, std::size_t, std::uint32_t const*);
    struct TStoringVariant {
        char const* Name;
        TStoringGrey Function;
        bool NeedsAvx2;
    };
    TStoringVariant const Variants[] = { { "Dispatched", ComputeMotionStoringRowGrey, false },
        { "Avx2", ComputeMotionStoringRowGreyAvx2, true } };
    std::mt19937 Random(12);
    // The rows are longer than the largest width, 190; each round uses their first Width pixels.
    std::vector<std::uint32_t> const Source = RandomPixels(200, Random);
    std::vector<std::uint32_t> const Previous = RandomPixels(200, Random);
    for (TStoringVariant const& Variant : Variants) {
        if (Variant.NeedsAvx2 && !CpuHasAvx2())
            continue;
        // The widths lie on and around 16, 32 and 64, with 1 and 7 for rows shorter than a vector.
        for (std::size_t Width : { 1, 7, 15, 16, 17, 31, 32, 33, 64, 67, 190 })
            for (std::size_t Offset = 0; Offset < 8; ++Offset)
                for (bool const Mirror : { false, true }) {
                    std::vector<std::uint32_t> Expected(Width), Reference(Width);
                    // Mirroring reverses just the Width pixels in use: at width 7, Expected[0] is
                    // Source[6]. Previous is not reversed, so the motion compares the row as
                    // stored, Expected[I] with Previous[I].
                    if (Mirror)
                        std::reverse_copy(Source.begin(), Source.begin() + Width, Expected.begin());
                    else
                        std::copy(Source.begin(), Source.begin() + Width, Expected.begin());
                    ComputeMotionReference(Expected.data(), Previous.data(), Reference.data(), Width);
                    // The largest offset and width end at 7 + 190 = 197, leaving at least 11
                    // elements behind the row. Both arrays are made anew and zeroed for each
                    // combination, so a nonzero element outside the row comes from this call.
                    std::array<std::uint32_t, 208> Current {};
                    std::array<std::uint8_t, 208> Motion {};
                    Variant.Function(Source.data(), Mirror, Current.data() + Offset, Previous.data(),
                        Motion.data() + Offset, Width, Previous.data());
                    SCOPED_TRACE(std::string(Variant.Name) + " width " + std::to_string(Width) + " offset "
                        + std::to_string(Offset) + (Mirror ? " mirrored" : ""));
                    // The stored row must match in all 32 bits, so alpha has to be copied along
                    // with the colours.
                    ASSERT_TRUE(std::equal(Expected.begin(), Expected.end(), Current.begin() + Offset));
                    for (std::size_t I = 0; I < Width; ++I)
                        ASSERT_EQ(Motion[Offset + I], Reference[I] & 0xFF) << "pixel " << I;
                    ASSERT_TRUE(std::all_of(
                        Current.begin(), Current.begin() + Offset, [](auto V) { return V == 0; }));
                    ASSERT_TRUE(std::all_of(
                        Current.begin() + Offset + Width, Current.end(), [](auto V) { return V == 0; }));
                    ASSERT_TRUE(
                        std::all_of(Motion.begin(), Motion.begin() + Offset, [](auto V) { return V == 0; }));
                    ASSERT_TRUE(std::all_of(
                        Motion.begin() + Offset + Width, Motion.end(), [](auto V) { return V == 0; }));
                }
    }
}

} // namespace
} // namespace Zelvane
