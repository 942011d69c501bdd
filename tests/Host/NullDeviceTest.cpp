// The null graphics device: it takes the calls the OpenGL device takes, counts them the same way, keeps sizes,
// formats and states, reads every pixel it would hold as zero, and its objects outlive it safely.
#include "DeviceFixture.h"

#include "Host/D3D9/RecorderBuffer.h"
#include "Host/D3DX/D3DX.h"

#include <cstring>

namespace
{
// Runs the tests of DeviceFixture's kind on the null device by turning on a process-wide switch
// around the base fixture's own setup and teardown. The tests then drive m_pDevice through the
// ordinary Direct3D 9 interface and judge the outcome by return codes, by data read back and by
// the counters.
class NullDeviceTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        // The switch has to be on before the base SetUp runs, because that is where m_pDevice
        // comes from; turned on afterwards, it would come too late for this device.
        D3D9Host_UseNullDevice(true);
        DeviceFixture::SetUp();
        // The base SetUp can return without a device, and then there is nothing to ask.
        if (m_pDevice)
        {
            ASSERT_TRUE(D3D9Host_IsNullDevice(m_pDevice));
        }
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the device is taken down while the switch is still on, and
        // turning it off last keeps later tests in the same process from getting a null device.
        DeviceFixture::TearDown();
        D3D9Host_UseNullDevice(false);
    }
    // Returns a copy of the counters as they stand at the call, so a test that goes on drawing
    // must call it again to see the new totals.
    D3D9HostStats Stats()
    {
        D3D9HostStats stats{};
        D3D9Host_GetStats(m_pDevice, &stats);
        return stats;
    }
};

// Three floats of position followed by a packed colour, the order in which the tests fill
// TestVertex.
constexpr DWORD kNullFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
} // namespace

TEST_F(NullDeviceTest, CountsTheWorkAsAskedAndShowsNothing)
{
    // Two triangles that share the diagonal from (0, 0) to (10, 10). A triangle list has no shared
    // vertices, so both corners are repeated and the count is six.
    const TestVertex quad[6] = {{0, 0, 0, 0xFFFF0000u},  {10, 0, 0, 0xFFFF0000u}, {10, 10, 0, 0xFFFF0000u},
                                {10, 10, 0, 0xFFFF0000u}, {0, 10, 0, 0xFFFF0000u}, {0, 0, 0, 0xFFFF0000u}};
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
    // Without a layout a draw is refused, as on the OpenGL device.
    EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(TestVertex)), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_pDevice->SetFVF(kNullFVF), D3D_OK);
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(TestVertex)), D3D_OK);
    ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);
    ASSERT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Two draws were asked for but one is counted: the refused one leaves no trace. Its vertices
    // would otherwise have made the total 12 instead of 2 * 3 = 6.
    const D3D9HostStats stats = Stats();
    EXPECT_EQ(stats.drawCalls, 1u);
    EXPECT_EQ(stats.vertices, 6u);
    EXPECT_EQ(stats.clears, 1u);
    // A clear without rectangles covers the whole target. The first factor is widened so that the
    // product is computed in 64 bits, like the counter.
    EXPECT_EQ(stats.clearPixels, uint64_t(kWidth) * kHeight);
    EXPECT_EQ(stats.presents, 1u);
    EXPECT_EQ(stats.fragments, 0u);

    // Filled with a nonzero pattern first, so a read that succeeded without writing anything would
    // fail the loop below.
    std::vector<uint32_t> window(size_t(kWidth) * kHeight, 0xDEADBEEFu);
    ASSERT_TRUE(D3D9Host_ReadWindowPixels(m_pDevice, 0, 0, kWidth, kHeight, window.data()));
    for (uint32_t p : window)
        ASSERT_EQ(p, 0u);

    // States are kept and answered back.
    ASSERT_EQ(m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
    DWORD value = 0;
    ASSERT_EQ(m_pDevice->GetRenderState(D3DRS_ALPHABLENDENABLE, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(TRUE));

    // Recorded geometry is drawn by counting, once filled.
    IDirect3DVertexBuffer9* recorded = nullptr;
    ASSERT_EQ(D3D9Host_CreateRecorderBuffer(m_pDevice, sizeof quad, kNullFVF, &recorded), D3D_OK);
    // Nothing has been written to the buffer yet, so the draw is refused; the same call succeeds
    // once Lock, the copy and Unlock are done.
    EXPECT_EQ(D3D9Host_DrawRecorderBuffer(m_pDevice, recorded, sizeof(TestVertex), D3DPT_TRIANGLELIST, 2),
              D3DERR_INVALIDCALL);
    void* bytes = nullptr;
    ASSERT_EQ(recorded->Lock(0, 0, &bytes, 0), D3D_OK);
    std::memcpy(bytes, quad, sizeof quad);
    ASSERT_EQ(recorded->Unlock(), D3D_OK);
    EXPECT_EQ(D3D9Host_DrawRecorderBuffer(m_pDevice, recorded, sizeof(TestVertex), D3DPT_TRIANGLELIST, 2), D3D_OK);
    // One draw from user memory and one from the recorded buffer; the refused attempt on the empty
    // buffer is not added.
    EXPECT_EQ(Stats().drawCalls, 2u);
    recorded->Release();
}

// A declaration without a position is made, as on the OpenGL device: the fixed stages refuse to draw with it, and
// shaders, which may make their position from any element, draw with it.
TEST_F(NullDeviceTest, ALayoutWithoutAPositionDrawsOnlyThroughShaders)
{
    // Describes the same bytes as kNullFVF, but names the three floats at offset 0 a texture
    // coordinate. The colour follows at offset 12, after 3 * 4 bytes.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                          {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    ASSERT_EQ(m_pDevice->SetVertexDeclaration(declaration), D3D_OK);
    const TestVertex triangle[3] = {{0, 0, 0, 0xFFFF0000u}, {10, 0, 0, 0xFFFF0000u}, {10, 10, 0, 0xFFFF0000u}};
    EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(TestVertex)), D3DERR_INVALIDCALL);

    // The vertex shader takes TEXCOORD0 and writes it out as POSITION, which is how a layout
    // without a position can still place its vertices.
    const char* sources[2] = {
        "struct O { float4 p : POSITION; float4 c : COLOR0; }; O main(float3 t : TEXCOORD0, float4 c : COLOR0) "
        "{ O o; o.p = float4(t, 1.0); o.c = c; return o; }",
        "float4 main(float4 c : COLOR0) : COLOR0 { return c; }"};
    ID3DXBuffer* code[2] = {};
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(D3DXCompileShader(sources[i], UINT(std::strlen(sources[i])), nullptr, nullptr, "main",
                                    i == 0 ? "vs_3_0" : "ps_3_0", 0, &code[i], nullptr, nullptr),
                  D3D_OK)
            << sources[i];
    IDirect3DVertexShader9* vertex = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexShader(static_cast<const DWORD*>(code[0]->GetBufferPointer()), &vertex), D3D_OK);
    ASSERT_EQ(m_pDevice->CreatePixelShader(static_cast<const DWORD*>(code[1]->GetBufferPointer()), &pixel), D3D_OK);
    m_pDevice->SetVertexShader(vertex);
    m_pDevice->SetPixelShader(pixel);
    // The same call with the same data as the refused one above; only the bound shaders differ,
    // and it alone is counted.
    EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(TestVertex)), D3D_OK);
    EXPECT_EQ(Stats().drawCalls, 1u);
    // Shaders and declaration are unbound before the test gives up its references, so the device's
    // state no longer names them when they are released.
    m_pDevice->SetVertexShader(nullptr);
    m_pDevice->SetPixelShader(nullptr);
    m_pDevice->SetVertexDeclaration(nullptr);
    for (IUnknown* u : {static_cast<IUnknown*>(vertex), static_cast<IUnknown*>(pixel), static_cast<IUnknown*>(code[0]),
                        static_cast<IUnknown*>(code[1]), static_cast<IUnknown*>(declaration)})
        u->Release();
}

TEST_F(NullDeviceTest, KeepsSizesAndFormatsAndReadsWhatItHoldsAsZero)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(100, 60, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // Asking for zero levels gives the full chain down to 1 by 1. The width halves, rounding down,
    // as 100, 50, 25, 12, 6, 3, 1, which makes seven levels.
    EXPECT_EQ(texture->GetLevelCount(), 7u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(2, &desc), D3D_OK);
    // Level 2 is the size halved twice: 100 / 4 = 25 and 60 / 4 = 15.
    EXPECT_EQ(desc.Width, 25u);
    EXPECT_EQ(desc.Height, 15u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    // What is written into a texture is sent and dropped: it reads back as zero.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Rows are Pitch bytes apart, which may be more than 100 * 4, so the fill goes by the pitch.
    std::memset(locked.pBits, 0xAB, size_t(locked.Pitch) * 60);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // The upload is counted by pixels, 100 * 60 * 4 = 24000 bytes for level 0, without any padding
    // in the pitch.
    EXPECT_EQ(Stats().uploadBytes, uint64_t(100) * 60 * 4);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint8_t*>(locked.pBits)[0], 0);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    texture->Release();

    // A surface in system memory keeps its bytes; a render target's data read into it is zero.
    IDirect3DSurface9* memory = nullptr;
    ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory,
                                                     nullptr),
              D3D_OK);
    ASSERT_EQ(memory->LockRect(&locked, nullptr, 0), D3D_OK);
    // A marker in the first row, where the index needs no pitch. It must survive the next lock,
    // and later shows that the copy from the render target really overwrote the surface.
    static_cast<uint32_t*>(locked.pBits)[5] = 0x12345678u;
    ASSERT_EQ(memory->UnlockRect(), D3D_OK);
    ASSERT_EQ(memory->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[5], 0x12345678u);
    ASSERT_EQ(memory->UnlockRect(), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(m_pDevice->GetRenderTarget(0, &back), D3D_OK);
    // GetRenderTargetData needs a system memory surface of the target's size and format, which is
    // why this one was made with kWidth, kHeight and A8R8G8B8.
    ASSERT_EQ(m_pDevice->GetRenderTargetData(back, memory), D3D_OK);
    ASSERT_EQ(memory->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[5], 0u);
    ASSERT_EQ(memory->UnlockRect(), D3D_OK);
    back->Release();
    memory->Release();

    // Answered as the OpenGL device answers: no size and larger than a texture may be are refused; a copy
    // within one surface goes ahead whether or not its rectangles overlap.
    IDirect3DSurface9* target = nullptr;
    EXPECT_EQ(m_pDevice->CreateRenderTarget(0, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->CreateTexture(1u << 20, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(m_pDevice->CreateRenderTarget(32, 32, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr),
              D3D_OK);
    // Right and bottom edges are exclusive: a and b share the square from 8 to 16, while a and c
    // only meet at the corner (16, 16).
    const RECT a{0, 0, 16, 16}, b{8, 8, 24, 24}, c{16, 16, 32, 32};
    EXPECT_EQ(m_pDevice->StretchRect(target, &a, target, &b, D3DTEXF_NONE), D3D_OK);
    EXPECT_EQ(m_pDevice->StretchRect(target, &a, target, &c, D3DTEXF_NONE), D3D_OK);
    target->Release();
}

TEST_F(NullDeviceTest, ALostDeviceComesBackWithReset)
{
    D3D9Host_SimulateDeviceLost(m_pDevice);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // Changed in a copy, so the fixture's m_Params keeps the size the device was first made with.
    D3DPRESENT_PARAMETERS params = m_Params;
    params.BackBufferWidth = 32;
    params.BackBufferHeight = 16;
    ASSERT_EQ(m_pDevice->Reset(&params), D3D_OK);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(back->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 16u);
    back->Release();
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(m_pDevice->GetViewport(&viewport), D3D_OK);
    // Nobody set a viewport after the Reset, so a width of 32 shows that it followed the new back
    // buffer.
    EXPECT_EQ(viewport.Width, 32u);
}

// Objects the game still holds when the device goes: they answer without their device and free cleanly.
TEST_F(NullDeviceTest, ObjectsOutliveTheirDevice)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                       nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    // Bound as the target, the texture is held by the device as well.
    ASSERT_EQ(m_pDevice->SetRenderTarget(0, level), D3D_OK);
    IDirect3DSurface9* memory = nullptr;
    ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr),
              D3D_OK);
    m_pDevice->Release();
    // The reference has been given up, so the fixture must not be left with a pointer to use or
    // release again in TearDown.
    m_pDevice = nullptr;
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(texture->GetDevice(&device), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT locked{};
    // The level belonged to the device's default pool and can't be locked without it; the system
    // memory surface holds its own bytes and still can.
    EXPECT_EQ(level->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(memory->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(memory->UnlockRect(), D3D_OK);
    level->Release();
    texture->Release();
    memory->Release();
}
