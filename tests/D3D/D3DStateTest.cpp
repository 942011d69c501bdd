// The 3D state built-ins on a real device: 3D mode, lighting, the alpha-blend switch and its reports, and the
// texture flush that gives device memory back until a texture is drawn again.
#include "tests/GraphicsFunctions/GraphicsCall.h"

#include "Files/Function/Function_D3D.h"
#include "Files/Graphics_API/Lights.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"

#include <vector>

using GraphicsCall::Call;
using GraphicsCall::R;
using GraphicsCall::Str;

namespace
{
class D3DState : public DeviceRunnerFixture
{
protected:
    void SetUp() override
    {
        g_HeadlessNoDialogs = true;
        DeviceRunnerFixture::SetUp();
        if (IsSkipped()) return;
        // Registered after the drawing group, as start-up does: the table calls look names up from there.
        static const bool registered = []
        {
            GraphicsCall::FirstId();
            D3D_InitFunctions();
            return true;
        }();
        (void)registered;
        ASSERT_TRUE(Graphics_BeginFrame());
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
    }
    void TearDown() override
    {
        DeviceTexture_SetCreateOnDemand(false);
        DeviceRunnerFixture::TearDown();
    }
    static std::string LastReport() { return g_pLastErrorText != nullptr ? g_pLastErrorText->m_pText : ""; }
};
} // namespace

TEST_F(D3DState, ModeAndLightingSwitchesAnswerAndTakeEffect)
{
    EXPECT_EQ(Call("d3d_start", {}).Real(), 1);
    EXPECT_TRUE(g_3DMode);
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
    Call("draw_enable_alphablend", {R(0)});
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_ALPHABLENDENABLE), 0u);
    Call("Zuvo_EnableAlphaBlend", {R(0.7)});
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_ALPHABLENDENABLE), 1u) << "rounded to the nearest whole number";

    Call("draw_enable_alphablend", {R(0), R(0)});
    EXPECT_NE(LastReport().find("Illegal argument count"), std::string::npos) << LastReport();
    const Str text("no");
    Call("draw_enable_alphablend", {text});
    EXPECT_NE(LastReport().find("Illegal argument type: true/false expected"), std::string::npos) << LastReport();
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_ALPHABLENDENABLE), 1u);
}

TEST_F(D3DState, AFlushedTextureIsMadeAgainWhenNextDrawn)
{
    DeviceTexture_SetCreateOnDemand(true);
    const std::vector<uint32_t> green(4 * 4, 0xFF00FF00u);
    const int32_t slot = Texture_CreateFromPixels(4, 4, green.data(), 64);
    DeviceTexture* texture = Texture_GetDeviceTexture(slot);
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(Texture_DrawExt(slot, 0, 0, 0, 0, 2, 2, 0, 0xFFFFFF, 1.0f));
    FlushVertexBatch();
    ASSERT_NE(texture->texture, nullptr);

    EXPECT_EQ(Call("draw_texture_flush", {}).Real(), 0);
    EXPECT_EQ(texture->texture, nullptr) << "the device copy is given back";
    FlushVertexBatch();
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_TRUE(Texture_DrawExt(slot, 0, 0, 0, 0, 2, 2, 0, 0xFFFFFF, 1.0f));
    const std::vector<uint32_t> pixels = Pixels();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(Pixel(pixels, 3, 3), 0xFF00FF00u) << "drawn again from its source";
    EXPECT_EQ(Pixel(pixels, 20, 20), 0xFF000000u);
    Texture_Free(slot);
}
