// Textured quads drawn from memory through the device (DrawPrimitiveUP) against the plain OpenGL loop of
// the same batches on the same context; the device's cost is the ratio of the two.
#include "Host/D3D9/D3D9.h"
#include "Host/Window/Window.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Two benchmarks that differ only in how they submit a batch. Each builds its own Scene, whose
// Open makes a popup window, a device, a texture and a 512 × 512 render target, sets the drawing
// state and fills one batch of quads in memory. The timed loop submits that same batch kBatches
// times and ends with D3D9Host_Finish, so both sides are measured up to the same point. Scene's
// destructor gives everything back, also after an Open that stopped half way.
struct Vertex
{
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};

LRESULT BenchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

struct Scene
{
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* texture = nullptr;
    IDirect3DTexture9* target = nullptr;
    std::vector<Vertex> quads;

    // Returns false when the window, the Direct3D object or the device cannot be made. Whatever
    // was made by then stays in the members, and the destructor releases it, so a caller only has
    // to skip its run.
    bool Open(int quadsPerBatch)
    {
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = BenchProc;
        cls.lpszClassName = u"DeviceDrawBench";
        RegisterClassExW(&cls);
        window =
            CreateWindowExW(0, u"DeviceDrawBench", u"", WS_POPUP, 0, 0, 256, 256, nullptr, nullptr, nullptr, nullptr);
        // A failed window leaves d3d null, so the single test before CreateDevice covers both
        // failures.
        d3d = window ? Direct3DCreate9(D3D_SDK_VERSION) : nullptr;
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = p.BackBufferHeight = 256;
        p.BackBufferFormat = D3DFMT_A8R8G8B8;
        p.Windowed = TRUE;
        p.hDeviceWindow = window;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (!d3d || FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &p, &device))) return false;
        device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        device->CreateTexture(512, 512, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr);
        IDirect3DSurface9* surface = nullptr;
        target->GetSurfaceLevel(0, &surface);
        device->SetRenderTarget(0, surface);
        // The device holds its own reference to the render target it is given, so the one from
        // GetSurfaceLevel is dropped here.
        surface->Release();
        D3DMATRIX m{};
        // Maps target pixels to clip space with the origin at the top left: x = 0 goes to -1 and x
        // = 512 to 1, while y = 0 goes to 1 and y = 512 to -1.
        m._11 = 2.0f / 512;
        m._22 = -2.0f / 512;
        m._33 = m._44 = 1.0f;
        m._41 = -1.0f;
        m._42 = 1.0f;
        device->SetTransform(D3DTS_PROJECTION, &m);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTexture(0, texture);
        // These flags describe Vertex as it lies in memory: position, diffuse colour, one pair of
        // texture coordinates. A change to the struct's fields or their order has to be matched
        // here.
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        for (int i = 0; i < quadsPerBatch; ++i)
        {
            // Scatters the quads without randomness, so every run draws the same picture. Corners
            // stay within 0 to 479 and a quad's far edge at 511 or less, inside the 512 target; i
            // = 13 gives x = 481 % 480 = 1 and y = 689 % 480 = 209.
            float x = static_cast<float>((i * 37) % 480), y = static_cast<float>((i * 53) % 480);
            D3DCOLOR c = 0xC0FFFFFFu;
            // Two triangles per quad. A triangle list without indices has no shared corners, so
            // the two on the diagonal are written twice.
            Vertex q[6] = {{x, y, 0, c, 0, 0},           {x + 32, y, 0, c, 1, 0}, {x + 32, y + 32, 0, c, 1, 1},
                           {x + 32, y + 32, 0, c, 1, 1}, {x, y + 32, 0, c, 0, 1}, {x, y, 0, c, 0, 0}};
            quads.insert(quads.end(), q, q + 6);
        }
        return true;
    }

    ~Scene()
    {
        // Textures go before the device that made them, the device before its Direct3D object, and
        // the window last because the device presents to it.
        if (texture) texture->Release();
        if (target) target->Release();
        if (device) device->Release();
        if (d3d) d3d->Release();
        if (window) DestroyWindow(window);
    }
};

constexpr int kBatches = 20;

void BM_PlainOpenGL(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open(static_cast<int>(state.range(0))))
    {
        state.SkipWithError("no OpenGL 3.3 device");
        return;
    }
    for (auto _ : state)
    {
        for (int b = 0; b < kBatches; ++b)
            D3D9Host_PlainDraw(scene.device, scene.texture, scene.quads.data(), static_cast<UINT>(scene.quads.size()));
        D3D9Host_Finish(scene.device);
    }
    // Counts quads rather than batches: 16 quads per batch make 20 × 16 = 320 items an iteration.
    state.SetItemsProcessed(state.iterations() * kBatches * state.range(0));
}

void BM_DeviceDrawPrimitiveUP(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open(static_cast<int>(state.range(0))))
    {
        state.SkipWithError("no OpenGL 3.3 device");
        return;
    }
    for (auto _ : state)
    {
        // The call takes a count of triangles, not vertices: 16 quads are 96 vertices and so 32
        // triangles.
        for (int b = 0; b < kBatches; ++b)
            scene.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(scene.quads.size() / 3),
                                          scene.quads.data(), sizeof(Vertex));
        D3D9Host_Finish(scene.device);
    }
    state.SetItemsProcessed(state.iterations() * kBatches * state.range(0));
}
} // namespace

BENCHMARK(BM_PlainOpenGL)->Arg(16)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeviceDrawPrimitiveUP)->Arg(16)->Arg(1000)->Unit(benchmark::kMicrosecond);
