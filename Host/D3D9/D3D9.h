// The Direct3D 9 interfaces the runner draws through, implemented over OpenGL 3.3 core (Host/D3D9/GL*).
// Objects are reference counted: every Create/Get that hands out an object adds a reference the caller
// releases. A device needs a window made by Host/Window (its GL context lives on that window).
#pragma once

#include "Host/D3D9/D3D9Types.h"

class IUnknown
{
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

class IDirect3DDevice9;

class IDirect3DResource9 : public IUnknown
{
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual D3DRESOURCETYPE GetType() = 0;
};

class IDirect3DSurface9 : public IDirect3DResource9
{
public:
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // rect null locks the whole surface. Render targets are lockable only when created lockable.
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9
{
public:
    virtual DWORD GetLevelCount() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9
{
public:
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;
    virtual HRESULT AddDirtyRect(const RECT* rect) = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9
{
public:
    // size 0 locks from offset to the end.
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

class IDirect3DVertexDeclaration9 : public IUnknown
{
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // elements null answers the count (with the end marker) in *count.
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) = 0;
};

class IDirect3DVertexShader9 : public IUnknown
{
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
};

class IDirect3DPixelShader9 : public IUnknown
{
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
};

class IDirect3DDevice9 : public IUnknown
{
public:
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
    virtual HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT GetRasterStatus(UINT swapChain, D3DRASTER_STATUS* status) = 0;
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    virtual HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow, const void* dirtyRegion) = 0;
    virtual HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) = 0;
    virtual UINT GetAvailableTextureMem() = 0;
    virtual HRESULT EvictManagedResources() = 0;

    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, HANDLE* shared) = 0;
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE* shared) = 0;
    virtual HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                       DWORD quality, BOOL lockable, IDirect3DSurface9** surface, HANDLE* shared) = 0;
    virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                              IDirect3DSurface9** surface, HANDLE* shared) = 0;
    virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** surface, HANDLE* shared) = 0;
    // Copies every level of a system-memory texture into a default-pool texture of the same size.
    virtual HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) = 0;
    // Copies a render target (or the back buffer) into a system-memory surface of the same size.
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) = 0;
    virtual HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                const RECT* destRect, D3DTEXTUREFILTERTYPE filter) = 0;
    virtual HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour) = 0;

    virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) = 0;
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;

    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // Clears the viewport (intersected with the rectangles when given) of the current targets.
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) = 0;

    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* material) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
    virtual HRESULT GetLight(DWORD index, D3DLIGHT9* light) = 0;
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;

    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetScissorRect(const RECT* rect) = 0;
    virtual HRESULT GetScissorRect(RECT* rect) = 0;

    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) = 0;
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
    virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) = 0;
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT GetFVF(DWORD* fvf) = 0;
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetBytes, UINT stride) = 0;
    virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offsetBytes, UINT* stride) = 0;

    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    // Draws vertices from the caller's memory; the stream-0 binding is cleared afterwards.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) = 0;

    // Programmable stages. The code is what our D3DX compiler made (Host/D3D9/GLShaderCode.h). Constants are
    // registers: float and integer registers hold four components, boolean registers one. A device without
    // programmable stages keeps these answers.
    virtual HRESULT CreateVertexShader(const DWORD*, IDirect3DVertexShader9** shader)
    {
        if (shader) *shader = nullptr;
        return D3DERR_INVALIDCALL;
    }
    virtual HRESULT CreatePixelShader(const DWORD*, IDirect3DPixelShader9** shader)
    {
        if (shader) *shader = nullptr;
        return D3DERR_INVALIDCALL;
    }
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9*) { return D3DERR_INVALIDCALL; }
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9*) { return D3DERR_INVALIDCALL; }
    virtual HRESULT SetVertexShaderConstantF(UINT, const float*, UINT) { return D3DERR_INVALIDCALL; }
    virtual HRESULT SetVertexShaderConstantI(UINT, const int*, UINT) { return D3DERR_INVALIDCALL; }
    virtual HRESULT SetVertexShaderConstantB(UINT, const BOOL*, UINT) { return D3DERR_INVALIDCALL; }
    virtual HRESULT SetPixelShaderConstantF(UINT, const float*, UINT) { return D3DERR_INVALIDCALL; }
    virtual HRESULT SetPixelShaderConstantI(UINT, const int*, UINT) { return D3DERR_INVALIDCALL; }
    virtual HRESULT SetPixelShaderConstantB(UINT, const BOOL*, UINT) { return D3DERR_INVALIDCALL; }
};

class IDirect3D9 : public IUnknown
{
public:
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
    virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                               D3DMULTISAMPLE_TYPE multiSample, DWORD* qualityLevels) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
    virtual HMONITOR GetAdapterMonitor(UINT adapter) = 0;
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) = 0;
};

class IDirect3D9Ex : public IDirect3D9
{
};

IDirect3D9* Direct3DCreate9(UINT sdkVersion);
HRESULT Direct3DCreate9Ex(UINT sdkVersion, IDirect3D9Ex** direct3D);

// Host extras, beyond the platform interface.
// The null device (Host/D3D9/NullDevice.cpp): devices made after D3D9Host_UseNullDevice(true), or while the
// environment has SKARNHOLD_GRAPHICS=null, accept every call, keep every state and the sizes and formats of
// what they make, count their work in D3D9HostStats as the OpenGL device does, and draw nothing. What they
// would hold on the graphics side (textures of the default and managed pools, render targets, the back buffer)
// reads as zero; surfaces in system memory keep their bytes. No GL context is made.
void D3D9Host_UseNullDevice(bool on);
bool D3D9Host_IsNullDevice(IDirect3DDevice9* device);
// The context of a GL device is never lost, so tests and the
// reset path make it report a lost device until its next Reset.
void D3D9Host_SimulateDeviceLost(IDirect3DDevice9* device);
// Whether a device's Reset has put the window in full screen (the window as the display has it).
bool D3D9Host_WindowIsFullScreen(HWND window);
// Counters of what reached OpenGL since the device was made (draw calls, program switches, state sends),
// and of the work each frame asks of the renderer: vertices, pixels cleared, copied, sent and read back.
struct D3D9HostStats
{
    uint64_t drawCalls;
    uint64_t programBinds;
    uint64_t programsBuilt;
    uint64_t framebufferBinds;
    uint64_t presents;
    uint64_t vertices;
    uint64_t clears;
    uint64_t clearPixels;
    uint64_t copies; // framebuffer copies: presenting and StretchRect
    uint64_t copyPixels;
    uint64_t uploadBytes; // texture data written from memory
    uint64_t readbackPixels;
    uint64_t fragments; // drawn fragments that reached the target, counted only while fragment counting is on
};
void D3D9Host_GetStats(IDirect3DDevice9* device, D3D9HostStats* stats);
// Fragment counting waits for every draw to finish, so it is for measuring runs only.
void D3D9Host_CountFragments(IDirect3DDevice9* device, bool on);
// A plain OpenGL draw on the device's context, the yardstick benchmarks measure the device against: one
// buffer refilled per call, one fixed program (texture times colour, the device's world-view-projection),
// one draw call. Vertices are VertexPosColourUV (24 bytes), drawn as a triangle list into the current target.
void D3D9Host_PlainDraw(IDirect3DDevice9* device, IDirect3DTexture9* texture, const void* vertices, UINT vertexCount);
// Waits until OpenGL has finished everything submitted.
void D3D9Host_Finish(IDirect3DDevice9* device);
// The window's own pixels as last presented (a screenshot of the client area), ARGB words with rows top-down;
// read from the window's back buffer, which the software renderer keeps through a swap.
bool D3D9Host_ReadWindowPixels(IDirect3DDevice9* device, int x, int y, int width, int height, uint32_t* out);
