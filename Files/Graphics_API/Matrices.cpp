// The matrix set and clears, including the clear drawn as a quad for drivers that need it.
#include "Files/Graphics_API/Matrices.h"

#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Platform/Assert.h"

#include <cstring>

namespace
{
D3DMATRIX IdentityMatrix()
{
    D3DMATRIX m;
    Matrix_Identity(&m);
    return m;
}

struct ClearVertex
{
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(ClearVertex) == 16);

constexpr int32_t kTriangleStrip = 5;
constexpr uint32_t kPosColourFormat = 16;
} // namespace

D3DMATRIX g_Matrices[5] = {IdentityMatrix(), IdentityMatrix(), IdentityMatrix(), IdentityMatrix(), IdentityMatrix()};
bool g_HalfPixel = true;

namespace
{
// The projection as given, before the half-pixel correction that the set's slot holds.
D3DMATRIX s_GivenProjection = IdentityMatrix();
} // namespace

void GetTransformMatrix(int32_t index, D3DMATRIX* out)
{
    ZV_ASSERT(index >= 0 && index <= MATRIX_WORLD, "a set matrix is the view, projection or world matrix");
    *out = g_Matrices[index];
}

void SetTransformMatrix(int32_t index, const D3DMATRIX* matrix)
{
    ZV_ASSERT(index >= 0 && index <= MATRIX_WORLD, "a set matrix is the view, projection or world matrix");
    if (!g_pD3DDevice) return;
    FlushVertexBatch();
    g_Matrices[index] = *matrix;
    if (index == MATRIX_PROJECTION) s_GivenProjection = *matrix;
    if (index == MATRIX_PROJECTION && g_HalfPixel)
    {
        // Half a pixel in clip space, so that pixel centres fall on integer coordinates. A viewport with no
        // pixels along an axis (none set yet, or an empty one) has no half pixel there.
        if (g_ViewportWidth > 0) g_Matrices[MATRIX_PROJECTION]._41 -= 1.0f / static_cast<float>(g_ViewportWidth);
        if (g_ViewportHeight > 0) g_Matrices[MATRIX_PROJECTION]._42 += 1.0f / static_cast<float>(g_ViewportHeight);
        Draw_SetPrimitiveOffsets(1.0f, 1.0f);
    }
    Matrix_Multiply(&g_Matrices[MATRIX_WORLD_VIEW], &g_Matrices[MATRIX_WORLD], &g_Matrices[MATRIX_VIEW]);
    Matrix_Multiply(&g_Matrices[MATRIX_WORLD_VIEW_PROJECTION], &g_Matrices[MATRIX_WORLD_VIEW],
                    &g_Matrices[MATRIX_PROJECTION]);
    static constexpr D3DTRANSFORMSTATETYPE kDeviceTransform[3] = {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_WORLD};
    g_pD3DDevice->SetTransform(kDeviceTransform[index], &g_Matrices[index]);
    if (index == MATRIX_PROJECTION) Graphics_UpdateFogRange();
    Shader_UploadMatrices();
}

void GetGivenTransformMatrix(int32_t index, D3DMATRIX* out)
{
    ZV_ASSERT(index >= 0 && index <= MATRIX_WORLD, "a set matrix is the view, projection or world matrix");
    *out = index == MATRIX_PROJECTION ? s_GivenProjection : g_Matrices[index];
}

void Matrices_RestoreDevice()
{
    if (!g_pD3DDevice) return;
    FlushVertexBatch();
    static constexpr D3DTRANSFORMSTATETYPE kDeviceTransform[3] = {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_WORLD};
    for (int32_t i = 0; i < 3; ++i)
        g_pD3DDevice->SetTransform(kDeviceTransform[i], &g_Matrices[i]);
}

int32_t Graphics_GetFogMode()
{
    if (!g_pD3DDevice) return 0;
    D3DCAPS9 caps{};
    if (FAILED(g_pD3DDevice->GetDeviceCaps(&caps))) return 0;
    if (caps.RasterCaps & D3DPRASTERCAPS_FOGTABLE) return 1;
    if (caps.RasterCaps & D3DPRASTERCAPS_FOGVERTEX) return 2;
    return 0;
}

void Graphics_Clear(uint32_t colour, float depth, int32_t, uint32_t flags)
{
    // Outside a scene only a surface of the game's is cleared: the events of a room change run between two
    // frames and draw into surfaces, which keep what they hold, while the back buffer is drawn anew by the next
    // frame.
    if (!g_pD3DDevice || flags == 0 || (g_SceneDepth == 0 && Surface_GetTarget() < 0)) return;
    FlushVertexBatch();
    uint32_t argb = (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFF) | ((colour & 0xFF) << 16);
    if (!g_ManualClearQuad)
    {
        DWORD deviceFlags = ((flags & CLEAR_TARGET) ? D3DCLEAR_TARGET : 0) |
                            ((flags & CLEAR_DEPTH) ? D3DCLEAR_ZBUFFER : 0) |
                            ((flags & CLEAR_STENCIL) ? D3DCLEAR_STENCIL : 0);
        g_pD3DDevice->Clear(0, nullptr, deviceFlags, argb, 1.0f, 0);
        return;
    }

    // Drivers that clear wrongly get a quad drawn over every current target instead.
    // Each with the index it is bound at: an index left empty below a bound one is not closed up.
    IDirect3DSurface9* targets[4] = {};
    DWORD targetIndex[4] = {};
    int32_t targetCount = 0;
    for (DWORD i = 0; i < static_cast<DWORD>(g_RenderTargetLimit) && i < 4; ++i)
        if (SUCCEEDED(g_pD3DDevice->GetRenderTarget(i, &targets[targetCount])) && targets[targetCount])
            targetIndex[targetCount++] = i;
    IDirect3DSurface9* depthSurface = nullptr;
    g_pD3DDevice->GetDepthStencilSurface(&depthSurface);
    D3DMATRIX saved[3];
    for (int32_t i = 0; i < 3; ++i)
        saved[i] = g_Matrices[i];
    const D3DMATRIX savedGivenProjection = s_GivenProjection;
    float savedOffsetX = Draw_GetPrimitiveOffsetX(), savedOffsetY = Draw_GetPrimitiveOffsetY();
    RenderStateCache::Save();
    CShader* const savedShader = Shader_GetPending();
    // The quad unbinds the first stage's texture, which a shader taking the batch's texture on another stage
    // samples as one the game gave it; with the batch's texture there, the next batch binds its own.
    DeviceTexture* const savedStageTexture = Graphics_GetStageTexture(0);
    Shader_SetPending(nullptr);
    if (Shader_IsDirty()) Shader_CommitState();
    // The quad has no texture: taken alone, as texture blending off takes it, it would paint the target white.
    const bool savedStageBlend = Graphics_GetTextureStageBlend();
    if (!savedStageBlend) Graphics_SetTextureStageBlend(true);

    RenderStateCache::SetRenderState(GRS_ZENABLE, 1);
    RenderStateCache::SetRenderState(GRS_ZFUNC, D3DCMP_ALWAYS);
    RenderStateCache::SetRenderState(GRS_ALPHATESTENABLE, 0);
    RenderStateCache::SetRenderState(GRS_ALPHABLENDENABLE, 0);
    RenderStateCache::SetRenderState(GRS_FOGENABLE, 0);
    RenderStateCache::SetRenderState(GRS_LIGHTING, 0);
    RenderStateCache::SetRenderState(GRS_CULLMODE, 0);
    RenderStateCache::SetRenderState(GRS_COLORWRITEENABLE, (flags & CLEAR_TARGET) ? 15 : 0);
    RenderStateCache::SetRenderState(GRS_ZWRITEENABLE, (flags & CLEAR_DEPTH) ? 1 : 0);
    g_HalfPixel = false;
    D3DMATRIX identity = IdentityMatrix();
    SetTransformMatrix(MATRIX_WORLD, &identity);
    SetTransformMatrix(MATRIX_VIEW, &identity);
    SetTransformMatrix(MATRIX_PROJECTION, &identity);

    for (int32_t i = 0; i < targetCount; ++i)
    {
        if (targetCount > 1)
        {
            // One target at a time: it becomes the first, with the depth surface only for the first pass.
            for (DWORD t = 1; t < 4; ++t)
                g_pD3DDevice->SetRenderTarget(t, nullptr);
            g_pD3DDevice->SetRenderTarget(0, targets[i]);
            g_pD3DDevice->SetDepthStencilSurface(i == 0 ? depthSurface : nullptr);
            // A first target bound gives the device its whole size as the port: the clear keeps to the game's.
            Graphics_SetDeviceViewport(g_ViewportX, g_ViewportY, g_ViewportWidth, g_ViewportHeight);
        }
        auto* v = static_cast<ClearVertex*>(AllocBatchVertices(kTriangleStrip, nullptr, kPosColourFormat, 4));
        if (v)
        {
            v[0] = {-1.0f, -1.0f, depth, argb};
            v[1] = {-1.0f, 1.0f, depth, argb};
            v[2] = {1.0f, -1.0f, depth, argb};
            v[3] = {1.0f, 1.0f, depth, argb};
        }
        FlushVertexBatch();
    }
    if (targetCount > 1)
    {
        for (int32_t t = 0; t < targetCount; ++t)
            g_pD3DDevice->SetRenderTarget(targetIndex[t], targets[t]);
        g_pD3DDevice->SetDepthStencilSurface(depthSurface);
        Graphics_SetDeviceViewport(g_ViewportX, g_ViewportY, g_ViewportWidth, g_ViewportHeight);
    }

    for (int32_t i = 0; i < targetCount; ++i)
        targets[i]->Release();
    if (depthSurface) depthSurface->Release();
    RenderStateCache::Restore();
    for (int32_t i = 0; i < 3; ++i)
    {
        FlushVertexBatch();
        g_Matrices[i] = saved[i];
        static constexpr D3DTRANSFORMSTATETYPE kDeviceTransform[3] = {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_WORLD};
        g_pD3DDevice->SetTransform(kDeviceTransform[i], &g_Matrices[i]);
    }
    s_GivenProjection = savedGivenProjection;
    Matrix_Multiply(&g_Matrices[MATRIX_WORLD_VIEW], &g_Matrices[MATRIX_WORLD], &g_Matrices[MATRIX_VIEW]);
    Matrix_Multiply(&g_Matrices[MATRIX_WORLD_VIEW_PROJECTION], &g_Matrices[MATRIX_WORLD_VIEW],
                    &g_Matrices[MATRIX_PROJECTION]);
    Shader_SetPending(savedShader);
    if (Shader_IsDirty()) Shader_CommitState();
    if (savedStageTexture != nullptr && g_BaseTextureStage != 0) Graphics_SetTexture(0, savedStageTexture);
    if (!savedStageBlend) Graphics_SetTextureStageBlend(false);
    Draw_SetPrimitiveOffsets(savedOffsetX, savedOffsetY);
    g_HalfPixel = true;
    Graphics_UpdateFogRange();
}
