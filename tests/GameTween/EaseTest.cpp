// The 31 easing curves as a tween sees them through the script table: where each starts and ends, its
// middle, the families whose ends differ (Expo) and the shapes that leave the range (Back, Elastic).
#include "tests/GameTween/TweenWorld.h"
#include "tests/fixtures/ErrorReport.h"

#include <cmath>

using namespace Game;

// Runs the easing scripts through the script table and compares their results with values worked
// out from the formulas. The helper passes time, start, change and duration to one script; with
// its defaults an ease goes from 10 to 30 over 4, so a time of 2 is the middle. The tests check
// ends, middles and second halves, then the curves that leave the range, the exact constants, the
// two other ways of calling an ease, and the square root of the circular curve.
class Ease : public TweenWorld
{
protected:
    double At(int32_t ease, double t, double b = 10, double c = 20, double d = 4)
    {
        return Run(ease, {t, b, c, d}).Real();
    }
};

TEST_F(Ease, EveryEaseStartsAtTheStartAndEndsAtTheDestination)
{
    // The loop walks script indices, so it relies on the eases being numbered without a gap from
    // EaseLinear to EaseInOutBounce.
    for (int32_t ease = Script::EaseLinear; ease <= Script::EaseInOutBounce; ++ease)
    {
        // Expo has no special case at its ends: at time 0 EaseInExpo gives 10 + 20 / 1024, about
        // 10.0195, which is far outside the tolerance.
        if (ease >= Script::EaseInExpo && ease <= Script::EaseInOutExpo) continue;
        EXPECT_NEAR(At(ease, 0), 10, 1e-9) << "ease " << ease;
        EXPECT_NEAR(At(ease, 4), 30, 1e-9) << "ease " << ease;
    }
}

TEST_F(Ease, MiddlesFollowTheirFormulas)
{
    const struct
    {
        // Half the duration gives a fraction of 0.5, so EaseInCubic expects 0.125 of the change.
        // EaseInOutQuad at 1 is halfway through its first half: 0.5 squared times half the change
        // is 2.5, giving 12.5.
        int32_t ease;
        double t, expected;
    } cases[] = {
        {Script::EaseLinear, 1, 15},
        {Script::EaseInQuad, 2, 10 + 20 * 0.25},
        {Script::EaseOutQuad, 2, 10 + 20 * 0.75},
        {Script::EaseInOutQuad, 2, 20},
        {Script::EaseInOutQuad, 1, 10 + 20 * 0.5 * 0.25},
        {Script::EaseInCubic, 2, 10 + 20 * 0.125},
        {Script::EaseOutCubic, 2, 10 + 20 * 0.875},
        {Script::EaseInOutCubic, 2, 20},
        {Script::EaseInQuart, 2, 10 + 20 * 0.0625},
        {Script::EaseOutQuart, 2, 10 + 20 * 0.9375},
        {Script::EaseInOutQuart, 2, 20},
        {Script::EaseInQuint, 2, 10 + 20 * 0.03125},
        {Script::EaseOutQuint, 2, 10 + 20 * 0.96875},
        {Script::EaseInOutQuint, 2, 20},
        {Script::EaseInSine, 2, 10 + 20 * (1 - std::cos(0.5 * 1.5707963267949))},
        {Script::EaseOutSine, 2, 10 + 20 * std::sin(0.5 * 1.5707963267949)},
        {Script::EaseInOutSine, 2, 20},
        {Script::EaseInCirc, 2, 10 + 20 * (1 - std::sqrt(0.75))},
        {Script::EaseOutCirc, 2, 10 + 20 * std::sqrt(0.75)},
        {Script::EaseInOutCirc, 2, 20},
        {Script::EaseInExpo, 2, 10 + 20 * std::pow(2, -5)},
        {Script::EaseOutExpo, 2, 10 + 20 * (1 - std::pow(2, -5))},
        {Script::EaseInOutExpo, 2, 20},
        {Script::EaseInOutBack, 2, 20},
        {Script::EaseOutBounce, 1, 10 + 20 * 7.5625 * 0.0625},
        {Script::EaseInOutBounce, 2, 20},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(At(c.ease, c.t), c.expected, 1e-9) << "ease " << c.ease << " at " << c.t;
}

TEST_F(Ease, SecondHalvesOvershootsAndSpringsFollowTheirConstants)
{
    // Start 10, change 20, duration 4: the second halves at t = 3, the Back overshoot 1.70158 (times 1.525
    // for InOut), and the Elastic periods 0.3 and 0.45 of the duration with the change as amplitude.
    const struct
    {
        // The change varies here because Elastic takes its amplitude from it: turning 20 into -20
        // must flip the swing about the start.
        int32_t ease;
        double t, c, expected;
    } cases[] = {
        {Script::EaseInOutQuad, 3, 20, 27.5},
        {Script::EaseInOutCubic, 3, 20, 28.75},
        {Script::EaseInOutQuart, 3, 20, 29.375},
        {Script::EaseInOutQuint, 3, 20, 29.6875},
        {Script::EaseInOutSine, 3, 20, 10 + 10 * (1 + std::sqrt(0.5))},
        {Script::EaseInOutCirc, 3, 20, 20 + 10 * std::sqrt(0.75)},
        {Script::EaseInOutExpo, 3, 20, 29.6875},
        {Script::EaseInOutExpo, 1, 20, 10.3125},
        {Script::EaseInBack, 1, 20, 8.71726875},
        {Script::EaseOutBack, 3, 20, 31.28273125},
        {Script::EaseInOutBack, 1, 20, 8.0063631250},
        {Script::EaseInOutBack, 3, 20, 31.9936368750},
        {Script::EaseInElastic, 1, 20, 10 - 20 * std::pow(2, -7.5)},
        {Script::EaseInElastic, 1, -20, 10 + 20 * std::pow(2, -7.5)},
        {Script::EaseOutElastic, 1, 20, 30 - 10 * std::pow(2, -2.5)},
        {Script::EaseInOutElastic, 1, 20, 10 + 0.3125 * std::sin(0.7222222222222222 * 3.14159265358979)},
        {Script::EaseInOutElastic, 3, 20, 30 - 0.3125 * std::sin(0.7222222222222222 * 3.14159265358979)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(At(c.ease, c.t, 10, c.c), c.expected, 1e-9) << "ease " << c.ease << " at " << c.t;
}

TEST_F(Ease, TheExpoFamilyHasNoEndPointCases)
{
    // The change of 1024 cancels the factor 2 to the power -10, so what is left over at the ends
    // is exactly 1.
    EXPECT_DOUBLE_EQ(At(Script::EaseInExpo, 0, 0, 1024, 4), 1);
    EXPECT_DOUBLE_EQ(At(Script::EaseOutExpo, 4, 0, 1024, 4), 1023);
    // Each half covers half the change, so 2048 is needed to get the same leftover of 1.
    EXPECT_DOUBLE_EQ(At(Script::EaseInOutExpo, 0, 0, 2048, 4), 1);
    EXPECT_DOUBLE_EQ(At(Script::EaseInOutExpo, 4, 0, 2048, 4), 2047);
}

TEST_F(Ease, TheLibrarysOwnPiDecimalsAreUsed)
{
    // cos of the 15-digit half pi is not quite 0.
    EXPECT_EQ(At(Script::EaseInSine, 4, 0, 1, 4), 1 - std::cos(1.5707963267949));
    // The rounded constant lies slightly above half pi, so its cosine is a tiny negative number
    // and the result is a little over 1.
    EXPECT_NE(At(Script::EaseInSine, 4, 0, 1, 4), 1.0);
}

TEST_F(Ease, BackAndElasticLeaveTheRangeAndElasticWithoutChangeStaysPut)
{
    // At a tenth of the duration the Back factor is 0.01 * (0.270158 - 1.70158), which is
    // negative, so the value is about 9.71.
    EXPECT_LT(At(Script::EaseInBack, 0.4), 10) << "backs up first";
    EXPECT_GT(At(Script::EaseOutBack, 3.2), 30) << "overshoots before settling";
    bool above = false;
    // One sample above 30 is enough, so the rounding that builds up in t does not matter.
    for (double t = 0.1; t < 4; t += 0.1)
        above = above || At(Script::EaseOutElastic, t) > 30;
    EXPECT_TRUE(above);
    // The comparison is exact: with no change, the spring must add nothing at the ends or in
    // between.
    for (int32_t ease : {Script::EaseInElastic, Script::EaseOutElastic, Script::EaseInOutElastic})
        for (double t : {0.0, 0.7, 2.0, 3.3, 4.0})
            EXPECT_EQ(At(ease, t, 5, 0, 4), 5) << ease << " at " << t;
}

TEST_F(Ease, BounceTouchesTheDestinationAtEachBreakpointAndMirrorsIn)
{
    // Start 0, change 1 and duration 1 make the time the fraction itself. The breakpoints are
    // 4/11, 8/11 and 10/11, and 7.5625 * (4/11)^2 is 1.
    for (double u : {0.363636363636364, 0.727272727272727, 0.909090909090909})
        EXPECT_NEAR(At(Script::EaseOutBounce, u, 0, 1, 1), 1, 1e-9) << u;
    const struct
    {
        // Each later arc is a parabola around its own centre, raised by a floor: at 0.5 the centre
        // is 6/11 and the value is 0.015625 + 0.75.
        double u, value;
    } between[] = {{0.5, 7.5625 * (0.5 - 0.545454545454545) * (0.5 - 0.545454545454545) + 0.75},
                   {0.8, 7.5625 * (0.8 - 0.818181818181818) * (0.8 - 0.818181818181818) + 0.9375},
                   {0.95, 7.5625 * (0.95 - 0.954545454545455) * (0.95 - 0.954545454545455) + 0.984375}};
    for (const auto& b : between)
        EXPECT_NEAR(At(Script::EaseOutBounce, b.u, 0, 1, 1), b.value, 1e-12) << b.u;
    // The way in is the way out run backwards and taken from the change; the start of 10 is added
    // last because the mirrored call starts at 0.
    for (double t : {0.3, 1.7, 2.9})
        EXPECT_NEAR(At(Script::EaseInBounce, t), 20 - At(Script::EaseOutBounce, 4 - t, 0, 20, 4) + 10, 1e-12) << t;
    EXPECT_NEAR(At(Script::EaseInOutBounce, 2, 0, 1, 4), 0.5, 1e-12);
}

TEST_F(Ease, EaseBetweenTwoValuesAndTheDirectCallAgree)
{
    // The second argument here is a destination, not a change: halfway from 10 to 20 is 15.
    EXPECT_EQ(Run(Script::Ease, {10, 20, 0.5, Script::EaseLinear}).Real(), 15);
    // Adding 0.9 to the index shows that its fraction is dropped, since rounding would pick the
    // next ease.
    for (int32_t ease = Script::EaseLinear; ease <= Script::EaseInOutBounce; ++ease)
        EXPECT_EQ(Run(Script::TVTS_Optimised_Ease, {ease + 0.9, 1.3, 10, 20, 4}).Real(), At(ease, 1.3)) << ease;
    Value untouched = Run(Script::TVTS_Optimised_Ease, {Script::Default_Property_Setters, 1, 2, 3, 4});
    EXPECT_EQ(untouched.Real(), 0) << "an index outside the ease table gives nothing";
}

// A time a hair before the middle of EaseInOutCirc (within the comparison's tolerance, as a sum of frame times
// gives it) takes the second half and gives the middle value, without taking the square root of a negative
// number; only a time outside the run reports that.
TEST_F(Ease, InOutCircJustBeforeItsMiddleGivesTheMiddleWithoutAReport)
{
    CaughtErrors errors;
    for (const double t : {0.4999999999999998, 0.49999999999999989, 0.49999999999, 0.5})
    {
        EXPECT_DOUBLE_EQ(At(Script::EaseInOutCirc, t, 0, 100, 1), 50) << t;
        EXPECT_TRUE(Fixture::Reported("")) << t;
    }
    // Over half the duration 1.6 becomes 3.2; less 2 that is 1.2, and 1 - 1.44 is below zero.
    At(Script::EaseInOutCirc, 1.6, 0, 100, 1);
    EXPECT_TRUE(Fixture::Reported("Cannot apply sqrt to negative number.")) << "past the run";
}
