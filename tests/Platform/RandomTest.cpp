// The engine generator against a plain reference of the same WELL512a steps, and its ranges.
#include "Platform/Random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// A direct transcription of the generator: seeding by the 214013/2531011 sequence, then WELL512a.
struct ReferenceWell
{
    // Sixteen words of state; the index i below marks the current word and moves down by one on
    // each draw.
    uint32_t s[16];
    uint32_t i = 0;
    uint32_t k;

    // The seed itself is not stored: w is replaced by its own 15-bit result each round, so every
    // starting word is at most 0x7FFF. Seed 0 gives 2531011 >> 16 = 38, then (38 * 214013 +
    // 2531011) >> 16 = 162.
    ReferenceWell(int32_t seed, uint32_t constant) : k(constant)
    {
        uint32_t w = uint32_t(seed);
        for (int n = 0; n < 16; ++n)
        {
            w = ((w * 214013u + 2531011u) >> 16) & 0x7FFFu;
            s[n] = w;
        }
    }

    uint32_t Next()
    {
        uint32_t a = s[i];
        uint32_t c = s[(i + 13) & 15];
        uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
        c = s[(i + 9) & 15];
        c ^= (c >> 11);
        // The new word must be stored before i moves, since d is built from it and the next lines
        // work on the neighbouring word.
        a = s[i] = b ^ c;
        uint32_t d = a ^ ((a << 5) & k);
        // Adding 15 modulo 16 steps back by one, so index 0 wraps to 15.
        i = (i + 15) & 15;
        a = s[i];
        s[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
        return s[i];
    }
};

class RandomTest : public ::testing::Test
{
protected:
    // The generator is shared by the whole process, so the version switch and seed a test leaves
    // behind would otherwise change the numbers of later tests.
    void TearDown() override
    {
        Random_UseOldVersion(false);
        Random_Seed(0);
    }
};
} // namespace

TEST_F(RandomTest, SeedZeroGivesTheKnownStateAndFirstNumber)
{
    ReferenceWell reference(0, 0xDA442D24u);
    EXPECT_EQ(reference.s[0], 38u);
    EXPECT_EQ(reference.s[1], 162u);
    EXPECT_EQ(reference.s[2], 567u);
    EXPECT_EQ(reference.s[3], 1890u);

    EXPECT_EQ(Random_Seed(0), 0);
    EXPECT_EQ(Random_Next(), 0x27C5F82Du);
    EXPECT_EQ(Random_GetSeed(), 0);
}

TEST_F(RandomTest, SequencesFollowTheReferenceForSeveralSeedsAndBothConstants)
{
    for (bool old : {false, true})
        for (int32_t seed : {0, 1, 12345, -1, 2101988, INT32_MIN})
        {
            Random_UseOldVersion(old);
            Random_Seed(seed);
            ReferenceWell reference(seed, old ? 0xDA442D20u : 0xDA442D24u);
            for (int n = 0; n < 100; ++n)
                ASSERT_EQ(Random_Next(), reference.Next()) << "seed " << seed << " old " << old << " draw " << n;
            EXPECT_EQ(Random_GetSeed(), seed);
        }
}

TEST_F(RandomTest, RealAndIntStayInRangeAndUseTheNextNumber)
{
    Random_Seed(99);
    ReferenceWell reference(99, 0xDA442D24u);
    // Each round makes three draws from both generators in the same order; one missed draw would
    // put all later comparisons out of step.
    for (int n = 0; n < 2000; ++n)
    {
        const double r = Random_Real(1);
        // The divisor is 2^32, so even the largest draw, 4294967295, stays below 1, and a double
        // holds the quotient exactly.
        EXPECT_EQ(r, double(reference.Next()) / 4294967296.0);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);

        // A negative bound counts by its size: -6 gives 0 to 5.
        const int32_t i = Random_Int(-6);
        EXPECT_EQ(uint32_t(i), reference.Next() % 6u);
        ASSERT_GE(i, 0);
        ASSERT_LE(i, 5);

        EXPECT_EQ(Random_Real(10), 10 * (double(reference.Next()) / 4294967296.0));
    }
}

TEST_F(RandomTest, IntOfTheExtremeBounds)
{
    Random_Seed(3);
    ReferenceWell reference(3, 0xDA442D24u);
    // The size of INT32_MIN is 2^31, which no int32_t holds, so the remainder is taken unsigned;
    // at most 0x7FFFFFFF is left, which fits again.
    EXPECT_EQ(Random_Int(INT32_MIN), int32_t(reference.Next() % 0x80000000u));
    EXPECT_EQ(Random_Int(1), 0);
    // A bound of 1 can only give 0 but still uses up a number, so the reference has to skip one.
    reference.Next();
    EXPECT_EQ(Random_Int(INT32_MAX), int32_t(reference.Next() % 0x7FFFFFFFu));
}

TEST_F(RandomTest, IntOfZeroAnswersZeroWithoutDrawing)
{
    Random_Seed(5);
    ReferenceWell reference(5, 0xDA442D24u);
    EXPECT_EQ(Random_Int(0), 0);
    EXPECT_EQ(Random_Next(), reference.Next());
}
