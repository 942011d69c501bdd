// Vertex buffers for recorded geometry: filled once, kept in GL memory and drawn from there, checked against
// the same vertices drawn from memory.
#include "DeviceFixture.h"
#include "DevicePixels.h"

#include "Host/D3D9/RecorderBuffer.h"

#include <cstring>

namespace
{
constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class RecorderBufferTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // The base class may skip the test or leave no device, and everything below dereferences
        // it.
        if (IsSkipped() || m_pDevice == nullptr) return;
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // Without lighting or a texture the vertex colours reach the pixels unchanged, so the
        // tests can compare exact values.
        m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
        m_pDevice->SetTexture(0, nullptr);
        m_pDevice->SetFVF(kFVF);
        SetPixelProjection(true);
    }
    void TearDown() override
    {
        // The buffer goes while the fixture's device is still set up.
        if (m_pBuffer) m_pBuffer->Release();
        DeviceFixture::TearDown();
    }

    // The fixture keeps the one reference: callers must not release the result, and a pointer from
    // an earlier call is dead after the next. Null means that creating or locking failed.
    IDirect3DVertexBuffer9* Fill(const TestVertex* vertices, UINT count)
    {
        if (m_pBuffer) m_pBuffer->Release();
        // Cleared first, so that a failed creation leaves no released pointer for TearDown to
        // release again.
        m_pBuffer = nullptr;
        if (FAILED(D3D9Host_CreateRecorderBuffer(m_pDevice, count * sizeof(TestVertex), kFVF, &m_pBuffer)))
            return nullptr;
        void* data = nullptr;
        // Offset and size 0 lock the whole buffer.
        if (FAILED(m_pBuffer->Lock(0, 0, &data, 0))) return nullptr;
        std::memcpy(data, vertices, count * sizeof(TestVertex));
        m_pBuffer->Unlock();
        return m_pBuffer;
    }

    IDirect3DVertexBuffer9* m_pBuffer = nullptr;
};

// Two triangles of a quad and, after them, a line.
void Scene(TestVertex out[8], D3DCOLOR quad, D3DCOLOR line)
{
    // The quad spans x 4 to 20 and y 4 to 12, so pixel (10, 8) lies inside it; the line runs along
    // y = 30, clear of it.
    const TestVertex v[8] = {{4, 4, 0, quad},  {20, 4, 0, quad}, {20, 12, 0, quad}, {20, 12, 0, quad},
                             {4, 12, 0, quad}, {4, 4, 0, quad},  {2, 30, 0, line},  {40, 30, 0, line}};
    std::memcpy(out, v, sizeof v);
}

TEST_F(RecorderBufferTest, DrawsWhatTheSameVerticesDrawFromMemory)
{
    TestVertex v[8];
    Scene(v, 0xFFFF0000u, 0xFF00FF00u);
    m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(TestVertex));
    m_pDevice->DrawPrimitiveUP(D3DPT_LINELIST, 1, v + 6, sizeof(TestVertex));
    const std::vector<uint32_t> fromMemory = ReadPixels();

    ASSERT_NE(Fill(v, 8), nullptr);
    // Wipes the picture drawn from memory, which would otherwise pass for the buffer's.
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(D3D9Host_DrawRecorderBuffer(m_pDevice, m_pBuffer, sizeof(TestVertex), D3DPT_TRIANGLELIST, 2), D3D_OK);
    // Other drawing in between streams through the device's own buffer; the recorded vertices stay.
    TestVertex other[3] = {{50, 40, 0, 0xFF0000FFu}, {60, 40, 0, 0xFF0000FFu}, {60, 46, 0, 0xFF0000FFu}};
    m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, other, sizeof(TestVertex));
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(D3D9Host_DrawRecorderBuffer(m_pDevice, m_pBuffer, sizeof(TestVertex), D3DPT_TRIANGLELIST, 2), D3D_OK);
    D3D9HostStats before{}, after{};
    D3D9Host_GetStats(m_pDevice, &before);
    // The call takes no first vertex, so reaching the line at vertices 6 and 7 means drawing all 8
    // as 4 lines. None of them crosses (10, 8), which keeps the quad's red.
    ASSERT_EQ(D3D9Host_DrawRecorderBuffer(m_pDevice, m_pBuffer, sizeof(TestVertex), D3DPT_LINELIST, 4), D3D_OK);
    D3D9Host_GetStats(m_pDevice, &after);
    EXPECT_EQ(after.drawCalls, before.drawCalls + 1);
    // Drawn as a line list, the quad's six vertices give lines along its own edges and the last two the line.
    const std::vector<uint32_t> recorded = ReadPixels();
    ASSERT_EQ(recorded.size(), fromMemory.size());
    EXPECT_EQ(Pixel(recorded, 10, 8), Pixel(fromMemory, 10, 8));
    EXPECT_EQ(Pixel(recorded, 10, 8), 0xFFFF0000u);
    // The whole row is compared, so the line's two ends must fall on the same pixels as well.
    for (int x = 0; x < int(kWidth); ++x)
        EXPECT_EQ(Pixel(recorded, x, 30), Pixel(fromMemory, x, 30)) << x;
}

TEST_F(RecorderBufferTest, ANewFillReplacesWhatIsDrawn)
{
    TestVertex v[8];
    Scene(v, 0xFFFF0000u, 0xFF00FF00u);
    ASSERT_NE(Fill(v, 8), nullptr);
    ASSERT_EQ(D3D9Host_DrawRecorderBuffer(m_pDevice, m_pBuffer, sizeof(TestVertex), D3DPT_TRIANGLELIST, 2), D3D_OK);
    EXPECT_EQ(Pixel(ReadPixels(), 10, 8), 0xFFFF0000u);

    void* data = nullptr;
    ASSERT_EQ(m_pBuffer->Lock(0, 0, &data, 0), D3D_OK);
    // Only the quad's six vertices turn blue.
    for (int i = 0; i < 6; ++i)
        static_cast<TestVertex*>(data)[i].colour = 0xFF0000FFu;
    EXPECT_EQ(D3D9Host_DrawRecorderBuffer(m_pDevice, m_pBuffer, sizeof(TestVertex), D3DPT_TRIANGLELIST, 2),
              D3DERR_INVALIDCALL)
        << "a locked buffer is not drawn";
    m_pBuffer->Unlock();
    // No clear is needed: with the depth test off, the blue quad covers the red one.
    ASSERT_EQ(D3D9Host_DrawRecorderBuffer(m_pDevice, m_pBuffer, sizeof(TestVertex), D3DPT_TRIANGLELIST, 2), D3D_OK);
    EXPECT_EQ(Pixel(ReadPixels(), 10, 8), 0xFF0000FFu);
}

TEST_F(RecorderBufferTest, DrawsNothingItDoesNotHold)
{
    TestVertex v[8];
    Scene(v, 0xFFFF0000u, 0xFF00FF00u);
    ASSERT_NE(Fill(v, 8), nullptr);
    // Three triangles need 9 vertices and the buffer holds 8.
    EXPECT_EQ(D3D9Host_DrawRecorderBuffer(m_pDevice, m_pBuffer, sizeof(TestVertex), D3DPT_TRIANGLELIST, 3),
              D3DERR_INVALIDCALL);

    IDirect3DVertexBuffer9* unfilled = nullptr;
    // 96 bytes are six vertices of 16, enough for the triangle asked for, so the refusal comes
    // from the missing fill and not from the size.
    ASSERT_EQ(D3D9Host_CreateRecorderBuffer(m_pDevice, 96, kFVF, &unfilled), D3D_OK);
    EXPECT_EQ(D3D9Host_DrawRecorderBuffer(m_pDevice, unfilled, sizeof(TestVertex), D3DPT_TRIANGLELIST, 1),
              D3DERR_INVALIDCALL);
    unfilled->Release();

    IDirect3DVertexBuffer9* ordinary = nullptr;
    // Large enough too, but made by the device and not by D3D9Host_CreateRecorderBuffer.
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, kFVF, D3DPOOL_DEFAULT, &ordinary, nullptr), D3D_OK);
    EXPECT_EQ(D3D9Host_DrawRecorderBuffer(m_pDevice, ordinary, sizeof(TestVertex), D3DPT_TRIANGLELIST, 1),
              D3DERR_INVALIDCALL);
    ordinary->Release();
    // Still the black of SetUp's clear: a refused call leaves no partial drawing, not even the two
    // triangles that the first buffer does hold.
    EXPECT_EQ(Pixel(ReadPixels(), 10, 8), 0xFF000000u);
}
} // namespace
