// The drawing-test fixture: an offscreen window, a device, and the render states the runner starts with.
#include "tests/Graphics_API/TextureDrawFixture.h"

#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"

#include <cstring>
#include <iomanip>
#include <sstream>

namespace
{
LRESULT FixtureWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}
const WCHAR kClassName[] = u"TextureDrawFixture";
} // namespace

void TextureDrawFixture::SetUp()
{
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = FixtureWindowProc;
    cls.lpszClassName = kClassName;
    RegisterClassExW(&cls);
    m_Window =
        CreateWindowExW(0, kClassName, u"test", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    if (m_Window == nullptr)
        GTEST_SKIP() << "no window could be made: no video driver answers (SDL_VIDEODRIVER=offscreen needs EGL)";
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (m_pD3D == nullptr) GTEST_SKIP() << "no Direct3D object could be made";
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_COPY;
    params.hDeviceWindow = m_Window;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, m_Window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                    &m_pDevice)) ||
        m_pDevice == nullptr)
        GTEST_SKIP() << "no OpenGL 3.3 device on this machine";
    g_pD3DDevice = m_pDevice;

    m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    Graphics_SetTextureStageBlend(true);
    SetPixelProjection();
    m_pDevice->BeginScene();
    ClearTo(0xFF000000u);
    Draw_SetAlpha(1.0);
    Draw_SetColour(0);
    Draw_SetPrimitiveOffsets(1.0f, 1.0f);
    Draw_InitCirclePrecision();
}

void TextureDrawFixture::TearDown()
{
    if (m_pDevice != nullptr)
    {
        FlushVertexBatch();
        RenderTarget_PopAll();
        m_pDevice->EndScene();
        Batch_ResetFrame();
        Batch_FreePool();
        Texture_FreeAll();
        m_pDevice->Release();
    }
    g_pD3DDevice = nullptr;
    if (m_pD3D != nullptr) m_pD3D->Release();
    if (m_Window != nullptr) DestroyWindow(m_Window);
    m_pDevice = nullptr;
    m_pD3D = nullptr;
    m_Window = nullptr;
}

void TextureDrawFixture::ClearTo(uint32_t argb)
{
    FlushVertexBatch();
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, argb, 1.0f, 0);
}

void TextureDrawFixture::SetPixelProjection(int width, int height)
{
    FlushVertexBatch();
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    m_pDevice->SetTransform(D3DTS_WORLD, &identity);
    m_pDevice->SetTransform(D3DTS_VIEW, &identity);
    D3DMATRIX p{};
    p._11 = 2.0f / static_cast<float>(width);
    p._22 = -2.0f / static_cast<float>(height);
    p._33 = 1.0f;
    p._41 = -1.0f - 1.0f / static_cast<float>(width);
    p._42 = 1.0f + 1.0f / static_cast<float>(height);
    p._44 = 1.0f;
    m_pDevice->SetTransform(D3DTS_PROJECTION, &p);
}

std::vector<uint32_t> TextureDrawFixture::ReadBack()
{
    FlushVertexBatch();
    std::vector<uint32_t> out;
    IDirect3DSurface9* target = nullptr;
    if (FAILED(m_pDevice->GetRenderTarget(0, &target)) || target == nullptr) return out;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    if (SUCCEEDED(m_pDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                         nullptr)))
    {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(m_pDevice->GetRenderTargetData(target, copy)) &&
            SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        {
            out.resize(static_cast<size_t>(desc.Width) * desc.Height);
            for (UINT y = 0; y < desc.Height; ++y)
                std::memcpy(out.data() + static_cast<size_t>(y) * desc.Width,
                            static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(locked.Pitch) * y,
                            desc.Width * 4);
            copy->UnlockRect();
        }
        copy->Release();
    }
    target->Release();
    return out;
}

::testing::AssertionResult PixelsEqual(const std::vector<uint32_t>& pixels, int width, int x0, int y0, int x1, int y1,
                                       uint32_t expected)
{
    std::ostringstream wrong;
    int count = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            if (p != expected && count++ < 8)
                wrong << " (" << x << "," << y << ")=" << std::hex << std::setw(8) << std::setfill('0') << p
                      << std::dec;
        }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " pixels of (" << x0 << "," << y0 << ")-(" << x1 << "," << y1
                                         << ") differ from " << std::hex << expected << ":" << wrong.str();
}
