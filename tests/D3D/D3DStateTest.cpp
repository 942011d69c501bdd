// The 3D state built-ins on a real device: 3D mode, lighting, the alpha-blend switch and its reports, and the
// texture flush that gives device memory back until a texture is drawn again.
#include "tests/D3D/D3DFixture.h"

#include "Files/Graphics_API/Lights.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"

#include <vector>

using GraphicsCall::Call;
using GraphicsCall::R;
using GraphicsCall::Str;

namespace
{
// The only state these tests add to the fixture's is the create-on-demand switch, which the
// texture flush test turns on.
class D3DState : public D3DFixture
{
protected:
    // A failed ASSERT leaves a test at once, so the switch is put back here and not at the end of
    // the test that sets it.
    void TearDown() override
    {
        DeviceTexture_SetCreateOnDemand(false);
        D3DFixture::TearDown();
    }
};
} // namespace

TEST_F(D3DState, ModeAndLightingSwitchesAnswerAndTakeEffect)
{
    EXPECT_EQ(Call("d3d_start", {}).Real(), 1);
    EXPECT_TRUE(g_3DMode);
    // 0.6 and 0.4 lie either side of the threshold; the table that shaders read and the cached
    // render state have to agree.
    Call("d3d_set_lighting", {R(0.6)});
    EXPECT_EQ(g_LightTables.lighting, 1) << "true from 0.5 up";
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_LIGHTING), 1u);
    Call("d3d_set_lighting", {R(0.4)});
    EXPECT_EQ(g_LightTables.lighting, 0);
    EXPECT_EQ(Call("d3d_end", {}).Real(), 1);
    EXPECT_FALSE(g_3DMode);
    EXPECT_EQ(Call("draw_flush", {}).Real(), 0);
}

TEST_F(D3DState, TheAlphaBlendSwitchReportsABadCallAndLeavesTheState)
{
    // Blending is switched off first, so the 1 read after the next call can only come from its
    // 0.7.
    Call("draw_enable_alphablend", {R(0)});
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_ALPHABLENDENABLE), 0u);
    Call("Zuvo_EnableAlphaBlend", {R(0.7)});
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_ALPHABLENDENABLE), 1u) << "rounded to the nearest whole number";

    // Blending is on at this point. Had this call been carried out with either of its zeros, the
    // last check of the test would read 0.
    Call("draw_enable_alphablend", {R(0), R(0)});
    EXPECT_NE(LastReport().find("Illegal argument count"), std::string::npos) << LastReport();
    const Str text("no");
    Call("draw_enable_alphablend", {text});
    // The two messages differ, so the report of the argument count, which is not cleared in
    // between, cannot pass for this one.
    EXPECT_NE(LastReport().find("Illegal argument type: true/false expected"), std::string::npos) << LastReport();
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_ALPHABLENDENABLE), 1u);
}

// A switch beyond the 32-bit range is on, as every value that rounds to anything but 0 is, where its rounding
// overflowed to 0 and switched blending off.
TEST_F(D3DState, TheAlphaBlendSwitchIsOnForAValueBeyondThe32BitRange)
{
    // 4294967296 is 2 to the power 32: its low 32 bits are all 0, so keeping only those would read
    // it as off. 1e300 is past the 64-bit range as well.
    for (const double on : {4294967296.0, -4294967296.0, 1e300, -1e300})
    {
        // Off before each value, or the state left by the value before would pass the check.
        Call("draw_enable_alphablend", {R(0)});
        Call("draw_enable_alphablend", {R(on)});
        EXPECT_NE(RenderStateCache::GetRenderState(GRS_ALPHABLENDENABLE), 0u) << on;
    }
    Call("draw_enable_alphablend", {R(1)});
}

TEST_F(D3DState, AFlushedTextureIsMadeAgainWhenNextDrawn)
{
    DeviceTexture_SetCreateOnDemand(true);
    const std::vector<uint32_t> green(4 * 4, 0xFF00FF00u);
    // 64 is the size in bytes: 4 * 4 pixels of 4 bytes.
    const int32_t slot = Texture_CreateFromPixels(4, 4, green.data(), 64);
    DeviceTexture* texture = Texture_GetDeviceTexture(slot);
    ASSERT_NE(texture, nullptr);
    // The first draw, sent by the flush after it, gives the texture a device copy, so that there
    // is one to lose below.
    ASSERT_TRUE(Texture_DrawExt(slot, 0, 0, 0, 0, 2, 2, 0, 0xFFFFFF, 1.0f));
    FlushVertexBatch();
    ASSERT_NE(texture->texture, nullptr);

    EXPECT_EQ(Call("draw_texture_flush", {}).Real(), 0);
    EXPECT_EQ(texture->texture, nullptr) << "the device copy is given back";
    // Whatever is still queued goes out before the clear. After it the target is black, so green
    // can only come from the second draw.
    FlushVertexBatch();
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_TRUE(Texture_DrawExt(slot, 0, 0, 0, 0, 2, 2, 0, 0xFFFFFF, 1.0f));
    const std::vector<uint32_t> pixels = Pixels();
    ASSERT_FALSE(pixels.empty());
    // (3, 3) is inside the 4 by 4 texture drawn from the top left corner, even before it is
    // enlarged. (20, 20) is outside it and keeps the black of the clear.
    EXPECT_EQ(Pixel(pixels, 3, 3), 0xFF00FF00u) << "drawn again from its source";
    EXPECT_EQ(Pixel(pixels, 20, 20), 0xFF000000u);
    Texture_Free(slot);
}

TEST_F(D3DState, TheRenderStateSwitchesReachTheCache)
{
    struct Case
    {
        const char* name;
        double argument;
        int32_t state;
        uint32_t expected;
    };
    // The expected words are those of each state, not a plain 0 or 1: shading is 1 when off and 2
    // when on, culling 2 when on. Each switch is tried both ways, so one that ignored its argument
    // would fail one of its two rows.
    const Case cases[] = {
        {"d3d_set_culling", 1, GRS_CULLMODE, 2},          {"d3d_set_culling", 0.4, GRS_CULLMODE, 0},
        {"d3d_set_shading", 0, GRS_SHADEMODE, 1},         {"d3d_set_shading", 1, GRS_SHADEMODE, 2},
        {"d3d_set_zwriteenable", 0, GRS_ZWRITEENABLE, 0}, {"d3d_set_zwriteenable", 0.5, GRS_ZWRITEENABLE, 1},
    };
    for (const Case& c : cases)
    {
        Call(c.name, {R(c.argument)});
        EXPECT_EQ(RenderStateCache::GetRenderState(c.state), c.expected) << c.name << "(" << c.argument << ")";
    }
}

TEST_F(D3DState, DepthTestingFollowsThe3DModeAndTheHiddenSwitch)
{
    // Read before any call, so this is the state that SetUp leaves.
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_ZENABLE), 0u) << "2D drawing tests no depth";
    Call("d3d_start", {});
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_ZENABLE), 1u);
    Call("d3d_set_hidden", {R(0)});
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_ZENABLE), 0u);
    // Hidden surfaces are switched on again before d3d_end, so the 0 at the end comes from leaving
    // 3D mode and not from this switch.
    Call("d3d_set_hidden", {R(1)});
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_ZENABLE), 1u);
    Call("d3d_set_perspective", {R(0)});
    EXPECT_FALSE(g_Perspective);
    Call("d3d_end", {});
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_ZENABLE), 0u);
}

TEST_F(D3DState, The2DDepthIsClampedIn3DModeAndZeroOutside)
{
    Call("d3d_start", {});
    Call("d3d_set_depth", {R(20000)});
    EXPECT_EQ(Graphics_GetDepth(), 16000.0f);
    // Inside the range the depth is kept as given, sign and fraction included.
    Call("d3d_set_depth", {R(-12.5)});
    EXPECT_EQ(Graphics_GetDepth(), -12.5f);
    Call("d3d_end", {});
    // 100 would pass the clamp unchanged, so the 0 shows the effect of being outside 3D mode.
    Call("d3d_set_depth", {R(100)});
    EXPECT_EQ(Graphics_GetDepth(), 0.0f);
}

TEST_F(D3DState, FogTakesItsColourRoundedAndItsRangeTruncated)
{
    // 254.6 rounds to 255, red in the low byte of the game's colour. 10.9 and -20.9 are cut toward
    // zero to 10 and -20, where rounding would give 11 and -21.
    Call("d3d_set_fog", {R(1), R(254.6), R(10.9), R(-20.9)});
    EXPECT_TRUE(g_FogEnabled);
    EXPECT_EQ(g_FogColour, 0xFFFF0000u) << "255 is red; the device takes it as ARGB";
    EXPECT_EQ(g_FogStart, 10.0f);
    EXPECT_EQ(g_FogEnd, -20.0f);
    Call("d3d_set_fog", {R(0), R(0), R(0), R(0)});
    EXPECT_FALSE(g_FogEnabled);
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_FOGENABLE), 0u);
}

// A fog distance past the 16-bit range is held at its end of the range, where it wrapped: an end of 40000, past
// the far plane, became -25536 and the fog covered everything from the camera on.
TEST_F(D3DState, AFogDistancePastThe16BitRangeIsHeldAtItsEnd)
{
    struct Case
    {
        double given;
        float stored;
    };
    // 65536.9 cut to 16 bits would wrap to 0. 3e9 does not fit a signed 32-bit integer either, nor
    // -1e300 a 64-bit one. 32767.9 is truncated to the last value of the range.
    for (const Case c : {Case{40000, 32767}, Case{-40000, -32768}, Case{65536.9, 32767}, Case{3e9, 32767},
                         Case{-1e300, -32768}, Case{32767.9, 32767}})
    {
        // The same number goes in as start and as end, so each case checks both.
        Call("d3d_set_fog", {R(1), R(0), R(c.given), R(c.given)});
        EXPECT_EQ(g_FogStart, c.stored) << c.given;
        EXPECT_EQ(g_FogEnd, c.stored) << c.given;
    }
    Call("d3d_set_fog", {R(0), R(0), R(0), R(0)});
}
