// The runner's own window and device, made as start-up makes them (Display_CreateWindow, Graphics_Init),
// with helpers to draw through the device and read its pixels back.
#pragma once

#include "../Host/DevicePixels.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/RunConfig.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Host/D3D9/D3D9.h"
#include "Host/D3D9/D3D9Types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class DeviceRunnerFixture : public ::testing::Test
{
protected:
    static constexpr int32_t kWidth = 160;
    static constexpr int32_t kHeight = 120;

    void SetUp() override
    {
        g_GameHeader.infoFlags = 0;
        g_DisplayChangeCountdown = 0;
        Display_CreateWindow(kWidth, kHeight);
        if (!g_hMainWindow) GTEST_SKIP() << "no window could be made (no video driver answers)";
        if (!Graphics_Init(g_hMainWindow, kWidth, kHeight, 0) || !g_pD3DDevice)
            GTEST_SKIP() << "no OpenGL 3.3 device on this machine";
    }

    void TearDown() override
    {
        if (g_SceneDepth) Graphics_EndFrame(false);
        Graphics_Shutdown();
        if (g_hMainWindow) Display_DestroyWindow(g_hMainWindow);
    }

    std::vector<uint32_t> Pixels()
    {
        FlushVertexBatch();
        return Device_ReadPixels(g_pD3DDevice);
    }

    uint32_t Pixel(const std::vector<uint32_t>& pixels, int32_t x, int32_t y, int32_t width = kWidth) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }

    // Two triangles in the current transforms, after the cache's pending states reach the device.
    void DrawQuad(float x1, float y1, float x2, float y2, uint32_t argb, float z = 0.0f)
    {
        struct V
        {
            float x, y, z;
            uint32_t c;
        } v[6] = {{x1, y1, z, argb}, {x2, y1, z, argb}, {x2, y2, z, argb},
                  {x2, y2, z, argb}, {x1, y2, z, argb}, {x1, y1, z, argb}};
        FlushVertexBatch();
        g_pD3DDevice->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(V));
    }
};

// The same fixture on the OpenGL device (parameter false) and on the null one (true), which must answer the same.
class DeviceRunnerOnBothDevices : public DeviceRunnerFixture, public ::testing::WithParamInterface<bool>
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

public:
    static std::string DeviceName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Null" : "OpenGL"; }
};
