// Colour arithmetic, the draw state the built-ins keep, and calls that pass fewer arguments than a built-in
// reads.
#include "tests/GraphicsFunctions/GraphicsCall.h"

#include "Files/Graphics_API/Colour.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/DisplayModes.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Sprite/Sprite_Vector.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using GraphicsCall::Call;
using GraphicsCall::R;

TEST(GraphicsColour, ComponentsCombineIn32BitsWithoutClamping)
{
    struct Case
    {
        double r, g, b, expected;
    } cases[] = {
        {255, 128, 0, 33023},
        {300, 0, 0, 300},
        {0, 0, 255, 16711680},
        {0, 0, 256, 16777216},
        // Wraps in 32 bits and answers the signed result.
        {0, 0, 32768, -2147483648.0},
        {-1, 0, 0, -1},
        {255, 255, 65535, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call("make_colour_rgb", {R(c.r), R(c.g), R(c.b)}).Real(), c.expected)
            << c.r << ", " << c.g << ", " << c.b;
    EXPECT_EQ(Colour_MakeRGB(255, 128, 0), 33023);
}

TEST(GraphicsColour, ComponentGettersKeepTheSignOfANegativeColour)
{
    struct Case
    {
        const char* name;
        double colour, expected;
    } cases[] = {
        {"colour_get_red", -1, -1},         {"colour_get_red", 33023, 255},
        {"colour_get_green", 33023, 128},   {"colour_get_blue", 16711680, 255},
        {"colour_get_blue", -16777216, 0},  {"colour_get_green", -256, -1},
        {"color_get_blue", -65536, -1},     {"colour_get_red", 4294967295.0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.name, {R(c.colour)}).Real(), c.expected) << c.name << "(" << c.colour << ")";
}

TEST(GraphicsColour, HsvRoundTripAndMergeAnswerUnsignedNumbers)
{
    const double red = Call("make_colour_hsv", {R(0), R(255), R(255)}).Real();
    EXPECT_EQ(red, 255);
    // Only the low byte of each component counts.
    EXPECT_EQ(Call("make_colour_hsv", {R(256), R(255 + 256), R(255)}).Real(), 255);
    EXPECT_EQ(Call("colour_get_saturation", {R(255)}).Real(), 255);
    EXPECT_EQ(Call("colour_get_value", {R(255)}).Real(), 255);
    EXPECT_EQ(Call("colour_get_hue", {R(255)}).Real(), 0);
    EXPECT_EQ(Call("merge_colour", {R(255), R(65280), R(0.5)}).Real(), double(Colour_Merge(255, 65280, 0.5)));
    EXPECT_GE(Call("merge_colour", {R(-1), R(-1), R(0)}).Real(), 0.0);
    // Weights far outside 0..1 hold every channel at its end instead of wrapping.
    for (double t : {1e17, 1e20, 1e300})
    {
        EXPECT_EQ(Call("merge_colour", {R(0), R(0xFFFFFF), R(t)}).Real(), 0xFFFFFF) << t;
        EXPECT_EQ(Call("merge_colour", {R(0xFFFFFF), R(0), R(-t)}).Real(), 0xFFFFFF) << -t;
        EXPECT_EQ(Call("merge_colour", {R(0xFFFFFF), R(0), R(t)}).Real(), 0) << t;
    }
    // Beyond the float range each channel runs to the end its merge heads for, whatever colour it starts from;
    // a channel both colours share keeps it.
    for (double t : {1e39, 1e300})
    {
        EXPECT_EQ(Call("merge_colour", {R(0xC8C8C8), R(0x646464), R(t)}).Real(), 0) << t;
        EXPECT_EQ(Call("merge_colour", {R(0xC8C8C8), R(0x646464), R(-t)}).Real(), 0xFFFFFF) << -t;
        EXPECT_EQ(Call("merge_colour", {R(0x10FF20), R(0x30FF00), R(t)}).Real(), 0xFFFF00) << t;
        EXPECT_EQ(Call("merge_colour", {R(0x10FF20), R(0x30FF00), R(-t)}).Real(), 0x00FFFF) << -t;
    }
}

// Text drawn in one colour per edge skips the merge: a colour merged with itself must be that colour, less its
// top byte, at every weight a line spreads (0 to 1, a hair past 1 from rounding).
TEST(GraphicsState, AColourMergedWithItselfStaysItself)
{
    for (uint32_t colour : {0x00000000u, 0xFF000000u, 0x80FFFFFFu, 0x12345678u, 0xFF7F7F7Fu, 0x00010203u, 0xFFFEFDFCu})
        for (int32_t step = 0; step <= 1000; ++step)
            for (double t : {step / 1000.0, std::nextafter(step / 1000.0, 2.0), double(float(step) / 1000.0f)})
                ASSERT_EQ(Colour_Merge(colour, colour, t), colour & 0xFFFFFFu) << std::hex << colour << " " << t;
}

TEST(GraphicsState, VectorAntiAliasLevelIsClampedToUnit)
{
    const double cases[][2] = {{-3, 0}, {7, 1}, {0.25, 0.25}, {NAN, 0}};
    for (const auto& c : cases)
    {
        Call("draw_set_swf_aa_level", {R(c[0])});
        EXPECT_FLOAT_EQ(g_VectorAntiAliasLevel, float(c[1])) << c[0];
        EXPECT_FLOAT_EQ(float(Call("draw_get_swf_aa_level", {}).Real()), float(c[1]));
    }
    Call("draw_enable_swf_aa", {R(1)});
    EXPECT_TRUE(g_VectorAntiAlias);
    Call("draw_enable_swf_aa", {R(0)});
    EXPECT_FALSE(g_VectorAntiAlias);
    Call("draw_set_swf_aa_level", {R(1)});

    // A game started by a game change draws its vector sprites as a new process does.
    Call("draw_enable_swf_aa", {R(1)});
    Call("draw_set_swf_aa_level", {R(0.25)});
    Vector_ResetSettings();
    EXPECT_FALSE(g_VectorAntiAlias);
    EXPECT_FLOAT_EQ(float(Call("draw_get_swf_aa_level", {}).Real()), 1.0f);
}

TEST(GraphicsState, AnUnknownVertexBufferMethodChangesNothing)
{
    Call("display_set_windows_vertex_buffer_method", {R(1)});
    EXPECT_EQ(Call("display_get_windows_vertex_buffer_method", {}).Real(), 1);
    Call("display_set_windows_vertex_buffer_method", {R(5)});
    EXPECT_EQ(Call("display_get_windows_vertex_buffer_method", {}).Real(), 1);
    // A method that is no whole number of 32 bits is no method either, not method 0 or the one its low bits name.
    for (const RValue& other : {R(std::nan("")), R(INFINITY), Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 2)})
    {
        Call("display_set_windows_vertex_buffer_method", {other});
        EXPECT_EQ(Call("display_get_windows_vertex_buffer_method", {}).Real(), 1);
    }
    Call("display_set_windows_vertex_buffer_method", {R(0)});
    EXPECT_EQ(Call("display_get_windows_vertex_buffer_method", {}).Real(), 0);
}

TEST(GraphicsState, VertexBufferMethodNumbersTheBatcherSwitches)
{
    struct Case
    {
        bool singleBuffer, fromMemory;
        double method;
    } cases[] = {{true, false, 0}, {true, true, 0}, {false, false, 1}, {false, true, 2}};
    for (const Case& c : cases)
    {
        g_SingleVertexBuffer = c.singleBuffer;
        g_NoVertexBuffer = c.fromMemory;
        EXPECT_EQ(Call("display_get_windows_vertex_buffer_method", {}).Real(), c.method)
            << "single " << c.singleBuffer << ", from memory " << c.fromMemory;
    }
    g_SingleVertexBuffer = true;
    g_NoVertexBuffer = false;
}

TEST(GraphicsState, AlternateSyncAndDisplayResetAskForADeviceResetNextFrame)
{
    g_DisplayChangeCountdown = 0;
    Call("display_set_windows_alternate_sync", {R(1)});
    EXPECT_EQ(Call("display_get_windows_alternate_sync", {}).Real(), 1);
    EXPECT_EQ(g_DisplayChangeCountdown, 1);
    Call("display_set_windows_alternate_sync", {R(0)});
    g_DisplayChangeCountdown = 0;
    // The antialias level is its low byte; the registered count is 1, so vsync may be missing.
    Call("display_reset", {R(258)});
    EXPECT_EQ(g_MultisampleLevel, 2);
    EXPECT_FALSE(g_VSync);
    EXPECT_EQ(g_DisplayChangeCountdown, 1);
    g_DisplayChangeCountdown = 0;
}

// Built-ins registered with fewer arguments than they read, and calls with none at all: nothing past the
// arguments passed is read (the address sanitizer watches the exact-size argument array).
class GraphicsArguments : public GraphicsCall::ErrorLog
{
};

TEST_F(GraphicsArguments, ShortCallsReadNothingPastTheArgumentsPassed)
{
    const char* names[] = {"display_reset",  "background_get_uvs", "make_colour_rgb", "colour_get_red",
                           "merge_colour",   "window_get_visible_rects", "tile_get_ids_at_depth", "surface_resize"};
    for (const char* name : names)
    {
        g_DisplayChangeCountdown = 0;
        GraphicsCall::Result r = Call(name, {R(1)});
        (void)r;
    }
    g_DisplayChangeCountdown = 0;
    EXPECT_EQ(Call("make_colour_rgb", {R(7)}).Real(), 7);
    EXPECT_EQ(Call("make_colour_rgb", {}).Real(), 0);
}

TEST(GraphicsColour, AColourWithAlphaBitsKeepsItsLowBytes)
{
    Call("draw_set_colour", {R(4294967295.0)});
    EXPECT_EQ(Call("draw_get_colour", {}).Real(), 16777215);
    Call("draw_set_colour", {R(-1)});
    EXPECT_EQ(Call("draw_get_colour", {}).Real(), 16777215);
    Call("draw_set_colour", {R(0)});
    // The window's colour likewise: one with its alpha byte set (0xFF123456) keeps its low three bytes.
    const double before = Call("window_get_colour", {}).Real();
    Call("window_set_colour", {R(4279383126.0)});
    EXPECT_EQ(Call("window_get_colour", {}).Real(), double(0x123456));
    Call("window_set_colour", {R(before)});
}

// A segment count past the integer range, as a real or as a 64-bit integer, is held at the finest precision, as
// every count above 64 is, where it was read as the lowest integer or by its low bits.
TEST(GraphicsState, ACirclePrecisionPastTheIntegerRangeIsTheFinest)
{
    struct Case
    {
        RValue segments;
        int32_t expected;
    } cases[] = {
        {R(1e10), 64},
        {R(-1e10), 4},
        {R(100), 64},
        {Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 8), 64},
        {Fixture::Kind(VALUE_INT64, -(int64_t{1} << 32) + 64), 4},
        {R(30), 28},
    };
    for (const Case& c : cases)
    {
        Call("draw_set_circle_precision", {c.segments});
        EXPECT_EQ(Draw_GetCirclePrecision(), c.expected) << c.segments.val << " / " << c.segments.v64;
    }
    Call("draw_set_circle_precision", {R(24)});
}

// A sampler stage given as NaN, an infinity or a 64-bit integer past 32 bits names no stage, as one beyond 7 does,
// where it was read as stage 0 or by its low bits.
TEST(GraphicsState, ASamplerStageThatIsNoWholeNumberOf32BitsIsNoStage)
{
    bool repeat[8], interpolate[8];
    std::copy(std::begin(g_StageRepeat), std::end(g_StageRepeat), repeat);
    std::copy(std::begin(g_StageInterpolate), std::end(g_StageInterpolate), interpolate);
    const RValue stages[] = {R(std::nan("")), R(INFINITY), Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 1)};
    for (const RValue& stage : stages)
    {
        Graphics_SetTextureRepeat(false);
        Graphics_SetTextureInterpolation(false);
        Call("texture_set_repeat_ext", {stage, R(1)});
        Call("texture_set_interpolation_ext", {stage, R(1)});
        for (int32_t i = 0; i < 8; ++i)
        {
            EXPECT_FALSE(g_StageRepeat[i]) << "stage " << i << " of " << stage.val << " / " << stage.v64;
            EXPECT_FALSE(g_StageInterpolate[i]) << "stage " << i << " of " << stage.val << " / " << stage.v64;
        }
    }
    // A stage as a 64-bit integer within 32 bits is that stage.
    Call("texture_set_repeat_ext", {Fixture::Kind(VALUE_INT64, 3), R(1)});
    EXPECT_TRUE(g_StageRepeat[3]);
    for (int32_t i = 0; i < 8; ++i)
    {
        Graphics_SetTextureRepeatExt(i, repeat[i]);
        Graphics_SetTextureInterpolationExt(i, interpolate[i]);
    }
}

// A window side or size limit past the integer range, as a real or as a 64-bit integer, is held at the range's
// end, where it was dropped (the lowest integer) or read by its low word as a side of a few pixels.
TEST(GraphicsWindow, SidesAndLimitsPastTheIntegerRangeAreHeldAtItsEnd)
{
    const int64_t past = (int64_t{1} << 32) + 100;
    struct Case
    {
        RValue side;
        int32_t held; // the side asked for, -1 for none; the limit stored
        int32_t limit;
    } cases[] = {
        {R(3e9), INT32_MAX / 2, INT32_MAX},
        {Fixture::Kind(VALUE_INT64, past), INT32_MAX / 2, INT32_MAX},
        {Fixture::Kind(VALUE_INT64, -past), -1, INT32_MIN},
        {R(-3e9), -1, INT32_MIN},
        {R(std::nan("")), -1, 0},
        {Fixture::Kind(VALUE_INT64, 300), 300, 300},
        {R(250.7), 250, 250},
    };
    for (const Case& c : cases)
    {
        g_RequestedWidth = g_RequestedHeight = -1;
        Call("window_set_size", {c.side, c.side});
        EXPECT_EQ(g_RequestedWidth, c.held) << c.side.val << " / " << c.side.v64;
        EXPECT_EQ(g_RequestedHeight, c.held) << c.side.val << " / " << c.side.v64;
        Call("window_set_min_width", {c.side});
        Call("window_set_max_height", {c.side});
        EXPECT_EQ(g_WindowMinWidth, c.limit) << c.side.val << " / " << c.side.v64;
        EXPECT_EQ(g_WindowMaxHeight, c.limit) << c.side.val << " / " << c.side.v64;
    }
    g_RequestedWidth = g_RequestedHeight = -1;
    g_DisplayChangeCountdown = 0;
    g_UserResize = false;
    g_WindowMinWidth = g_WindowMaxHeight = -1;
}

// A display mode value past the integer range, as a real or as a 64-bit integer, names no mode: the mode is
// refused, where the real was left out (any width) and the integer read by its low word (the display's own).
TEST(GraphicsWindow, AModeValuePastTheIntegerRangeIsNoMode)
{
    const int32_t width = Display_GetWidth(), height = Display_GetHeight();
    if (Call("display_test_all", {R(width), R(height), R(0), R(0)}).Real() != 1)
        GTEST_SKIP() << "the display does not accept its own mode";
    const int64_t past = int64_t{1} << 32;
    const RValue widths[] = {R(double(past + width)), Fixture::Kind(VALUE_INT64, past + width)};
    for (const RValue& w : widths)
    {
        EXPECT_EQ(Call("display_test_all", {w, R(height), R(0), R(0)}).Real(), 0) << w.val << " / " << w.v64;
        EXPECT_EQ(Call("display_test_all", {R(width), R(height), R(0), w}).Real(), 0) << w.val << " / " << w.v64;
    }
    EXPECT_EQ(Call("display_test_all", {Fixture::Kind(VALUE_INT64, width), R(height), R(0), R(0)}).Real(), 1);
}
