#include "Win32/Splash.h"

#include <gtest/gtest.h>

namespace
{
TEST(Splash, PictureKeepsItsAspectRatioCentredInTheWindow)
{
    struct Case
    {
        float windowW, windowH, pictureW, pictureH;
        SplashRect expected;
    };
    const Case cases[] = {
        {800, 600, 400, 400, {0.125f, 0.0f, 0.875f, 1.0f}}, // wider window: bars at the sides
        {600, 800, 400, 400, {0.0f, 0.125f, 1.0f, 0.875f}}, // taller window: bars above and below
        {640, 480, 320, 240, {0.0f, 0.0f, 1.0f, 1.0f}},     // same aspect: the whole window
        {640, 480, 0, 240, {0.0f, 0.0f, 1.0f, 1.0f}},       // an empty picture does not divide by zero
    };
    for (const Case& c : cases)
    {
        SplashRect r = Splash_Placement(c.windowW, c.windowH, c.pictureW, c.pictureH);
        EXPECT_FLOAT_EQ(r.left, c.expected.left);
        EXPECT_FLOAT_EQ(r.top, c.expected.top);
        EXPECT_FLOAT_EQ(r.right, c.expected.right);
        EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom);
    }
}
} // namespace
