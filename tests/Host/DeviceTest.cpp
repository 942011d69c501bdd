// The Direct3D 9 device over OpenGL: clears, drawing from memory, textures, targets, states and reset,
// checked on pixels read back from the device.
#include "DeviceFixture.h"
#include "DevicePixels.h"

#include "Host/D3D9/GLDevice.h"
#include "Host/System/HostError.h"
#include "Host/Window/HostWindow.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace
{
void SleepForTest(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD kFVFUV = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

void Untextured(IDirect3DDevice9* d)
{
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetTexture(0, nullptr);
    d->SetFVF(kFVF);
}

void Quad(IDirect3DDevice9* d, float x1, float y1, float x2, float y2, D3DCOLOR c)
{
    TestVertex v[6] = {{x1, y1, 0, c}, {x2, y1, 0, c}, {x2, y2, 0, c}, {x2, y2, 0, c}, {x1, y2, 0, c}, {x1, y1, 0, c}};
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(TestVertex));
}
} // namespace

using DeviceTest = DeviceFixture;

TEST_F(DeviceTest, ClearFillsTheBackBufferWithTheColour)
{
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(255, 10, 20, 30), 1.0f, 0),
              D3D_OK);
    m_pDevice->EndScene();
    auto pixels = ReadPixels();
    ASSERT_EQ(pixels.size(), kWidth * kHeight);
    EXPECT_EQ(Pixel(pixels, 0, 0), 0xFF0A141Eu);
    EXPECT_EQ(Pixel(pixels, kWidth - 1, kHeight - 1), 0xFF0A141Eu);
    EXPECT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(DeviceTest, ClearIsLimitedToTheViewportAndRectangles)
{
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    D3DVIEWPORT9 vp{10, 5, 20, 10, 0.0f, 1.0f};
    m_pDevice->SetViewport(&vp);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    D3DRECT rect{0, 0, 12, 8};
    m_pDevice->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    auto pixels = ReadPixels();
    EXPECT_EQ(Pixel(pixels, 9, 5), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 10, 5), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, 11, 7), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, 12, 7), 0xFFFF0000u);
    EXPECT_EQ(Pixel(pixels, 29, 14), 0xFFFF0000u);
    EXPECT_EQ(Pixel(pixels, 30, 14), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 29, 15), 0xFF000000u);
}

TEST_F(DeviceTest, TriangleListCoversExactlyItsPixelsWithHalfPixelCorrection)
{
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    Untextured(m_pDevice);
    SetPixelProjection(true);
    Quad(m_pDevice, 4, 6, 14, 16, 0xFF20C040u);
    auto pixels = ReadPixels();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            bool inside = x >= 4 && x < 14 && y >= 6 && y < 16;
            ASSERT_EQ(Pixel(pixels, x, y), inside ? 0xFF20C040u : 0xFF000000u) << "at " << x << "," << y;
        }
}

TEST_F(DeviceTest, WithoutHalfPixelCorrectionPixelCentresLieOnIntegers)
{
    // Direct3D 9 samples pixel (5, 5) at the point (5, 5): a sliver around it covers that pixel, and a
    // point there lights it; with centres at 5.5 neither would.
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    Untextured(m_pDevice);
    SetPixelProjection(false);
    Quad(m_pDevice, 4.6f, 4.6f, 5.4f, 5.4f, 0xFFFFFFFFu);
    TestVertex point{20.0f, 9.0f, 0.0f, 0xFF00FF00u};
    m_pDevice->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point);
    auto pixels = ReadPixels();
    EXPECT_EQ(Pixel(pixels, 5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(pixels, 4, 4), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 20, 9), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, 19, 8), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 21, 10), 0xFF000000u);
}

TEST_F(DeviceTest, TexturedQuadSamplesLockedPixelsWithPointFiltering)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * 2], 8);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    m_pDevice->SetTexture(0, texture);
    m_pDevice->SetFVF(kFVFUV);
    SetPixelProjection(true);
    const D3DCOLOR c = 0xFFFFFFFFu;
    TestVertexUV v[4] = {{0, 0, 0, c, 0, 0}, {8, 0, 0, c, 1, 0}, {0, 8, 0, c, 0, 1}, {8, 8, 0, c, 1, 1}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TestVertexUV)), D3D_OK);
    auto pixels = ReadPixels();
    EXPECT_EQ(Pixel(pixels, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(pixels, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(Pixel(pixels, 4, 0), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, 0, 4), 0xFF0000FFu);
    EXPECT_EQ(Pixel(pixels, 7, 7), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(pixels, 8, 8), 0xFF000000u);
    m_pDevice->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(DeviceTest, PresentShowsTheBackBufferUprightInTheWindow)
{
    // The window's framebuffer runs bottom-up while the device's targets run top-down: present flips.
    ShowWindow(m_Window, SW_SHOW);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    D3DRECT bottom{0, static_cast<LONG>(kHeight / 2), static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
    m_pDevice->Clear(1, &bottom, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    // A window system maps a window in its own time: present until the picture shows, for half a minute at most.
    std::vector<uint32_t> window(kWidth * kHeight);
    for (int attempt = 0; attempt < 600; ++attempt)
    {
        ASSERT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        ASSERT_TRUE(D3D9Host_ReadWindowPixels(m_pDevice, 0, 0, kWidth, kHeight, window.data()));
        if ((window[2 * kWidth + 2] & 0xFFFFFF) != 0)
            break;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        SleepForTest(50);
    }
    ASSERT_TRUE(D3D9Host_ReadWindowPixels(m_pDevice, 0, 0, kWidth, kHeight, window.data()));
    EXPECT_EQ(window[2 * kWidth + 2] & 0xFFFFFF, 0xFF0000u) << "top of the window";
    EXPECT_EQ(window[(kHeight - 3) * kWidth + 2] & 0xFFFFFF, 0x0000FFu) << "bottom of the window";
}

// The window closed between frames is destroyed before shut-down releases the device, which still makes its
// context current on the window's drawable to free what it holds: the drawable lives until the device goes.
TEST_F(DeviceTest, AWindowDestroyedUnderTheDeviceLastsUntilTheDeviceIsReleased)
{
    SDL_Window* sdl = HostWindow_GetSDLWindow(m_Window);
    ASSERT_NE(sdl, nullptr);
    const uint32_t id = SDL_GetWindowID(sdl);
    DestroyWindow(m_Window);
    EXPECT_FALSE(IsWindow(m_Window));
    EXPECT_EQ(HostWindow_GetSDLWindow(m_Window), nullptr);
    EXPECT_EQ(SDL_GetWindowFromID(id), sdl) << "the device's drawable went with the window";
    // The device goes on working on a drawable nobody sees, until it is released.
    EXPECT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0), D3D_OK);
    m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
    m_pDevice->Release();
    m_pDevice = nullptr;
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr) << "the last device to let go destroys the drawable";
    m_Window = nullptr;
}

TEST_F(DeviceTest, StretchRectCopiesIntoASurfaceThatHasNeverBeenATarget)
{
    // The destination is a texture level nobody has drawn to, so it has no framebuffer until the copy.
    IDirect3DSurface9* source = nullptr;
    ASSERT_EQ(m_pDevice->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &source, nullptr),
              D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                       nullptr),
              D3D_OK);
    IDirect3DSurface9* dest = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &dest), D3D_OK);
    ASSERT_EQ(m_pDevice->ColorFill(source, nullptr, 0xFF00FF00u), D3D_OK);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0); // the back buffer must not leak in

    ASSERT_EQ(m_pDevice->StretchRect(source, nullptr, dest, nullptr, D3DTEXF_NONE), D3D_OK);
    UINT width = 0;
    auto pixels = Device_ReadPixels(m_pDevice, dest, &width);
    ASSERT_EQ(width, 8u);
    EXPECT_EQ(Pixel(pixels, 0, 0, width), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, 7, 7, width), 0xFF00FF00u);
    dest->Release();
    texture->Release();
    source->Release();
}

// A copy within one surface whose rectangles overlap copies the source as it was before the copy.
TEST_F(DeviceTest, StretchRectWithinOneSurfaceCopiesTheSourceAsItWas)
{
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(m_pDevice->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &surface, nullptr),
              D3D_OK);
    ASSERT_EQ(m_pDevice->ColorFill(surface, nullptr, 0xFF000000u), D3D_OK);
    const D3DCOLOR reds[4] = {0xFF3F0000u, 0xFF7F0000u, 0xFFBF0000u, 0xFFFF0000u};
    for (LONG x = 0; x < 4; ++x)
    {
        const RECT column{x, 0, x + 1, 8};
        ASSERT_EQ(m_pDevice->ColorFill(surface, &column, reds[x]), D3D_OK);
    }
    const RECT from{0, 0, 4, 8}, to{1, 0, 5, 8};
    ASSERT_EQ(m_pDevice->StretchRect(surface, &from, surface, &to, D3DTEXF_NONE), D3D_OK);
    UINT width = 0;
    auto pixels = Device_ReadPixels(m_pDevice, surface, &width);
    ASSERT_EQ(width, 8u);
    const uint32_t expected[6] = {0xFF3F0000u, 0xFF3F0000u, 0xFF7F0000u, 0xFFBF0000u, 0xFFFF0000u, 0xFF000000u};
    for (int x = 0; x < 6; ++x)
        for (int y : {0, 7})
            EXPECT_EQ(Pixel(pixels, x, y, width), expected[x]) << "column " << x << ", row " << y;
    surface->Release();
}

// A program that cannot be built says what the driver wrote of it, and nothing else: without a current
// context the driver writes nothing, and the message must not show whatever the log buffer held before.
TEST_F(DeviceTest, AProgramThatCannotBeBuiltReportsOnlyWhatTheDriverWrote)
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    ASSERT_NE(context, nullptr);
    SDL_GL_MakeCurrent(window, nullptr);
    GLProgram program{};
    Host_ClearError();
    const bool built = GLProgram_Build(0, &program);
    const std::string error = Host_GetError();
    SDL_GL_MakeCurrent(window, context);
    EXPECT_FALSE(built);
    EXPECT_EQ(error, "fixed-function fragment program failed to compile:\n(the driver wrote no log)");

    // With the context, a shader the driver refuses reports the driver's own words.
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    const char* source = "#version 330 core\nvoid main() { this is not glsl; }\n";
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    const std::string log = GLHost_ShaderLog(shader);
    glDeleteShader(shader);
    EXPECT_NE(log, "(the driver wrote no log)");
    EXPECT_FALSE(log.empty());
}
