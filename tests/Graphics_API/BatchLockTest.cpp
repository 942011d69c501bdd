// The vertex batcher's buffers as the device sees them: how they are made and locked, how pool buffers
// rest between frames, and a buffer that cannot be locked (the batcher closes its batch and callers draw
// nothing).
#include "tests/Graphics_API/TextureDrawFixture.h"

#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Host/D3D9/D3D9.h"

#include <cstring>
#include <vector>

namespace
{
// Puts a forwarding device in g_pD3DDevice so that the vertex buffers the batcher makes are
// wrapped, and their creation and locks recorded. The records and the refuseLocks switch are
// static or global and outlive a test, so each test or its SetUp resets the ones it reads. The
// pool is freed around each swap of the device, so that no buffer from one side is used on the
// other. BatchLockTest refuses the locks and looks for an untouched target; BatchBufferTest lets
// them through and checks sizes, offsets, flags and which buffer was picked.
struct BufferMade
{
    UINT length;
    DWORD usage;
    D3DPOOL pool;
};

// The arguments of one Lock call, as the batcher passed them. The buffer pointer serves only to
// tell buffers apart; the tests compare it and do not use what it points to.
struct LockSeen
{
    const IDirect3DVertexBuffer9* buffer;
    UINT offset;
    // The bytes asked for, which may be the whole rest of the buffer and not just the request's
    // vertices.
    UINT size;
    DWORD flags;
};

// A vertex buffer that records its locks and, while refuseLocks is set, refuses every lock as a driver out
// of memory would refuse it.
class UnlockableBuffer final : public IDirect3DVertexBuffer9
{
public:
    // Takes over the reference that CreateVertexBuffer returned, so there is no AddRef here; the
    // last Release gives it back.
    explicit UnlockableBuffer(IDirect3DVertexBuffer9* real) : m_pReal(real) {}
    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override
    {
        // The count is copied first because m_Refs is gone once the object has deleted itself.
        const ULONG refs = --m_Refs;
        if (refs == 0)
        {
            m_pReal->Release();
            delete this;
        }
        return refs;
    }
    // Answers with the real device, not the wrapper around it.
    HRESULT GetDevice(IDirect3DDevice9** device) override { return m_pReal->GetDevice(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        // Recorded before the switch is looked at, so refused locks are listed as well.
        locks.push_back({this, offset, size, flags});
        if (!refuseLocks) return m_pReal->Lock(offset, size, data, flags);
        *data = nullptr;
        // Lets a test prove that the batcher really tried to lock, and did not just draw nothing
        // for another reason.
        ++locksRefused;
        return D3DERR_INVALIDCALL;
    }
    // Follows the same switch as Lock, so refuseLocks must not change while a buffer is locked:
    // the real buffer would stay locked or be unlocked without a lock.
    HRESULT Unlock() override { return refuseLocks ? D3DERR_INVALIDCALL : m_pReal->Unlock(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override { return m_pReal->GetDesc(desc); }

    // For the device wrapper, which must bind the inner buffer.
    IDirect3DVertexBuffer9* Real() const { return m_pReal; }

    static int locksRefused;
    // Shared by all wrapped buffers, so one assignment also changes those already made.
    static bool refuseLocks;
    static std::vector<LockSeen> locks;

private:
    IDirect3DVertexBuffer9* m_pReal;
    // Starts at 1, the reference the creator holds, as COM objects do.
    ULONG m_Refs = 1;
};
int UnlockableBuffer::locksRefused = 0;
// Refusing is the resting state; BatchBufferTest turns it off in SetUp and back on in TearDown.
bool UnlockableBuffer::refuseLocks = true;
std::vector<LockSeen> UnlockableBuffer::locks;
// One entry per CreateVertexBuffer call in order, so its size tells whether a request made a new
// buffer or reused one.
std::vector<BufferMade> g_BuffersMade;

// The real device, except that the vertex buffers it makes cannot be locked.
class DeviceWithUnlockableBuffers final : public IDirect3DDevice9
{
public:
    // Borrows the real device without adding a reference, so that device must outlive the wrapper.
    explicit DeviceWithUnlockableBuffers(IDirect3DDevice9* real) : m_pReal(real) {}
    // The count is fixed and Release deletes nothing: the wrapper belongs to the test, as a local
    // variable or through the delete in TearDown.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               HANDLE* shared) override
    {
        // Noted before the real call, so an attempt that fails is counted too.
        g_BuffersMade.push_back({length, usage, pool});
        IDirect3DVertexBuffer9* real = nullptr;
        const HRESULT hr = m_pReal->CreateVertexBuffer(length, usage, fvf, pool, &real, shared);
        *buffer = SUCCEEDED(hr) ? new UnlockableBuffer(real) : nullptr;
        // The real result is passed on, and after a failure the caller gets a null buffer and no
        // wrapper.
        return hr;
    }
    // Apart from SetStreamSource, the methods from here on hand their arguments to the real device
    // unchanged, so drawing and reading back work as without the wrapper.
    HRESULT TestCooperativeLevel() override { return m_pReal->TestCooperativeLevel(); }
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override { return m_pReal->GetDeviceCaps(caps); }
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override
    {
        return m_pReal->GetDisplayMode(swapChain, mode);
    }
    HRESULT GetRasterStatus(UINT swapChain, D3DRASTER_STATUS* status) override
    {
        return m_pReal->GetRasterStatus(swapChain, status);
    }
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override { return m_pReal->Reset(parameters); }
    HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow, const void* dirtyRegion) override
    {
        return m_pReal->Present(source, dest, destWindow, dirtyRegion);
    }
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override
    {
        return m_pReal->GetBackBuffer(swapChain, index, type, surface);
    }
    UINT GetAvailableTextureMem() override { return m_pReal->GetAvailableTextureMem(); }
    HRESULT EvictManagedResources() override { return m_pReal->EvictManagedResources(); }
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override
    {
        return m_pReal->CreateTexture(width, height, levels, usage, format, pool, texture, shared);
    }
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD quality, BOOL lockable, IDirect3DSurface9** surface, HANDLE* shared) override
    {
        return m_pReal->CreateRenderTarget(width, height, format, multiSample, quality, lockable, surface, shared);
    }
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD quality, BOOL discard, IDirect3DSurface9** surface, HANDLE* shared) override
    {
        return m_pReal->CreateDepthStencilSurface(width, height, format, multiSample, quality, discard, surface,
                                                  shared);
    }
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* shared) override
    {
        return m_pReal->CreateOffscreenPlainSurface(width, height, format, pool, surface, shared);
    }
    HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) override
    {
        return m_pReal->UpdateTexture(source, dest);
    }
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override
    {
        return m_pReal->GetRenderTargetData(renderTarget, dest);
    }
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override
    {
        return m_pReal->StretchRect(source, sourceRect, dest, destRect, filter);
    }
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour) override
    {
        return m_pReal->ColorFill(surface, rect, colour);
    }
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override
    {
        return m_pReal->SetRenderTarget(index, surface);
    }
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override
    {
        return m_pReal->GetRenderTarget(index, surface);
    }
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override
    {
        return m_pReal->SetDepthStencilSurface(surface);
    }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override
    {
        return m_pReal->GetDepthStencilSurface(surface);
    }
    HRESULT BeginScene() override { return m_pReal->BeginScene(); }
    HRESULT EndScene() override { return m_pReal->EndScene(); }
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override
    {
        return m_pReal->Clear(count, rects, flags, colour, z, stencil);
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override
    {
        return m_pReal->SetTransform(state, matrix);
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override
    {
        return m_pReal->GetTransform(state, matrix);
    }
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override { return m_pReal->SetViewport(viewport); }
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override { return m_pReal->GetViewport(viewport); }
    HRESULT SetMaterial(const D3DMATERIAL9* material) override { return m_pReal->SetMaterial(material); }
    HRESULT GetMaterial(D3DMATERIAL9* material) override { return m_pReal->GetMaterial(material); }
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override { return m_pReal->SetLight(index, light); }
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override { return m_pReal->GetLight(index, light); }
    HRESULT LightEnable(DWORD index, BOOL enable) override { return m_pReal->LightEnable(index, enable); }
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override { return m_pReal->GetLightEnable(index, enable); }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        return m_pReal->SetRenderState(state, value);
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override
    {
        return m_pReal->GetRenderState(state, value);
    }
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override
    {
        return m_pReal->SetTexture(stage, texture);
    }
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override
    {
        return m_pReal->GetTexture(stage, texture);
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override
    {
        return m_pReal->SetTextureStageState(stage, type, value);
    }
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override
    {
        return m_pReal->GetTextureStageState(stage, type, value);
    }
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override
    {
        return m_pReal->SetSamplerState(sampler, type, value);
    }
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override
    {
        return m_pReal->GetSamplerState(sampler, type, value);
    }
    HRESULT SetScissorRect(const RECT* rect) override { return m_pReal->SetScissorRect(rect); }
    HRESULT GetScissorRect(RECT* rect) override { return m_pReal->GetScissorRect(rect); }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override
    {
        return m_pReal->CreateVertexDeclaration(elements, declaration);
    }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override
    {
        return m_pReal->SetVertexDeclaration(declaration);
    }
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override
    {
        return m_pReal->GetVertexDeclaration(declaration);
    }
    HRESULT SetFVF(DWORD fvf) override { return m_pReal->SetFVF(fvf); }
    HRESULT GetFVF(DWORD* fvf) override { return m_pReal->GetFVF(fvf); }
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetBytes, UINT stride) override
    {
        // The device draws from its own buffer inside the wrapper.
        auto* watched = dynamic_cast<UnlockableBuffer*>(buffer);
        // The real device cannot draw from a wrapper it did not make. A null buffer, which unbinds
        // the stream, fails the cast and is passed on as null.
        return m_pReal->SetStreamSource(stream, watched != nullptr ? watched->Real() : buffer, offsetBytes, stride);
    }
    // The answer is the real buffer bound above, not its wrapper, so it does not compare equal to
    // the pointer the batcher holds.
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offsetBytes, UINT* stride) override
    {
        return m_pReal->GetStreamSource(stream, buffer, offsetBytes, stride);
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override
    {
        return m_pReal->DrawPrimitive(type, startVertex, primitiveCount);
    }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override
    {
        return m_pReal->DrawPrimitiveUP(type, primitiveCount, vertices, stride);
    }

private:
    // Not owned, and not released here.
    IDirect3DDevice9* m_pReal;
};

// Adds only the vertex method as a parameter; the test swaps the device itself, because it needs
// the real one back halfway through.
class BatchLockTest : public TextureDrawFixture, public ::testing::WithParamInterface<int32_t>
{
};

TEST_P(BatchLockTest, ARefusedLockGivesCallersNothingToWriteAndDrawsNothing)
{
    IDirect3DDevice9* real = g_pD3DDevice;
    DeviceWithUnlockableBuffers failing(real);
    // Drops the buffers made by the real device. The batcher could otherwise go on using one that
    // still locks, and no lock would be refused.
    Batch_FreePool();
    Batch_SetMethod(GetParam());
    // The wrapper is a local variable, so the real device has to be put back before the test
    // returns.
    g_pD3DDevice = &failing;
    UnlockableBuffer::locksRefused = 0;
    UnlockableBuffer::refuseLocks = true;

    // Asks the batcher directly; the shapes below reach the same refusal through their own drawing
    // code.
    EXPECT_EQ(AllocBatchVertices(PRIM_TRIANGLELIST, nullptr, BATCH_FORMAT_POS_COLOUR_UV, 6), nullptr);
    Draw_SetColour(0x0000FF);
    Draw_Rectangle(10, 10, 20, 20, false);
    // The outline, unlike the filled shapes around it, covers a caller that draws lines.
    Draw_Rectangle(30, 10, 40, 20, true);
    Draw_Circle(50, 30, 5, false);
    // Must cope with no open batch, since no request got any vertices.
    FlushVertexBatch();
    // The direct request and three shapes make at least four tries; a shape may try more than
    // once, so the count has no upper bound.
    EXPECT_GE(UnlockableBuffer::locksRefused, 4);

    // Restored before ReadBack, so that reading the target does not depend on the failing wrapper.
    g_pD3DDevice = real;
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_TRUE(PixelsEqual(p, kWidth, 0, 0, kWidth - 1, kHeight - 1, 0xFF000000u));

    // With buffers that lock again, the same calls draw.
    Batch_FreePool();
    // Still red from the colour set above. The pool was freed again so that this rectangle gets a
    // buffer from the real device.
    Draw_Rectangle(10, 10, 20, 20, false);
    EXPECT_TRUE(PixelsEqual(ReadBack(), kWidth, 10, 10, 20, 20, 0xFFFF0000u));
}

// The device wrapped so that every vertex buffer the batcher makes, and every lock of one, is recorded.
class BatchBufferTest : public TextureDrawFixture
{
protected:
    void SetUp() override
    {
        TextureDrawFixture::SetUp();
        // On a skip m_pReal stays null, which tells TearDown that nothing was swapped.
        if (IsSkipped()) return;
        m_pReal = g_pD3DDevice;
        m_pWatched = new DeviceWithUnlockableBuffers(m_pReal);
        // Empties the pool while the real device is still installed, so that the first request of
        // a test has to make a buffer that is recorded.
        Batch_FreePool();
        g_pD3DDevice = m_pWatched;
        UnlockableBuffer::refuseLocks = false;
        // The records are static and still hold the locks of earlier tests.
        UnlockableBuffer::locks.clear();
        g_BuffersMade.clear();
    }
    void TearDown() override
    {
        if (m_pReal != nullptr)
        {
            // Draws what the test left open while the wrapper is still installed, since the batch
            // lies in a wrapped buffer that only the wrapper can bind.
            FlushVertexBatch();
            g_pD3DDevice = m_pReal;
            // Releases the wrapped buffers, so later tests cannot meet one once refuseLocks is
            // true again.
            Batch_FreePool();
            Batch_SetMethod(0);
        }
        // Null after a skipped SetUp, where delete does nothing. By now neither g_pD3DDevice nor
        // the pool refers to the wrapper.
        delete m_pWatched;
        UnlockableBuffer::refuseLocks = true;
        // Comes last because the steps above still need the device.
        TextureDrawFixture::TearDown();
    }
    // Reserves and fills count vertices of a triangle list; the vertices lie outside the target.
    static void Reserve(uint32_t format, int32_t count)
    {
        void* v = AllocBatchVertices(PRIM_TRIANGLELIST, nullptr, format, count);
        ASSERT_NE(v, nullptr);
        // One vertex as floats, for example 24 / 4 = 6 of them, each -1000. Colour and texture
        // fields get the same bits, which does not matter for vertices that are never visible.
        std::vector<float> far(static_cast<size_t>(Batch_VertexSize(Batch_FormatCode(format))) / 4, -1000.0f);
        for (int32_t i = 0; i < count; ++i)
            std::memcpy(static_cast<uint8_t*>(v) + far.size() * 4 * i, far.data(), far.size() * 4);
    }
    // Needs at least one recorded lock. The reference may dangle after the next lock, as the
    // vector can grow, so it is read at once and not kept.
    static const LockSeen& LastLock() { return UnlockableBuffer::locks.back(); }

    IDirect3DDevice9* m_pReal = nullptr;
    DeviceWithUnlockableBuffers* m_pWatched = nullptr;
};

TEST_F(BatchBufferTest, TheSingleBufferDiscardsAtItsStartAppendsBehindWrapsAndDoubles)
{
    Batch_SetMethod(0);
    Reserve(BATCH_FORMAT_POS_COLOUR_UV, 6);
    ASSERT_EQ(g_BuffersMade.size(), 1u);
    // Read from the buffer that was made, and the counts below are worked out from it, so the test
    // does not depend on one starting size.
    const UINT capacity = g_BuffersMade[0].length;
    EXPECT_EQ(capacity % 294912u, 0u);
    EXPECT_EQ(g_BuffersMade[0].usage, static_cast<DWORD>(D3DUSAGE_DYNAMIC));
    EXPECT_EQ(g_BuffersMade[0].pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(LastLock().offset, 0u);
    // The lock takes the whole buffer, not only the 6 vertices, which leaves room for later
    // requests to join the batch.
    EXPECT_EQ(LastLock().size, capacity);
    EXPECT_EQ(LastLock().flags, static_cast<DWORD>(D3DLOCK_DISCARD));

    // Another layout flushes and locks on behind the first batch, byte for byte, without overwriting.
    Reserve(BATCH_FORMAT_POS_COLOUR, 3);
    // The first batch filled 6 * 24 = 144 bytes. The offset is in bytes and need not be a multiple
    // of the new layout's 16.
    EXPECT_EQ(LastLock().offset, 6u * 24u);
    EXPECT_EQ(LastLock().size, capacity - 6u * 24u);
    // Promises the driver that the bytes of the first batch, which may still be in use, are left
    // alone.
    EXPECT_EQ(LastLock().flags, static_cast<DWORD>(D3DLOCK_NOOVERWRITE));
    // Closes the 3 * 16 = 48 bytes, so the next batch would start at byte 192.
    FlushVertexBatch();

    // A batch that would pass the end wraps to the start and discards.
    const int32_t past = static_cast<int32_t>((capacity - 6u * 24u - 3u * 16u) / 36u) + 1;
    // With a large enough buffer the count would pass the batcher's limit and the request would be
    // refused, so the step is left out.
    if (past <= Batch_GetMaxVertices())
    {
        Reserve(BATCH_FORMAT_POS_NORMAL_COLOUR_UV, past);
        EXPECT_EQ(LastLock().offset, 0u);
        EXPECT_EQ(LastLock().flags, static_cast<DWORD>(D3DLOCK_DISCARD));
        // Wrapping reuses the same buffer; nothing new is made.
        EXPECT_EQ(g_BuffersMade.size(), 1u);
    }

    // A batch larger than the whole buffer replaces it with one of the next doubled size.
    const int32_t larger = static_cast<int32_t>(capacity / 36u) + 1;
    if (larger <= Batch_GetMaxVertices())
    {
        Reserve(BATCH_FORMAT_POS_NORMAL_COLOUR_UV, larger);
        ASSERT_EQ(g_BuffersMade.size(), 2u);
        // A single doubling is enough, as the request is less than one vertex over the old size.
        EXPECT_EQ(g_BuffersMade[1].length, capacity * 2u);
        EXPECT_EQ(LastLock().offset, 0u);
    }
}

TEST_F(BatchBufferTest, APoolBufferRestsFourFramesBeforeABatchUsesItAgain)
{
    Batch_SetMethod(1);
    std::vector<const IDirect3DVertexBuffer9*> perFrame;
    // Five frames need a buffer each, and two more show the first two coming back in order.
    for (int frame = 0; frame < 7; ++frame)
    {
        Reserve(BATCH_FORMAT_POS_COLOUR_UV, 6);
        // The address identifies the buffer this frame's batch was written to.
        perFrame.push_back(LastLock().buffer);
        if (frame == 0)
        {
            // The first lock of a buffer in a frame discards; a second batch in the frame appends behind it.
            EXPECT_EQ(LastLock().offset, 0u);
            EXPECT_EQ(LastLock().flags, static_cast<DWORD>(D3DLOCK_DISCARD));
            FlushVertexBatch();
            // Same layout and frame, but the flush closed the batch, so this takes a new lock in
            // the same buffer, 6 * 24 = 144 bytes in.
            Reserve(BATCH_FORMAT_POS_COLOUR_UV, 3);
            EXPECT_EQ(LastLock().buffer, perFrame[0]);
            EXPECT_EQ(LastLock().offset, 6u * 24u);
            EXPECT_EQ(LastLock().flags, static_cast<DWORD>(D3DLOCK_NOOVERWRITE));
        }
        FlushVertexBatch();
        // Marks the frame boundary that the resting time is counted in; the flush before it keeps
        // the batch within its own frame.
        Batch_ResetFrame();
    }
    // One in use and four resting: frame 0's buffer sits out frames 1 to 4 and is free for frame
    // 5.
    ASSERT_EQ(g_BuffersMade.size(), 5u);
    for (const BufferMade& made : g_BuffersMade)
    {
        EXPECT_EQ(made.length % (16384u * 24u), 0u);
        EXPECT_EQ(made.usage, static_cast<DWORD>(D3DUSAGE_DYNAMIC));
        EXPECT_EQ(made.pool, D3DPOOL_SYSTEMMEM);
    }
    // Compares each pair among the first five frames, 1 + 2 + 3 + 4 = 10 of them.
    for (int frame = 1; frame < 5; ++frame)
        for (int earlier = 0; earlier < frame; ++earlier)
            EXPECT_NE(perFrame[frame], perFrame[earlier]) << "frame " << frame;
    EXPECT_EQ(perFrame[5], perFrame[0]);
    EXPECT_EQ(perFrame[6], perFrame[1]);

    // A layout of its own never shares a buffer of another layout.
    Reserve(BATCH_FORMAT_POS_COLOUR, 3);
    // By now the buffer of frame 2 has rested its four frames, so a sixth buffer shows that the
    // layout, not a lack of free buffers, decided.
    EXPECT_EQ(g_BuffersMade.size(), 6u);
}

TEST_F(BatchBufferTest, DrawingFromMemoryMakesNoVertexBuffer)
{
    Batch_SetMethod(2);
    Reserve(BATCH_FORMAT_POS_COLOUR_UV, 6);
    Reserve(BATCH_FORMAT_POS_COLOUR, 3);
    // The largest request is included because growing the memory must not fall back on a vertex
    // buffer either.
    Reserve(BATCH_FORMAT_POS_NORMAL_COLOUR_UV, Batch_GetMaxVertices());
    FlushVertexBatch();
    // A frame change is part of the check, since that is where the pool moves its buffers on.
    Batch_ResetFrame();
    EXPECT_TRUE(g_BuffersMade.empty());
    EXPECT_TRUE(UnlockableBuffer::locks.empty());
}

// Method 2 is left out: it makes no vertex buffer, so there would be no lock to refuse.
INSTANTIATE_TEST_SUITE_P(VertexBufferMethods, BatchLockTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t>& info)
                         { return info.param == 0 ? std::string("SingleBuffer") : std::string("BufferPool"); });
} // namespace
