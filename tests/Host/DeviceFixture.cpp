// The device fixture: an offscreen window (SDL's offscreen driver under the tests) and a GL device.
#include "DeviceFixture.h"

#include "DevicePixels.h"

#include <cstring>

namespace
{
LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

const WCHAR kClassName[] = u"DeviceFixtureWindow";
} // namespace

// Runs before each test. A skip returns from here at once and the test body is not run, but
// TearDown still is, so it may meet members that are still null.
void DeviceFixture::SetUp()
{
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = TestWindowProc;
    cls.lpszClassName = kClassName;
    RegisterClassExW(&cls);
    RECT r{0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
    // The window is sized from the adjusted rectangle so that its client area, not its outer
    // frame, is 64 by 48.
    AdjustWindowRectEx(&r, WS_POPUP, FALSE, 0);
    m_Window = CreateWindowExW(0, kClassName, u"test", WS_POPUP, 0, 0, r.right - r.left, r.bottom - r.top, nullptr,
                               nullptr, nullptr, nullptr);
    if (!m_Window) GTEST_SKIP() << "no window could be made (no video driver answers)";
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_pD3D) GTEST_SKIP() << "Direct3DCreate9 failed";
    m_Params = {};
    m_Params.BackBufferWidth = kWidth;
    m_Params.BackBufferHeight = kHeight;
    m_Params.BackBufferFormat = D3DFMT_A8R8G8B8;
    m_Params.BackBufferCount = 1;
    m_Params.SwapEffect = D3DSWAPEFFECT_COPY;
    m_Params.hDeviceWindow = m_Window;
    m_Params.Windowed = TRUE;
    m_Params.EnableAutoDepthStencil = TRUE;
    m_Params.AutoDepthStencilFormat = D3DFMT_D24S8;
    m_Params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    HRESULT hr =
        m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, m_Window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &m_Params, &m_pDevice);
    if (FAILED(hr) || !m_pDevice)
        GTEST_SKIP() << "no OpenGL 3.3 device on this machine (CreateDevice " << std::hex << hr << ")";
}

void DeviceFixture::TearDown()
{
    // The device goes before its window, since it draws on it. A test that has released or
    // destroyed one itself must null the member, or it would be let go twice here.
    if (m_pDevice) m_pDevice->Release();
    if (m_pD3D) m_pD3D->Release();
    if (m_Window) DestroyWindow(m_Window);
    m_pDevice = nullptr;
    m_pD3D = nullptr;
    m_Window = nullptr;
}

std::vector<uint32_t> DeviceFixture::ReadPixels(IDirect3DSurface9* surface)
{
    return Device_ReadPixels(m_pDevice, surface);
}

void DeviceFixture::SetPixelProjection(bool halfPixel)
{
    // The scale comes from the viewport set now, so call this again after changing it.
    D3DVIEWPORT9 vp{};
    m_pDevice->GetViewport(&vp);
    D3DMATRIX id{};
    id._11 = id._22 = id._33 = id._44 = 1.0f;
    m_pDevice->SetTransform(D3DTS_WORLD, &id);
    m_pDevice->SetTransform(D3DTS_VIEW, &id);
    D3DMATRIX p{};
    // With a 64 by 48 viewport, x = 16 gives 16 * 2/64 - 1 = -0.5, and y = 12 gives 1 - 12 * 2/48
    // = 0.5.
    p._11 = 2.0f / static_cast<float>(vp.Width);
    p._22 = -2.0f / static_cast<float>(vp.Height);
    p._33 = 1.0f;
    p._41 = -1.0f;
    p._42 = 1.0f;
    p._44 = 1.0f;
    if (halfPixel)
    {
        // A pixel spans 2/width, so this moves drawing half a pixel left and up: edges at 4 and 14
        // land on 3.5 and 13.5, covering the centres 4 to 13.
        p._41 -= 1.0f / static_cast<float>(vp.Width);
        p._42 += 1.0f / static_cast<float>(vp.Height);
    }
    m_pDevice->SetTransform(D3DTS_PROJECTION, &p);
}
