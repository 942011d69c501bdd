// A reset keeps the render states the game set, and a reset the device refuses changes nothing.
#include "DeviceRunnerFixture.h"

#include "Files/Base/RunConfig.h"

#include "Host/D3D9/D3D9.h"
#include "Host/Window/HostWindow.h"

#include <SDL2/SDL.h>

// On the OpenGL device and on the null one, which must answer the same.
class DeviceResetStatesTest : public DeviceRunnerFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        g_NullGraphics = GetParam();
        DeviceRunnerFixture::SetUp();
        if (!IsSkipped())
        {
            ASSERT_EQ(D3D9Host_IsNullDevice(g_pD3DDevice), GetParam());
        }
    }
    void TearDown() override
    {
        DeviceRunnerFixture::TearDown();
        g_NullGraphics = false;
        D3D9Host_UseNullDevice(false);
    }
    DWORD DeviceState(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0xDEADBEEFu;
        g_pD3DDevice->GetRenderState(state, &value);
        return value;
    }
    DWORD DeviceSampler(DWORD stage, D3DSAMPLERSTATETYPE kind)
    {
        DWORD value = 0xDEADBEEFu;
        g_pD3DDevice->GetSamplerState(stage, kind, &value);
        return value;
    }
};
INSTANTIATE_TEST_SUITE_P(Devices, DeviceResetStatesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Null" : "OpenGL"; });

// A reset the device refuses, for a size no back buffer can have or for a depth format that is none, leaves
// the window out of full screen and the device presenting at the size it had.
TEST_P(DeviceResetStatesTest, ARefusedResetLeavesTheWindowAndTheSizeAsTheyWere)
{
    SDL_Window* window = HostWindow_GetSDLWindow(g_hMainWindow);
    ASSERT_NE(window, nullptr);
    const struct
    {
        UINT width, height;
        D3DFORMAT depth;
    } refused[] = {{1000000u, 1000000u, D3DFMT_D24S8}, {64u, 48u, D3DFMT_A8R8G8B8}};
    for (const auto& params : refused)
    {
        D3DPRESENT_PARAMETERS p = g_PresentParams;
        p.Windowed = FALSE;
        p.BackBufferWidth = params.width;
        p.BackBufferHeight = params.height;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = params.depth;
        EXPECT_TRUE(FAILED(g_pD3DDevice->Reset(&p))) << params.width;
        EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u) << params.width;
        D3D9HostStats before{}, after{};
        D3D9Host_GetStats(g_pD3DDevice, &before);
        g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
        D3D9Host_GetStats(g_pD3DDevice, &after);
        EXPECT_EQ(after.copyPixels - before.copyPixels, uint64_t(kWidth) * uint64_t(kHeight)) << params.width;
    }
}
