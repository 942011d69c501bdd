// The null device: accepts every call the OpenGL device accepts (and refuses what it refuses), keeps every
// state it is given and answers it back, keeps the sizes and formats of what it makes, counts its work as the
// OpenGL device does (draw calls, vertices, clears, copies, uploads, read-backs, presents) and draws nothing.
//
// Pixels: surfaces in system memory (D3DPOOL_SYSTEMMEM, D3DPOOL_SCRATCH) keep their bytes as any memory does,
// and ColorFill writes them. Everything the device itself would hold (textures in the default and managed
// pools, render targets, the back buffer, depth surfaces) reads as zero: a lock of them gives zeroed bytes
// and what is written there is dropped at the unlock; GetRenderTargetData and the window's pixels read zero
// (transparent black). No fragment is ever drawn, so the fragment counter stays at zero.
#include "Host/D3D9/NullDevice.h"
#include "Host/D3D9/DeviceDefaults.h"

#include "Host/D3D9/GLDevice.h"
#include "Host/D3D9/GLShaderCode.h"
#include "Host/Window/HostWindow.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

namespace
{
// Set by D3D9Host_UseNullDevice and read by NullDevice_Chosen, which also asks the environment.
// Clearing it therefore doesn't rule the null device out while the environment variable still
// names it.
bool s_NullChosen = false;

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Declared ahead because the objects below hold a pointer to the device. The bodies that call into
// it stand after the whole class for the same reason.
class NullDevice;

// What every object of the device shares: a count of references and the device that made it (cleared when
// the device goes first).
class NullObject
{
public:
    // Enters the object in the device's set, so that the device can orphan it later. The object
    // takes no reference on the device and doesn't keep it alive.
    explicit NullObject(NullDevice* device);
    virtual ~NullObject();
    NullObject(const NullObject&) = delete;
    NullObject& operator=(const NullObject&) = delete;
    // Called from the device's destructor. With the pointer cleared, ~NullObject leaves the set of
    // the destroyed device alone and DeviceOf fails.
    void Orphan() { m_pDevice = nullptr; }
    HRESULT DeviceOf(IDirect3DDevice9** device);
    NullDevice* m_pDevice;
};

// Decides whether a surface keeps its bytes. It also settles which side of UpdateTexture a texture
// may stand on, and SetTexture refuses textures for which it is true.
bool InMemoryPool(D3DPOOL pool)
{
    return pool == D3DPOOL_SYSTEMMEM || pool == D3DPOOL_SCRATCH;
}

class NullTexture;

// A surface stands alone with its own count, or is a level of a texture and passes its references
// on to that texture. Apart from that, it either keeps its bytes in m_Memory or hands out a zeroed
// m_Staging buffer for the length of a lock.
class NullSurface final : public IDirect3DSurface9, public NullObject
{
public:
    NullSurface(NullDevice* device, const D3DSURFACE_DESC& desc, bool lockable, bool memory)
        : NullObject(device), m_Desc(desc), m_bLockable(lockable), m_bMemory(memory)
    {
        // Must come before Bytes(), which reads m_Format to work out how much memory to set aside.
        GLFormat_Describe(desc.Format, &m_Format);
        if (m_bMemory) m_Memory.assign(Bytes(), 0);
    }

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override
    {
        if (!desc) return D3DERR_INVALIDCALL;
        *desc = m_Desc;
        return D3D_OK;
    }
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    // The size of the whole surface, from the format helpers' row bytes and row count. It sizes
    // m_Memory, and UpdateTexture adds it to the upload counter for each level it would send.
    size_t Bytes() const
    {
        return static_cast<size_t>(GLFormat_RowBytes(m_Format, m_Desc.Width)) * GLFormat_Rows(m_Format, m_Desc.Height);
    }
    bool IsDepth() const { return m_Format.depth; }
    // D3DMULTISAMPLE_NONMASKABLE lies below D3DMULTISAMPLE_2_SAMPLES and so doesn't count as
    // multisampled. The methods that create surfaces turn it into D3DMULTISAMPLE_NONE beforehand.
    bool MultiSampled() const { return m_Desc.MultiSampleType >= D3DMULTISAMPLE_2_SAMPLES; }

    D3DSURFACE_DESC m_Desc;
    GLFormatInfo m_Format;
    // LockRect looks at this only for surfaces with render target or depth usage; others may be
    // locked whatever it says.
    bool m_bLockable;
    bool m_bMemory;
    // Not counted. The texture owns the surface through m_Levels, so the pointer holds for as long
    // as the surface exists. Null for a surface that stands alone.
    NullTexture* m_pContainer = nullptr;
    std::vector<uint8_t> m_Memory; // system-memory surfaces only
    bool m_bLocked = false;
    // The flags of the open lock, kept because UnlockRect decides by them whether the lock counts
    // as an upload.
    DWORD m_LockFlags = 0;
    // What the open lock adds to the upload counter when it closes; zero for a surface in system
    // memory.
    uint64_t m_LockBytes = 0;
    // Backs a lock of a surface the device would hold. UnlockRect empties it, so the pointer given
    // out dies there and what was written is lost.
    std::vector<uint8_t> m_Staging;
    // Stays at 1 for a level of a texture, whose references are counted by the texture.
    ULONG m_Refs = 1;
};

// Owns its levels and holds the one reference count for itself and all of them. The texture and
// its levels therefore go together, when the last reference to any of them is given back.
class NullTexture final : public IDirect3DTexture9, public NullObject
{
public:
    NullTexture(NullDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                D3DPOOL pool)
        : NullObject(device), m_Width(width), m_Height(height), m_FormatCode(format), m_Pool(pool)
    {
        // Counts the levels of a full chain by halving both sides until each is 1, so the longer
        // side decides. For 256 by 64 there are 8 halvings, which makes 9 levels; for 5 by 3 the
        // steps are 2 by 1 and 1 by 1, which makes 3.
        UINT full = 1;
        for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
            ++full;
        // Zero asks for the full chain, and a count beyond it is cut down to it. There is at least
        // one level in every case.
        if (levels == 0 || levels > full) levels = full;
        // Comes after the line above so that a render target has a single level even when the
        // caller asked for the full chain.
        if (usage & D3DUSAGE_RENDERTARGET) levels = 1;
        for (UINT i = 0; i < levels; ++i)
        {
            // The shorter side reaches zero before the chain ends, hence the floor of 1. Level 7
            // of a 256 by 64 texture is 2 by 1, since 64 >> 7 is 0.
            D3DSURFACE_DESC desc{format,
                                 D3DRTYPE_SURFACE,
                                 usage,
                                 pool,
                                 D3DMULTISAMPLE_NONE,
                                 0,
                                 std::max(1u, width >> i),
                                 std::max(1u, height >> i)};
            // Levels are lockable even when the texture is a render target; LockRect still refuses
            // them when the format is a depth format.
            auto surface = std::make_unique<NullSurface>(device, desc, true, InMemoryPool(pool));
            // Sends the level's AddRef and Release to the texture. Without it, a caller's Release
            // could bring the level's own count to zero and delete a surface that m_Levels owns.
            surface->m_pContainer = this;
            m_Levels.push_back(std::move(surface));
        }
    }

    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override
    {
        // The count is copied first because the member is gone once the object has deleted itself.
        // The other objects here release themselves the same way.
        const ULONG refs = --m_Refs;
        if (refs == 0) delete this;
        return refs;
    }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(m_Levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override
    {
        if (level >= m_Levels.size() || !desc) return D3DERR_INVALIDCALL;
        *desc = m_Levels[level]->m_Desc;
        return D3D_OK;
    }
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override
    {
        if (level >= m_Levels.size() || !surface) return D3DERR_INVALIDCALL;
        // The reference is taken on the texture, where the level's own Release will give it back.
        // A caller may so drop the texture and go on using the level.
        AddRef();
        *surface = m_Levels[level].get();
        return D3D_OK;
    }
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override
    {
        if (level >= m_Levels.size()) return D3DERR_INVALIDCALL;
        // Each level keeps its own lock, so different levels may be locked at the same time.
        return m_Levels[level]->LockRect(locked, rect, flags);
    }
    HRESULT UnlockRect(UINT level) override
    {
        if (level >= m_Levels.size()) return D3DERR_INVALIDCALL;
        return m_Levels[level]->UnlockRect();
    }
    // Dirty regions aren't recorded: UpdateTexture counts whole levels whatever was touched.
    HRESULT AddDirtyRect(const RECT*) override { return D3D_OK; }

    bool InMemory() const { return InMemoryPool(m_Pool); }

    UINT m_Width, m_Height;
    D3DFORMAT m_FormatCode;
    D3DPOOL m_Pool;
    // Never empty, and not resized after the constructor.
    std::vector<std::unique_ptr<NullSurface>> m_Levels;
    ULONG m_Refs = 1;
};

// Keeps its bytes in system memory whatever the pool. Drawing never reads them; their number is
// what the draw calls check their vertex range against.
class NullVertexBuffer final : public IDirect3DVertexBuffer9, public NullObject
{
public:
    NullVertexBuffer(NullDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, bool recorder)
        : NullObject(device), m_Data(length), m_Usage(usage), m_FVF(fvf), m_Pool(pool), m_bRecorder(recorder)
    {
    }
    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override
    {
        const ULONG refs = --m_Refs;
        if (refs == 0) delete this;
        return refs;
    }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD) override
    {
        // A size of 0 passes for any offset up to the end. The size is compared with what is left
        // after the offset, so the sum of the two can't wrap: in a buffer of 100 bytes, offset 60
        // with size 40 passes and size 41 is refused. Only a recorder buffer refuses a second lock
        // while one is open.
        if (!data || (m_bRecorder && m_bLocked) || offset > m_Data.size() || (size && size > m_Data.size() - offset))
            return D3DERR_INVALIDCALL;
        // A flag and not a count: one Unlock closes the buffer however many locks were taken on
        // it.
        m_bLocked = true;
        *data = m_Data.data() + offset;
        return D3D_OK;
    }
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override
    {
        if (!desc) return D3DERR_INVALIDCALL;
        *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_Usage, m_Pool, static_cast<UINT>(m_Data.size()), m_FVF};
        return D3D_OK;
    }

    // Starts zeroed and never changes its size, so a pointer given out by Lock stays good for as
    // long as the buffer lives.
    std::vector<uint8_t> m_Data;
    DWORD m_Usage;
    DWORD m_FVF;
    D3DPOOL m_Pool;
    bool m_bRecorder; // a recorder buffer: sent whole at Unlock, drawn only through the host's recorder draw
    bool m_bLocked = false;
    // Set by the first successful Unlock of a recorder buffer and never cleared. DrawRecorded
    // refuses the buffer until then.
    bool m_bSent = false;
    ULONG m_Refs = 1;
};

// Copies the caller's element list and works out once, in the constructor, whether the layout can
// be drawn. HasLayout then only reads the two flags.
class NullDeclaration final : public IDirect3DVertexDeclaration9, public NullObject
{
public:
    NullDeclaration(NullDevice* device, const D3DVERTEXELEMENT9* elements) : NullObject(device)
    {
        // Stops at the end marker, whose stream is 0xFF, or after 64 elements, so a list without a
        // marker is not read on without limit.
        for (int i = 0; i < 64 && elements[i].Stream != 0xFF; ++i)
        {
            const D3DVERTEXELEMENT9& e = elements[i];
            m_Elements.push_back(e);
            // The packed 10-bit types and whatever lies past D3DDECLTYPE_FLOAT16_4 are refused.
            // One such element makes the whole declaration invalid.
            const bool known = e.Type <= D3DDECLTYPE_FLOAT16_4 && e.Type != D3DDECLTYPE_UDEC3 &&
                               e.Type != D3DDECLTYPE_DEC3N;
            // Only stream 0 is accepted, in keeping with SetStreamSource. The loop goes on after a
            // bad element; CreateVertexDeclaration looks at the flag afterwards and drops the
            // object.
            if (e.Stream != 0 || !known) m_bValid = false;
            if (known && GL_AttributeSlot(e.Usage, e.UsageIndex) == ATTR_POSITION) m_bPosition = true;
        }
        // The loop leaves the end marker out, so it is put back here. GetDeclaration counts it as
        // well: a layout of two elements reports 3.
        m_Elements.push_back(D3DDECL_END());
    }
    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override
    {
        const ULONG refs = --m_Refs;
        if (refs == 0) delete this;
        return refs;
    }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override
    {
        if (!count) return D3DERR_INVALIDCALL;
        // With null elements only the count is written, so a caller can ask for the size first.
        // With an array, the caller must have room for every element and the end marker, as
        // nothing here checks the room.
        if (elements) std::memcpy(elements, m_Elements.data(), m_Elements.size() * sizeof(D3DVERTEXELEMENT9));
        *count = static_cast<UINT>(m_Elements.size());
        return D3D_OK;
    }

    std::vector<D3DVERTEXELEMENT9> m_Elements;
    bool m_bValid = true;
    bool m_bPosition = false; // the fixed stages draw only a layout with a position; a shader makes its own
    ULONG m_Refs = 1;
};

// Stands for a shader of either stage and keeps nothing of its code. By the time one is made,
// CreateShader has decoded the code and checked its stage.
template <class I>
class NullShader final : public I, public NullObject
{
public:
    explicit NullShader(NullDevice* device) : NullObject(device) {}
    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override
    {
        const ULONG refs = --m_Refs;
        if (refs == 0) delete this;
        return refs;
    }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
    ULONG m_Refs = 1;
};

// The same sizes as the register arrays of GLShaderState, so both devices have the same range of
// registers.
constexpr UINT kFloatRegisters = 256, kIntRegisters = 16, kBoolRegisters = 16;

HRESULT CheckConstants(const void* data, UINT start, UINT count, UINT limit)
{
    // Testing start first keeps limit - start from wrapping, and start + count is never formed.
    // With a limit of 256 and a start of 250, a count of 6 passes and 7 is refused; a start of 256
    // passes only with a count of 0.
    return (!data || start > limit || count > limit - start) ? D3DERR_INVALIDCALL : D3D_OK;
}

NullSurface* AsSurface(IDirect3DSurface9* surface)
{
    // Gives null for null and also for a surface of another implementation. Callers that accept
    // null must test the original pointer too, to tell the two apart.
    return dynamic_cast<NullSurface*>(surface);
}

NullTexture* AsTexture(IDirect3DBaseTexture9* texture)
{
    return dynamic_cast<NullTexture*>(texture);
}

// What is bound here (targets, textures, stream, layout, shaders) holds a counted reference.
// m_Objects lists every living object without counting it. Objects that callers still hold don't
// delay the end of the device; they are orphaned.
class NullDevice final : public IDirect3DDevice9
{
public:
    ~NullDevice() override
    {
        // The device's own references go first, while m_Objects still stands, because an object
        // deleted here takes itself out of that set.
        for (auto*& rt : m_RenderTargets)
            if (rt) rt->Release();
        if (m_pDepthStencil) m_pDepthStencil->Release();
        for (auto*& t : m_Textures)
            if (t) t->Release();
        if (m_pStream) m_pStream->Release();
        if (m_pDeclaration) m_pDeclaration->Release();
        if (m_pVertexShader) m_pVertexShader->Release();
        if (m_pPixelShader) m_pPixelShader->Release();
        if (m_pBackBuffer) m_pBackBuffer->Release();
        if (m_pAutoDepth) m_pAutoDepth->Release();
        // What remains is held by callers. Orphan only clears a pointer and leaves the set as it
        // is, so the loop may walk it.
        for (NullObject* object : m_Objects)
            object->Orphan();
        // Null when Init never got hold of the window, and then there is nothing to give back.
        if (m_pSDLWindow) HostWindow_ReleaseSDLWindow(m_Window);
    }

    // Sets the error to D3DERR_INVALIDCALL first, so that the early returns carry it; Reset's
    // result replaces it later. After a false return the caller must still release the device.
    bool Init(HWND window, D3DPRESENT_PARAMETERS* parameters, HRESULT* error)
    {
        *error = D3DERR_INVALIDCALL;
        if (!parameters) return false;
        // The window named in the parameters goes before the one given to the create call.
        m_Window = parameters->hDeviceWindow ? parameters->hDeviceWindow : window;
        m_pSDLWindow = HostWindow_HoldSDLWindow(m_Window);
        if (!m_pSDLWindow) return false;
        // Filled once: Reset leaves the caps alone, and SetRenderTarget takes its index limit from
        // them.
        GLHost_FillCaps(&m_Caps, 0);
        const HRESULT hr = Reset(parameters);
        *error = hr;
        return SUCCEEDED(hr);
    }

    // Called from the base constructor, before the derived object is built, so it may store the
    // pointer but must not call the object.
    void Track(NullObject* object) { m_Objects.insert(object); }
    void Untrack(NullObject* object) { m_Objects.erase(object); }

    // The one place where draws are counted, shared by Draw, DrawRecorded and
    // NullDevice_CountDraw.
    void CountDraw(UINT vertices)
    {
        ++m_Stats.drawCalls;
        m_Stats.vertices += vertices;
    }

    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override
    {
        const ULONG refs = --m_Refs;
        // Runs whether or not callers still hold objects of the device, since those take no
        // reference on it.
        if (refs == 0) delete this;
        return refs;
    }

    // A lost device answers at once that it is ready for Reset. Only a Reset that succeeds makes
    // it answer D3D_OK again.
    HRESULT TestCooperativeLevel() override { return m_bLost ? D3DERR_DEVICENOTRESET : D3D_OK; }
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override
    {
        if (!caps) return D3DERR_INVALIDCALL;
        *caps = m_Caps;
        return D3D_OK;
    }
    HRESULT GetDisplayMode(UINT, D3DDISPLAYMODE* mode) override
    {
        if (!mode) return D3DERR_INVALIDCALL;
        SDL_DisplayMode m{};
        // SDL gives a negative index on failure, which is taken as display 0.
        const int display = std::max(0, SDL_GetWindowDisplayIndex(m_pSDLWindow));
        // On display 0 a requested mode stands in for the real one, and SDL isn't asked. On other
        // displays, or with no mode requested, SDL's current mode is the answer.
        if (!(display == 0 && HostDisplay_GetRequestedMode(&m)) && SDL_GetCurrentDisplayMode(display, &m) != 0)
            return D3DERR_NOTAVAILABLE;
        *mode = {static_cast<UINT>(m.w), static_cast<UINT>(m.h), static_cast<UINT>(std::max(0, m.refresh_rate)),
                 SDL_BYTESPERPIXEL(m.format) == 2 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8};
        return D3D_OK;
    }
    HRESULT GetRasterStatus(UINT, D3DRASTER_STATUS* status) override
    {
        if (!status) return D3DERR_INVALIDCALL;
        status->InVBlank = TRUE;
        status->ScanLine = 0;
        return D3D_OK;
    }

    // Works on a copy and builds the new surfaces before it lets go of the old ones. A refused
    // Reset leaves the old surfaces, the bindings and the caller's parameters as they were, and
    // the paths that fail after the window switch put its full-screen state back.
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override
    {
        if (!parameters) return D3DERR_INVALIDCALL;
        D3DPRESENT_PARAMETERS p = *parameters;
        if (p.MultiSampleType == D3DMULTISAMPLE_NONMASKABLE) p.MultiSampleType = D3DMULTISAMPLE_NONE;
        // The enum's value is the number of samples from D3DMULTISAMPLE_2_SAMPLES on, so it can be
        // compared with the limit directly: D3DMULTISAMPLE_4_SAMPLES is 4.
        if (p.MultiSampleType >= D3DMULTISAMPLE_2_SAMPLES &&
            static_cast<GLint>(p.MultiSampleType) > GLHost_Limits().maxSamples)
            return D3DERR_INVALIDCALL;
        if (p.BackBufferFormat == D3DFMT_UNKNOWN || p.BackBufferFormat == D3DFMT_X8R8G8B8)
            p.BackBufferFormat = D3DFMT_A8R8G8B8;
        GLFormatInfo info;
        // Rules out unknown, depth and block-compressed formats before the window or any surface
        // is touched.
        if (!GLFormat_Describe(p.BackBufferFormat, &info) || info.depth || info.blockBytes) return D3DERR_INVALIDCALL;
        // A back buffer is a texture: none larger than the device makes. A size refused leaves the window as it is.
        const UINT largest = static_cast<UINT>(std::max(1, GLHost_Limits().maxTextureSize));
        // A size of 0 passes here; it is filled in from the window further down and has to be
        // checked again there.
        if (p.BackBufferWidth > largest || p.BackBufferHeight > largest) return D3DERR_INVALIDCALL;
        // SDL's desktop full-screen flag contains the plain full-screen bit, so the mask keeps
        // either kind. The result can go straight back to SDL_SetWindowFullscreen to undo the
        // switch.
        const Uint32 wasFullScreen = SDL_GetWindowFlags(m_pSDLWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        // The window takes the mode as it does under the OpenGL device.
        if (!p.Windowed)
        {
            SDL_DisplayMode mode{};
            if (HostDisplay_GetRequestedMode(&mode))
            {
                // Set before going full screen, because SDL uses the window's display mode when it
                // makes the switch.
                SDL_SetWindowDisplayMode(m_pSDLWindow, &mode);
                SDL_SetWindowFullscreen(m_pSDLWindow, SDL_WINDOW_FULLSCREEN);
            }
            else
                SDL_SetWindowFullscreen(m_pSDLWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        else if (SDL_GetWindowFlags(m_pSDLWindow) & SDL_WINDOW_FULLSCREEN)
            SDL_SetWindowFullscreen(m_pSDLWindow, 0);
        // Read only after the switch above, which can change the window's size. Just the missing
        // side is filled in: 0 by 600 on a 1280 by 720 window becomes 1280 by 600.
        if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)
        {
            int w = 0, h = 0;
            HostWindow_RealSize(m_pSDLWindow, &w, &h, true);
            if (p.BackBufferWidth == 0) p.BackBufferWidth = static_cast<UINT>(std::max(1, w));
            if (p.BackBufferHeight == 0) p.BackBufferHeight = static_cast<UINT>(std::max(1, h));
        }
        // Only a size taken from the window can fail here, as the caller's own was checked above.
        // The window has already switched by now and must be put back.
        if (p.BackBufferWidth > largest || p.BackBufferHeight > largest)
        {
            SDL_SetWindowFullscreen(m_pSDLWindow, wasFullScreen);
            return D3DERR_INVALIDCALL;
        }

        D3DSURFACE_DESC desc{p.BackBufferFormat,   D3DRTYPE_SURFACE,   D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                             p.MultiSampleType,    0,                  p.BackBufferWidth,     p.BackBufferHeight};
        // Lockable only when the lowest bit of Flags is set, and never backed by kept memory.
        auto* back = new NullSurface(this, desc, (p.Flags & 1) != 0, false);
        NullSurface* depth = nullptr;
        if (p.EnableAutoDepthStencil)
        {
            // The depth surface shares the back buffer's size and sample count; only format and
            // usage change in the description.
            desc.Format = p.AutoDepthStencilFormat;
            desc.Usage = D3DUSAGE_DEPTHSTENCIL;
            depth = new NullSurface(this, desc, false, false);
            // Whether the format is a depth format is read from the finished surface. On refusal
            // both new surfaces delete themselves through Release, and the device still has its
            // old ones.
            if (!depth->IsDepth())
            {
                depth->Release();
                back->Release();
                SDL_SetWindowFullscreen(m_pSDLWindow, wasFullScreen);
                return D3DERR_OUTOFVIDEOMEMORY;
            }
        }
        // Nothing past this point can fail, so the new values may now replace the old.
        m_Presentation = p;
        // Gives up the device's own reference only. The old back buffer may still be bound as a
        // render target until ResetState unbinds it.
        if (m_pBackBuffer) m_pBackBuffer->Release();
        if (m_pAutoDepth) m_pAutoDepth->Release();
        m_pBackBuffer = back;
        m_pAutoDepth = depth;
        // Tells the caller the size in use, which matters when it passed 0 for a side.
        parameters->BackBufferWidth = p.BackBufferWidth;
        parameters->BackBufferHeight = p.BackBufferHeight;
        // Reads m_Presentation, m_pBackBuffer and m_pAutoDepth, so it must follow their
        // assignment.
        ResetState();
        m_bLost = false;
        return D3D_OK;
    }

    HRESULT Present(const RECT*, const RECT*, HWND, const void*) override
    {
        if (m_bLost) return D3DERR_DEVICELOST;
        // A present counts as one copy of the whole back buffer too, whatever rectangles were
        // passed: 1280 by 720 adds 921,600 pixels. A lost device returns before anything is
        // counted.
        ++m_Stats.copies;
        m_Stats.copyPixels += static_cast<uint64_t>(m_Presentation.BackBufferWidth) * m_Presentation.BackBufferHeight;
        ++m_Stats.presents;
        return D3D_OK;
    }

    HRESULT GetBackBuffer(UINT, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface) override
    {
        // There is a single back buffer, so only index 0 exists.
        if (!surface || index != 0 || !m_pBackBuffer) return D3DERR_INVALIDCALL;
        m_pBackBuffer->AddRef();
        *surface = m_pBackBuffer;
        return D3D_OK;
    }
    // A fixed answer of 536,870,912 bytes, which doesn't shrink as textures are made.
    UINT GetAvailableTextureMem() override { return 512u << 20; }
    HRESULT EvictManagedResources() override { return D3D_OK; }

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE*) override
    {
        if (!texture || width == 0 || height == 0) return D3DERR_INVALIDCALL;
        *texture = nullptr;
        GLFormatInfo info;
        if (!GLFormat_Describe(format, &info)) return D3DERR_INVALIDCALL;
        const UINT largest = static_cast<UINT>(GLHost_Limits().maxTextureSize);
        if (width > largest || height > largest) return D3DERR_INVALIDCALL;
        // Render targets and depth textures exist only in the default pool.
        if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT)
            return D3DERR_INVALIDCALL;
        *texture = new NullTexture(this, width, height, levels, usage, format, pool);
        return D3D_OK;
    }

    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               HANDLE*) override
    {
        if (!buffer || length == 0) return D3DERR_INVALIDCALL;
        *buffer = new NullVertexBuffer(this, length, usage, fvf, pool, false);
        return D3D_OK;
    }

    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, DWORD,
                               BOOL lockable, IDirect3DSurface9** surface, HANDLE*) override
    {
        if (!surface || width == 0 || height == 0) return D3DERR_INVALIDCALL;
        *surface = nullptr;
        if (multiSample == D3DMULTISAMPLE_NONMASKABLE) multiSample = D3DMULTISAMPLE_NONE;
        // A multisampled target can't be lockable, and its sample count must be within the limit.
        // D3DMULTISAMPLE_NONMASKABLE has become a single sample by now and escapes both tests.
        if (multiSample >= D3DMULTISAMPLE_2_SAMPLES &&
            (lockable || static_cast<GLint>(multiSample) > GLHost_Limits().maxSamples))
            return D3DERR_INVALIDCALL;
        GLFormatInfo info;
        // The format must be a plain colour format with a nonzero internalFormat; depth and
        // block-compressed ones are refused.
        if (!GLFormat_Describe(format, &info) || info.depth || info.blockBytes || !info.internalFormat ||
            !FitsTexture(width, height))
            return D3DERR_INVALIDCALL;
        D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, multiSample, 0,
                             width,  height};
        *surface = new NullSurface(this, desc, lockable != 0, false);
        return D3D_OK;
    }

    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD, BOOL, IDirect3DSurface9** surface, HANDLE*) override
    {
        if (!surface || width == 0 || height == 0) return D3DERR_INVALIDCALL;
        *surface = nullptr;
        if (multiSample == D3DMULTISAMPLE_NONMASKABLE) multiSample = D3DMULTISAMPLE_NONE;
        if (multiSample >= D3DMULTISAMPLE_2_SAMPLES && static_cast<GLint>(multiSample) > GLHost_Limits().maxSamples)
            return D3DERR_INVALIDCALL;
        GLFormatInfo info;
        if (!GLFormat_Describe(format, &info) || !info.depth || !FitsTexture(width, height))
            return D3DERR_INVALIDCALL;
        // The caller's lockable argument is ignored, as LockRect refuses every depth format
        // anyway.
        D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, multiSample, 0,
                             width,  height};
        *surface = new NullSurface(this, desc, false, false);
        return D3D_OK;
    }

    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE*) override
    {
        if (!surface || width == 0 || height == 0) return D3DERR_INVALIDCALL;
        *surface = nullptr;
        GLFormatInfo info;
        const bool memory = InMemoryPool(pool);
        // The size limit applies only outside system memory, since a surface kept there needn't
        // fit in a texture.
        if (!GLFormat_Describe(format, &info) || !info.internalFormat || info.depth ||
            (!memory && !FitsTexture(width, height)))
            return D3DERR_INVALIDCALL;
        // Usage is 0, so LockRect doesn't treat the surface as a render target and lets it be
        // locked.
        D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height};
        *surface = new NullSurface(this, desc, true, memory);
        return D3D_OK;
    }

    HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) override
    {
        NullTexture* src = AsTexture(source);
        NullTexture* dst = AsTexture(dest);
        // Goes from a system-memory texture to one the device would hold, with the same format and
        // top size. The number of levels may differ.
        if (!src || !dst || !src->InMemory() || dst->InMemory() || src->m_FormatCode != dst->m_FormatCode ||
            src->m_Width != dst->m_Width || src->m_Height != dst->m_Height)
            return D3DERR_INVALIDCALL;
        // Only the levels both have are counted: with 9 in the source and 1 in the destination,
        // just the top one. No bytes move, because the destination keeps none.
        const size_t levels = std::min(src->m_Levels.size(), dst->m_Levels.size());
        for (size_t i = 0; i < levels; ++i)
            m_Stats.uploadBytes += src->m_Levels[i]->Bytes();
        return D3D_OK;
    }

    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override
    {
        NullSurface* src = AsSurface(renderTarget);
        NullSurface* dst = AsSurface(dest);
        // The target must be a colour surface the device would hold and the destination one in
        // system memory, alike in size and format, since a read-back neither scales nor converts.
        if (!src || !dst || !dst->m_bMemory || src->m_bMemory || src->m_Desc.Width != dst->m_Desc.Width ||
            src->m_Desc.Height != dst->m_Desc.Height || src->m_Desc.Format != dst->m_Desc.Format || src->IsDepth())
            return D3DERR_INVALIDCALL;
        // Overwrites whatever the destination held, including an earlier ColorFill, because a
        // target reads as zero here.
        std::fill(dst->m_Memory.begin(), dst->m_Memory.end(), uint8_t(0));
        // Counted in pixels and not bytes: 640 by 480 adds 307,200 in any format.
        m_Stats.readbackPixels += static_cast<uint64_t>(src->m_Desc.Width) * src->m_Desc.Height;
        return D3D_OK;
    }

    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE) override
    {
        NullSurface* src = AsSurface(source);
        NullSurface* dst = AsSurface(dest);
        // Both surfaces must be the device's own, and both colour or both depth. A multisampled
        // depth destination and block-compressed formats on either side are refused.
        if (!src || !dst || src->m_bMemory || dst->m_bMemory || src->IsDepth() != dst->IsDepth() ||
            (dst->MultiSampled() && dst->IsDepth()) || src->m_Format.blockBytes || dst->m_Format.blockBytes)
            return D3DERR_INVALIDCALL;
        const RECT s = sourceRect ? *sourceRect : Whole(*src);
        const RECT d = destRect ? *destRect : Whole(*dst);
        // Wants a rectangle that isn't empty and lies wholly within the surface. Nothing is
        // clipped, and a mirrored rectangle with left past right fails.
        auto inside = [](const RECT& r, const D3DSURFACE_DESC& desc)
        {
            return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
                   r.right <= static_cast<LONG>(desc.Width) && r.bottom <= static_cast<LONG>(desc.Height);
        };
        if (!inside(s, src->m_Desc) || !inside(d, dst->m_Desc)) return D3DERR_INVALIDCALL;
        // Depth may be copied but not scaled, so the two rectangles must agree in size, though not
        // in position.
        const bool sameSize = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
        if (src->IsDepth() && !sameSize) return D3DERR_INVALIDCALL;
        ++m_Stats.copies;
        // The destination's area counts: a stretch from 100 by 100 to 200 by 50 adds 10,000
        // pixels.
        m_Stats.copyPixels += static_cast<uint64_t>(d.right - d.left) * static_cast<uint64_t>(d.bottom - d.top);
        return D3D_OK;
    }

    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour) override
    {
        NullSurface* s = AsSurface(surface);
        if (!s || s->IsDepth() || s->m_Format.blockBytes) return D3DERR_INVALIDCALL;
        const RECT r = rect ? *rect : Whole(*s);
        // In system memory the fill is really written and no counter moves. For other surfaces the
        // call is only counted, as a clear.
        if (s->m_bMemory)
        {
            // The colour is written as four raw bytes with no conversion, so only formats of 4
            // bytes a pixel can take it.
            if (s->m_Format.bytesPerPixel != 4) return D3DERR_INVALIDCALL;
            const uint32_t pitch = GLFormat_RowBytes(s->m_Format, s->m_Desc.Width);
            // Clips the rectangle to the surface, which keeps the writes inside m_Memory. A
            // rectangle wholly outside writes nothing and still succeeds.
            for (LONG y = std::max<LONG>(0, r.top); y < std::min<LONG>(r.bottom, static_cast<LONG>(s->m_Desc.Height));
                 ++y)
                for (LONG x = std::max<LONG>(0, r.left);
                     x < std::min<LONG>(r.right, static_cast<LONG>(s->m_Desc.Width)); ++x)
                    std::memcpy(&s->m_Memory[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4], &colour, 4);
            return D3D_OK;
        }
        ++m_Stats.clears;
        // A rectangle turned inside out counts as no pixels; without the floor, its negative side
        // would become a huge unsigned number.
        m_Stats.clearPixels += static_cast<uint64_t>(std::max<LONG>(0, r.right - r.left)) *
                               static_cast<uint64_t>(std::max<LONG>(0, r.bottom - r.top));
        return D3D_OK;
    }

    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override
    {
        // Target 0 can't be unbound, so once Reset has succeeded there is always a surface in it.
        // The other slots take null.
        if (index >= m_Caps.NumSimultaneousRTs || (index == 0 && !surface)) return D3DERR_INVALIDCALL;
        NullSurface* s = AsSurface(surface);
        if (surface && !s) return D3DERR_INVALIDCALL;
        if (s && (s->IsDepth() || s->m_bMemory || s->m_Format.blockBytes)) return D3DERR_INVALIDCALL;
        // The new reference comes before the old is dropped. In the other order, binding the
        // surface already bound could delete it in between. The other setters keep to this order
        // too.
        if (s) s->AddRef();
        if (m_RenderTargets[index]) m_RenderTargets[index]->Release();
        m_RenderTargets[index] = s;
        // A new target 0 resets viewport and scissor to its full size, so a caller who wants
        // others must set them after the target. The checks above make sure s isn't null here.
        if (index == 0)
        {
            m_Viewport = {0, 0, s->m_Desc.Width, s->m_Desc.Height, 0.0f, 1.0f};
            m_Scissor = Whole(*s);
        }
        return D3D_OK;
    }
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override
    {
        if (!surface || index >= 4) return D3DERR_INVALIDCALL;
        *surface = m_RenderTargets[index];
        // An empty slot is reported as not found, with the caller's pointer already set to null.
        if (!*surface) return D3DERR_NOTFOUND;
        (*surface)->AddRef();
        return D3D_OK;
    }
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override
    {
        NullSurface* s = AsSurface(surface);
        // Null is allowed and unbinds the depth surface; a foreign surface or one without a depth
        // format is refused.
        if ((surface && !s) || (s && !s->IsDepth())) return D3DERR_INVALIDCALL;
        if (s) s->AddRef();
        if (m_pDepthStencil) m_pDepthStencil->Release();
        m_pDepthStencil = s;
        return D3D_OK;
    }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override
    {
        if (!surface) return D3DERR_INVALIDCALL;
        *surface = m_pDepthStencil;
        if (!*surface) return D3DERR_NOTFOUND;
        (*surface)->AddRef();
        return D3D_OK;
    }

    HRESULT BeginScene() override
    {
        // Begin and end must alternate. The draw and clear calls don't look at this flag.
        if (m_bInScene) return D3DERR_INVALIDCALL;
        m_bInScene = true;
        return D3D_OK;
    }
    HRESULT EndScene() override
    {
        if (!m_bInScene) return D3DERR_INVALIDCALL;
        m_bInScene = false;
        return D3D_OK;
    }

    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR, float, DWORD) override
    {
        // Parts that have no surface to clear are dropped without an error. A call that asked only
        // for those ends below with success and nothing counted.
        if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_pDepthStencil)
            flags &= ~(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
        // A depth surface whose format has no stencil loses only the stencil part; its depth is
        // still cleared.
        if ((flags & D3DCLEAR_STENCIL) && m_pDepthStencil && !m_pDepthStencil->m_Format.stencil)
            flags &= ~D3DCLEAR_STENCIL;
        if (!flags) return D3D_OK;
        // Clears are confined to the viewport, and to the scissor rectangle as well while the
        // scissor test is on.
        RECT area{static_cast<LONG>(m_Viewport.X), static_cast<LONG>(m_Viewport.Y),
                  static_cast<LONG>(m_Viewport.X + m_Viewport.Width),
                  static_cast<LONG>(m_Viewport.Y + m_Viewport.Height)};
        if (m_RenderStates[D3DRS_SCISSORTESTENABLE])
            area = {std::max(area.left, m_Scissor.left), std::max(area.top, m_Scissor.top),
                    std::min(area.right, m_Scissor.right), std::min(area.bottom, m_Scissor.bottom)};
        auto clearRect = [&](const RECT& r)
        {
            // Runs after clipping, so a rectangle that falls outside the area doesn't count as a
            // clear.
            if (r.right <= r.left || r.bottom <= r.top) return;
            ++m_Stats.clears;
            m_Stats.clearPixels += static_cast<uint64_t>(r.right - r.left) * static_cast<uint64_t>(r.bottom - r.top);
        };
        // Each rectangle is clipped and counted on its own, and overlaps count twice. In a 640 by
        // 480 viewport, one from 600,400 to 700,500 is cut to 40 by 80 and adds 3,200 pixels.
        // Without rectangles the whole area is one clear.
        if (count && rects)
            for (DWORD i = 0; i < count; ++i)
                clearRect({std::max(area.left, rects[i].x1), std::max(area.top, rects[i].y1),
                           std::min(area.right, rects[i].x2), std::min(area.bottom, rects[i].y2)});
        else
            clearRect(area);
        return D3D_OK;
    }

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override
    {
        if (!matrix) return D3DERR_INVALIDCALL;
        // Kinds of matrix that Transform doesn't keep are accepted and dropped.
        if (D3DMATRIX* m = Transform(state)) *m = *matrix;
        return D3D_OK;
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override
    {
        if (!matrix) return D3DERR_INVALIDCALL;
        const D3DMATRIX* m = Transform(state);
        *matrix = m ? *m : Identity();
        return D3D_OK;
    }
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override
    {
        // An empty viewport is refused, but the size isn't compared with the render target.
        if (!viewport || viewport->Width == 0 || viewport->Height == 0) return D3DERR_INVALIDCALL;
        m_Viewport = *viewport;
        return D3D_OK;
    }
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override
    {
        if (!viewport) return D3DERR_INVALIDCALL;
        *viewport = m_Viewport;
        return D3D_OK;
    }
    HRESULT SetMaterial(const D3DMATERIAL9* material) override
    {
        if (!material) return D3DERR_INVALIDCALL;
        m_Material = *material;
        return D3D_OK;
    }
    HRESULT GetMaterial(D3DMATERIAL9* material) override
    {
        if (!material) return D3DERR_INVALIDCALL;
        *material = m_Material;
        return D3D_OK;
    }
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override
    {
        if (!light || index >= m_Lights.size()) return D3DERR_INVALIDCALL;
        m_Lights[index] = *light;
        return D3D_OK;
    }
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override
    {
        if (!light || index >= m_Lights.size()) return D3DERR_INVALIDCALL;
        *light = m_Lights[index];
        return D3D_OK;
    }
    HRESULT LightEnable(DWORD index, BOOL enable) override
    {
        if (index >= m_Lights.size()) return D3DERR_INVALIDCALL;
        m_LightEnabled[index] = enable != 0;
        return D3D_OK;
    }
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override
    {
        if (!enable || index >= m_Lights.size()) return D3DERR_INVALIDCALL;
        *enable = m_LightEnabled[index] ? TRUE : FALSE;
        return D3D_OK;
    }

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        if (state >= D3DRS_TABLE_SIZE) return D3DERR_INVALIDCALL;
        m_RenderStates[state] = value;
        return D3D_OK;
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override
    {
        if (!value || state >= D3DRS_TABLE_SIZE) return D3DERR_INVALIDCALL;
        *value = m_RenderStates[state];
        return D3D_OK;
    }
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override
    {
        // Direct3D numbers its special samplers, such as those of the vertex stage, from 256 up.
        // Those are accepted and ignored, while a number between the last kept sampler and 255 is
        // an error.
        if (stage >= D3D_SAMPLER_COUNT) return stage >= 256 ? D3D_OK : D3DERR_INVALIDCALL;
        NullTexture* t = AsTexture(texture);
        // A system-memory texture can't be drawn from; its content has to go through UpdateTexture
        // into another one first.
        if (t && t->InMemory()) return D3DERR_INVALIDCALL;
        if (t == m_Textures[stage]) return D3D_OK;
        if (t) t->AddRef();
        if (m_Textures[stage]) m_Textures[stage]->Release();
        m_Textures[stage] = t;
        return D3D_OK;
    }
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override
    {
        if (!texture || stage >= D3D_SAMPLER_COUNT) return D3DERR_INVALIDCALL;
        *texture = m_Textures[stage];
        if (*texture) (*texture)->AddRef();
        return D3D_OK;
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override
    {
        // The type indexes the inner table directly, so it is checked against that table's size.
        // The sampler states do the same.
        if (stage >= 8 || type >= m_StageStates[0].size()) return D3DERR_INVALIDCALL;
        m_StageStates[stage][type] = value;
        return D3D_OK;
    }
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override
    {
        if (!value || stage >= 8 || type >= m_StageStates[0].size()) return D3DERR_INVALIDCALL;
        *value = m_StageStates[stage][type];
        return D3D_OK;
    }
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override
    {
        // The same rule as in SetTexture, applied before the type is checked: for a sampler from
        // 256 up, any type is accepted.
        if (sampler >= D3D_SAMPLER_COUNT) return sampler >= 256 ? D3D_OK : D3DERR_INVALIDCALL;
        if (type >= m_SamplerStates[0].size()) return D3DERR_INVALIDCALL;
        m_SamplerStates[sampler][type] = value;
        return D3D_OK;
    }
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override
    {
        if (!value || sampler >= D3D_SAMPLER_COUNT || type >= m_SamplerStates[0].size()) return D3DERR_INVALIDCALL;
        *value = m_SamplerStates[sampler][type];
        return D3D_OK;
    }
    HRESULT SetScissorRect(const RECT* rect) override
    {
        if (!rect) return D3DERR_INVALIDCALL;
        // Kept as given, without clipping to the target. It takes effect only in Clear, and only
        // while the scissor test is on.
        m_Scissor = *rect;
        return D3D_OK;
    }
    HRESULT GetScissorRect(RECT* rect) override
    {
        if (!rect) return D3DERR_INVALIDCALL;
        *rect = m_Scissor;
        return D3D_OK;
    }

    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override
    {
        if (!elements || !declaration) return D3DERR_INVALIDCALL;
        *declaration = nullptr;
        // The constructor does the checking, so the object must exist before it can be refused.
        // Its single reference is then given back, which deletes it.
        auto* decl = new NullDeclaration(this, elements);
        if (!decl->m_bValid)
        {
            decl->Release();
            return D3DERR_INVALIDCALL;
        }
        *declaration = decl;
        return D3D_OK;
    }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override
    {
        auto* decl = dynamic_cast<NullDeclaration*>(declaration);
        if (declaration && !decl) return D3DERR_INVALIDCALL;
        // Returns before m_FVF is touched, so setting null while no declaration is bound leaves an
        // FVF code in force.
        if (decl == m_pDeclaration) return D3D_OK;
        if (decl) decl->AddRef();
        if (m_pDeclaration) m_pDeclaration->Release();
        m_pDeclaration = decl;
        // A declaration and an FVF code replace one another; SetFVF drops the declaration in turn.
        m_FVF = 0;
        return D3D_OK;
    }
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override
    {
        if (!declaration) return D3DERR_INVALIDCALL;
        *declaration = m_pDeclaration;
        if (m_pDeclaration) m_pDeclaration->AddRef();
        return D3D_OK;
    }
    HRESULT SetFVF(DWORD fvf) override
    {
        if (m_pDeclaration)
        {
            m_pDeclaration->Release();
            m_pDeclaration = nullptr;
        }
        m_FVF = fvf;
        return D3D_OK;
    }
    HRESULT GetFVF(DWORD* fvf) override
    {
        if (!fvf) return D3DERR_INVALIDCALL;
        *fvf = m_FVF;
        return D3D_OK;
    }
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetBytes, UINT stride) override
    {
        if (stream != 0) return D3DERR_INVALIDCALL;
        auto* vb = dynamic_cast<NullVertexBuffer*>(buffer);
        if (buffer && !vb) return D3DERR_INVALIDCALL;
        // Offset and stride are stored without a check against the buffer; DrawPrimitive makes
        // that check when it knows the vertex range.
        if (vb) vb->AddRef();
        if (m_pStream) m_pStream->Release();
        m_pStream = vb;
        m_StreamOffset = offsetBytes;
        m_StreamStride = stride;
        return D3D_OK;
    }
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offsetBytes, UINT* stride) override
    {
        if (stream != 0 || !buffer || !offsetBytes || !stride) return D3DERR_INVALIDCALL;
        *buffer = m_pStream;
        if (m_pStream) m_pStream->AddRef();
        *offsetBytes = m_StreamOffset;
        *stride = m_StreamStride;
        return D3D_OK;
    }

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override
    {
        if (!m_pStream || m_StreamStride == 0) return D3DERR_INVALIDCALL;
        const UINT count = GL_VertexCount(type, primitiveCount);
        // Worked out in 64 bits so that a large start vertex can't wrap round and pass the test.
        // With offset 0, stride 32, start 100 and 6 vertices, the range begins at byte 3,200 and
        // the buffer must hold at least 3,392.
        const uint64_t begin = m_StreamOffset + static_cast<uint64_t>(startVertex) * m_StreamStride;
        if (begin + static_cast<uint64_t>(count) * m_StreamStride > m_pStream->m_Data.size())
            return D3DERR_INVALIDCALL;
        // Draw only tests the pointer for null and never reads through it.
        return Draw(type, primitiveCount, m_pStream->m_Data.data() + begin, m_StreamStride);
    }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override
    {
        const HRESULT hr = Draw(type, primitiveCount, vertices, stride);
        // Direct3D 9 leaves stream 0 unset after a draw from user memory, and so does this, even
        // when the draw failed. The draw's own result is kept and returned.
        SetStreamSource(0, nullptr, 0, 0);
        return hr;
    }

    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override
    {
        return CreateShader<IDirect3DVertexShader9>(function, GLSHADER_VERTEX, shader);
    }
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override
    {
        return CreateShader<IDirect3DPixelShader9>(function, GLSHADER_PIXEL, shader);
    }
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override { return Bind(&m_pVertexShader, shader); }
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override { return Bind(&m_pPixelShader, shader); }
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override
    {
        // All six constant setters check the range and drop the values, since no shader ever runs
        // to read them.
        return CheckConstants(data, start, count, kFloatRegisters);
    }
    HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT count) override
    {
        return CheckConstants(data, start, count, kIntRegisters);
    }
    HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) override
    {
        return CheckConstants(data, start, count, kBoolRegisters);
    }
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override
    {
        return CheckConstants(data, start, count, kFloatRegisters);
    }
    HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) override
    {
        return CheckConstants(data, start, count, kIntRegisters);
    }
    HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) override
    {
        return CheckConstants(data, start, count, kBoolRegisters);
    }

    // Relies on NullDevice_DrawRecorderBuffer to have checked that the buffer is a recorder buffer
    // of this device.
    HRESULT DrawRecorded(NullVertexBuffer* buffer, UINT stride, D3DPRIMITIVETYPE type, UINT primitiveCount)
    {
        const UINT count = GL_VertexCount(type, primitiveCount);
        // Drawing nothing succeeds before any other test, even with a buffer that was never sent.
        if (count == 0) return D3D_OK;
        // Needs a layout, a stride and a buffer that is unlocked and has been sent at least once.
        // Vertices are taken from the start, so count times stride must fit the buffer.
        if (!HasLayout() || stride == 0 || buffer->m_bLocked || !buffer->m_bSent ||
            static_cast<uint64_t>(count) * stride > buffer->m_Data.size())
            return D3DERR_INVALIDCALL;
        CountDraw(count);
        return D3D_OK;
    }

    // Set from outside by NullDevice_SetLost and cleared by a successful Reset.
    bool m_bLost = false;
    D3D9HostStats m_Stats{};

private:
    static RECT Whole(const NullSurface& s)
    {
        return {0, 0, static_cast<LONG>(s.m_Desc.Width), static_cast<LONG>(s.m_Desc.Height)};
    }
    static bool FitsTexture(UINT width, UINT height)
    {
        // The floor of 1 covers a limit reported as zero or less, which would turn into a huge
        // number as unsigned.
        const UINT largest = static_cast<UINT>(std::max(1, GLHost_Limits().maxTextureSize));
        return width <= largest && height <= largest;
    }

    // The slot of a matrix the device keeps, or null for every other kind. Both SetTransform and
    // GetTransform must handle the null.
    D3DMATRIX* Transform(D3DTRANSFORMSTATETYPE state)
    {
        switch (state)
        {
        case D3DTS_WORLD:
            return &m_World;
        case D3DTS_VIEW:
            return &m_View;
        case D3DTS_PROJECTION:
            return &m_Projection;
        default:
            return nullptr;
        }
    }

    // A layout to draw with: a valid declaration with a position, or without one through shaders, or an FVF code
    // with a position.
    bool HasLayout() const
    {
        // A bound declaration decides alone, and the FVF code isn't consulted. Without a position,
        // both a vertex and a pixel shader must be bound.
        if (m_pDeclaration)
            return m_pDeclaration->m_bValid &&
                   (m_pDeclaration->m_bPosition || (m_pVertexShader != nullptr && m_pPixelShader != nullptr));
        // Compared after masking, so the other position kinds, such as those with blend weights,
        // don't count as a layout.
        const DWORD position = m_FVF & D3DFVF_POSITION_MASK;
        return position == D3DFVF_XYZ || position == D3DFVF_XYZRHW;
    }

    // The end of both DrawPrimitive and DrawPrimitiveUP. A count of zero succeeds first, even
    // without a layout; a refused draw leaves the counters alone.
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
    {
        const UINT count = GL_VertexCount(type, primitiveCount);
        if (count == 0) return D3D_OK;
        if (!HasLayout() || stride == 0 || !vertices) return D3DERR_INVALIDCALL;
        CountDraw(count);
        return D3D_OK;
    }

    template <class I>
    HRESULT CreateShader(const DWORD* function, uint32_t stage, I** shader)
    {
        if (!shader) return D3DERR_INVALIDCALL;
        *shader = nullptr;
        GLShaderCode code;
        // Decoding serves only to refuse bad code; the result is thrown away. The stage test keeps
        // a pixel shader from being made through the vertex call, and the reverse.
        if (!GLShaderCode_Decode(function, &code) || code.stage != stage) return D3DERR_INVALIDCALL;
        *shader = new NullShader<I>(this);
        return D3D_OK;
    }

    // Works on IUnknown slots so that one function serves both stages: counting references is all
    // the device needs of a bound shader. Null unbinds.
    template <class I>
    static HRESULT Bind(IUnknown** slot, I* shader)
    {
        if (shader) shader->AddRef();
        if (*slot) (*slot)->Release();
        *slot = shader;
        return D3D_OK;
    }

    // Brings bindings and states back to their defaults. Called only from Reset, after the new
    // back buffer and depth surface are in place.
    void ResetState()
    {
        D3D_FillDefaultStates(m_RenderStates, m_StageStates, m_SamplerStates, m_Presentation.EnableAutoDepthStencil);
        for (auto*& t : m_Textures)
        {
            if (t) t->Release();
            t = nullptr;
        }
        // Drops the bindings of the time before the reset. This may be the last reference to the
        // old back buffer, which Reset has already let go of.
        for (auto*& rt : m_RenderTargets)
            if (rt)
            {
                rt->Release();
                rt = nullptr;
            }
        if (m_pDepthStencil) m_pDepthStencil->Release();
        m_RenderTargets[0] = m_pBackBuffer;
        // A second reference, for the render target slot, apart from the one m_pBackBuffer holds.
        // The destructor and Reset release the two separately.
        m_pBackBuffer->AddRef();
        // Null when no automatic depth surface was asked for, and then no depth surface is bound.
        m_pDepthStencil = m_pAutoDepth;
        if (m_pDepthStencil) m_pDepthStencil->AddRef();
        m_World = m_View = m_Projection = Identity();
        m_Viewport = {0, 0, m_Presentation.BackBufferWidth, m_Presentation.BackBufferHeight, 0.0f, 1.0f};
        m_Scissor = {0, 0, static_cast<LONG>(m_Presentation.BackBufferWidth),
                     static_cast<LONG>(m_Presentation.BackBufferHeight)};
        m_Material = {};
        // Each light starts as white and directional, shining along positive z, so GetLight has a
        // sensible answer for one never set. All of them start switched off.
        for (auto& light : m_Lights)
        {
            light = {};
            light.Type = D3DLIGHT_DIRECTIONAL;
            light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
            light.Direction = {0.0f, 0.0f, 1.0f};
        }
        m_LightEnabled.fill(false);
        if (m_pStream) m_pStream->Release();
        // Offset and stride keep their old values, which does no harm as DrawPrimitive refuses to
        // run without a buffer.
        m_pStream = nullptr;
        if (m_pDeclaration) m_pDeclaration->Release();
        m_pDeclaration = nullptr;
        m_FVF = 0;
        // The type is spelled out because a bare nullptr gives the template nothing to deduce it
        // from.
        Bind<IUnknown>(&m_pVertexShader, nullptr);
        Bind<IUnknown>(&m_pPixelShader, nullptr);
    }

    ULONG m_Refs = 1;
    HWND m_Window = nullptr;
    SDL_Window* m_pSDLWindow = nullptr;
    // The parameters of the last successful Reset, with sizes, sample type and format already
    // settled. Present counts its pixels from here.
    D3DPRESENT_PARAMETERS m_Presentation{};
    D3DCAPS9 m_Caps{};
    bool m_bInScene = false;
    // Every living object of the device, texture levels included. The pointers aren't counted;
    // objects enter and leave through their base constructor and destructor.
    std::unordered_set<NullObject*> m_Objects;

    // The device holds a reference of its own, so the back buffer outlives being unbound as a
    // render target.
    NullSurface* m_pBackBuffer = nullptr;
    NullSurface* m_pAutoDepth = nullptr;
    std::array<NullSurface*, 4> m_RenderTargets{};
    NullSurface* m_pDepthStencil = nullptr;

    D3DRenderStateTable m_RenderStates{};
    D3DStageStateTable m_StageStates{};
    D3DSamplerStateTable m_SamplerStates{};
    std::array<NullTexture*, D3D_SAMPLER_COUNT> m_Textures{};
    D3DMATRIX m_World{}, m_View{}, m_Projection{};
    D3DVIEWPORT9 m_Viewport{};
    RECT m_Scissor{};
    D3DMATERIAL9 m_Material{};
    std::array<D3DLIGHT9, 8> m_Lights{};
    std::array<bool, 8> m_LightEnabled{};
    // While this is set, m_FVF is 0 and the declaration alone gives the layout.
    NullDeclaration* m_pDeclaration = nullptr;
    DWORD m_FVF = 0;
    NullVertexBuffer* m_pStream = nullptr;
    UINT m_StreamOffset = 0, m_StreamStride = 0;
    IUnknown* m_pVertexShader = nullptr;
    IUnknown* m_pPixelShader = nullptr;
};

NullObject::NullObject(NullDevice* device) : m_pDevice(device)
{
    if (m_pDevice) m_pDevice->Track(this);
}

NullObject::~NullObject()
{
    // An orphan skips this, because its device and the set are gone.
    if (m_pDevice) m_pDevice->Untrack(this);
}

HRESULT NullObject::DeviceOf(IDirect3DDevice9** device)
{
    // Fails once the device is gone. Otherwise the caller gets a counted reference and has to
    // release it.
    if (!device || !m_pDevice) return D3DERR_INVALIDCALL;
    m_pDevice->AddRef();
    *device = m_pDevice;
    return D3D_OK;
}

ULONG NullSurface::AddRef()
{
    // The count returned is then the texture's, which covers the texture and all its levels.
    if (m_pContainer) return m_pContainer->AddRef();
    return ++m_Refs;
}

ULONG NullSurface::Release()
{
    // This may delete the texture and with it this very surface, so nothing of the object may be
    // touched after the call.
    if (m_pContainer) return m_pContainer->Release();
    const ULONG refs = --m_Refs;
    if (refs == 0) delete this;
    return refs;
}

HRESULT NullSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // One lock at a time. A surface in system memory can still be locked after its device has
    // gone; one the device would hold cannot.
    if (!locked || m_bLocked || (!m_bMemory && !m_pDevice)) return D3DERR_INVALIDCALL;
    const bool renderTarget = (m_Desc.Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
    if (renderTarget && !m_bLockable) return D3DERR_INVALIDCALL;
    if (m_Format.depth) return D3DERR_INVALIDCALL;
    RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(m_Desc.Width), static_cast<LONG>(m_Desc.Height)};
    if (r.left < 0 || r.top < 0 || r.right > static_cast<LONG>(m_Desc.Width) ||
        r.bottom > static_cast<LONG>(m_Desc.Height) || r.left >= r.right || r.top >= r.bottom)
        return D3DERR_INVALIDCALL;
    // Compressed data can only be addressed by whole blocks of 4 by 4, so the corner moves back to
    // the start of its block: a left of 6 becomes 4. Right and bottom stay as they are.
    if (m_Format.blockBytes)
    {
        r.left &= ~3;
        r.top &= ~3;
    }
    const uint32_t rowBytes = GLFormat_RowBytes(m_Format, m_Desc.Width);
    if (m_bMemory)
    {
        size_t offset = static_cast<size_t>(GLFormat_Rows(m_Format, static_cast<uint32_t>(r.top))) * rowBytes +
                        (m_Format.blockBytes ? static_cast<size_t>(r.left / 4) * m_Format.blockBytes
                                             : static_cast<size_t>(r.left) * m_Format.bytesPerPixel);
        // The rounding above makes top a multiple of 4, so each compressed lock takes its offset
        // from here, in whole blocks. With top 8, left 12 and 16-byte blocks, that is two rows of
        // blocks plus 48 bytes.
        if (m_Format.blockBytes && r.top % 4 == 0)
            offset = static_cast<size_t>(r.top / 4) * rowBytes + static_cast<size_t>(r.left / 4) * m_Format.blockBytes;
        // Points straight into the kept bytes, so writes last without any work at unlock. The
        // pitch is that of the whole surface, even for a small rectangle.
        locked->pBits = m_Memory.data() + offset;
        locked->Pitch = static_cast<INT>(rowBytes);
        // Writing to system memory isn't an upload; such bytes count when UpdateTexture sends
        // them.
        m_LockBytes = 0;
    }
    else
    {
        // Here the pitch is that of the locked rectangle and not of the surface, so callers must
        // step by the Pitch they are given.
        const uint32_t pitch = GLFormat_RowBytes(m_Format, static_cast<uint32_t>(r.right - r.left));
        // Zeroes the buffer on each lock, which is what makes these surfaces read as zero.
        m_Staging.assign(static_cast<size_t>(pitch) * GLFormat_Rows(m_Format, static_cast<uint32_t>(r.bottom - r.top)),
                         0);
        locked->pBits = m_Staging.data();
        locked->Pitch = static_cast<INT>(pitch);
        m_LockBytes = m_Staging.size();
    }
    // Set only after every check has passed, so a refused lock needs no unlock.
    m_bLocked = true;
    m_LockFlags = flags;
    return D3D_OK;
}

HRESULT NullSurface::UnlockRect()
{
    if (!m_bLocked) return D3DERR_INVALIDCALL;
    m_bLocked = false;
    // Counts the whole locked rectangle, whether or not the caller wrote to it. Read-only locks,
    // surfaces in system memory and orphans add nothing.
    if (!m_bMemory && !(m_LockFlags & D3DLOCK_READONLY) && m_pDevice) m_pDevice->m_Stats.uploadBytes += m_LockBytes;
    m_Staging.clear();
    // Clearing alone would keep the capacity, and a large surface locked once would hold on to
    // that memory.
    m_Staging.shrink_to_fit();
    return D3D_OK;
}

HRESULT NullVertexBuffer::Unlock()
{
    if (!m_bLocked) return D3DERR_INVALIDCALL;
    m_bLocked = false;
    if (m_bRecorder)
    {
        // Sending needs a device, so an orphaned recorder buffer fails here; its lock is closed
        // all the same.
        if (!m_pDevice) return D3DERR_INVALIDCALL;
        m_bSent = true;
    }
    return D3D_OK;
}

NullDevice* AsNull(IDirect3DDevice9* device)
{
    // Gives null for a device of another kind, which lets the functions below be called with any
    // device.
    return dynamic_cast<NullDevice*>(device);
}

bool ChosenByEnvironment()
{
    const char* value = std::getenv("SKARNHOLD_GRAPHICS");
    // Only the exact lower-case word counts. The variable is read afresh on each call.
    return value != nullptr && std::strcmp(value, "null") == 0;
}
} // namespace

void D3D9Host_UseNullDevice(bool on)
{
    // Matters only for later calls of NullDevice_Chosen; a device that already exists is not
    // changed.
    s_NullChosen = on;
}

bool D3D9Host_IsNullDevice(IDirect3DDevice9* device)
{
    return AsNull(device) != nullptr;
}

bool NullDevice_Chosen()
{
    return s_NullChosen || ChosenByEnvironment();
}

bool NullDevice_Create(HWND window, D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device, HRESULT* error)
{
    *device = nullptr;
    // Starts with one reference, which passes to the caller on success.
    auto* d = new NullDevice();
    if (!d->Init(window, parameters, error))
    {
        // Deletes the device. The destructor copes with one that stopped half-way, since it tests
        // each pointer before using it.
        d->Release();
        return false;
    }
    *device = d;
    return true;
}

D3D9HostStats* NullDevice_Stats(IDirect3DDevice9* device)
{
    NullDevice* d = AsNull(device);
    // Points into the device itself, so it must not be used after the device is released. Null
    // means the device is not a null device.
    return d ? &d->m_Stats : nullptr;
}

void NullDevice_SetLost(IDirect3DDevice9* device)
{
    // From now on Present fails and TestCooperativeLevel asks for a Reset. Draws and clears are
    // still accepted and counted.
    if (NullDevice* d = AsNull(device)) d->m_bLost = true;
}

void NullDevice_CountDraw(IDirect3DDevice9* device, UINT vertexCount)
{
    // Adds one draw call and the given vertices without any of the checks that Draw makes.
    if (NullDevice* d = AsNull(device)) d->CountDraw(vertexCount);
}

HRESULT NullDevice_CreateRecorderBuffer(IDirect3DDevice9* device, UINT length, DWORD fvf,
                                        IDirect3DVertexBuffer9** buffer)
{
    NullDevice* d = AsNull(device);
    if (!d || !buffer || length == 0) return D3DERR_INVALIDCALL;
    *buffer = new NullVertexBuffer(d, length, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_DEFAULT, true);
    return D3D_OK;
}

HRESULT NullDevice_DrawRecorderBuffer(IDirect3DDevice9* device, IDirect3DVertexBuffer9* buffer, UINT stride,
                                      D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    NullDevice* d = AsNull(device);
    auto* recorded = dynamic_cast<NullVertexBuffer*>(buffer);
    // The buffer must be a recorder buffer made by this same device. An orphaned one has a null
    // device pointer and so fails as well.
    if (!d || !recorded || !recorded->m_bRecorder || recorded->m_pDevice != d) return D3DERR_INVALIDCALL;
    return d->DrawRecorded(recorded, stride, type, primitiveCount);
}
