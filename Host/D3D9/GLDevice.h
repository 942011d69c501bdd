// The OpenGL side of the Direct3D 9 layer: resource and device classes shared by the GL*.cpp files.
// Framebuffers hold their rows top-down (row 0 is the top, as in Direct3D): the vertex programs flip y, so
// textures, render targets and read-backs need no flipping; only Present flips onto the window.
#pragma once

#include "Host/D3D9/D3D9.h"
#include "Host/D3D9/DeviceDefaults.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class GLDevice;
class GLRecorderBuffer;
class GLTexture;
class GLShaderObject;
struct GLShaderState;

// How a Direct3D format lives in OpenGL.
struct GLFormatInfo
{
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    uint32_t bytesPerPixel = 0; // 0 for block-compressed formats
    uint32_t blockBytes = 0;    // bytes per 4 x 4 block of a compressed format
    bool depth = false;
    bool stencil = false;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};
bool GLFormat_Describe(D3DFORMAT format, GLFormatInfo* info);
// Bytes of one row of a surface (of blocks for a compressed format) and the number of such rows.
uint32_t GLFormat_RowBytes(const GLFormatInfo& info, uint32_t width);
uint32_t GLFormat_Rows(const GLFormatInfo& info, uint32_t height);

// Everything a device made: released with its device when the device goes first.
class GLResource
{
public:
    explicit GLResource(GLDevice* device);
    virtual ~GLResource();
    GLResource(const GLResource&) = delete;
    GLResource& operator=(const GLResource&) = delete;
    // The device is going: drop every GL object while its context is still current.
    virtual void Orphan() = 0;
    GLDevice* m_pDevice;
};

enum class GLSurfaceKind
{
    TextureLevel, // a mip level of a GLTexture (the texture owns the surface)
    Texture,      // a single-level GL texture of its own: render targets without multisampling, back buffer
    Renderbuffer, // multisampled colour targets and depth-stencil surfaces
    Memory,       // system-memory surfaces: bytes only
};

class GLSurface final : public IDirect3DSurface9, public GLResource
{
public:
    GLSurface(GLDevice* device, GLSurfaceKind kind, const D3DSURFACE_DESC& desc, bool lockable);
    ~GLSurface() override;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    void Orphan() override;

    bool Create(); // makes the GL storage of kinds Texture and Renderbuffer
    // A framebuffer with this surface as its only attachment (for blits, reads and fills).
    GLuint Framebuffer();
    void AttachTo(GLenum target, GLenum attachment);
    GLuint TextureName() const;
    GLint Level() const { return m_Level; }
    bool IsDepth() const { return m_Format.depth; }
    int Samples() const;
    // Reads a rectangle of a GL-backed surface into memory rows of `pitch` bytes.
    bool ReadPixels(const RECT& rect, uint8_t* out, uint32_t pitch);
    bool WritePixels(const RECT& rect, const uint8_t* in, uint32_t pitch);

    GLSurfaceKind m_Kind;
    D3DSURFACE_DESC m_Desc;
    GLFormatInfo m_Format;
    bool m_bLockable;
    GLTexture* m_pContainer = nullptr; // TextureLevel only
    GLint m_Level = 0;
    GLuint m_Texture = 0;      // Texture kind
    GLuint m_Renderbuffer = 0; // Renderbuffer kind
    GLuint m_Framebuffer = 0;
    std::vector<uint8_t> m_Memory; // Memory kind
    bool m_bDefined = false;       // GL storage holds contents (else it reads as zero)
    // The open lock.
    bool m_bLocked = false;
    DWORD m_LockFlags = 0;
    RECT m_LockRect{};
    std::vector<uint8_t> m_Staging;
    ULONG m_Refs = 1;
};

class GLTexture final : public IDirect3DTexture9, public GLResource
{
public:
    GLTexture(GLDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~GLTexture() override;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(m_Levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT AddDirtyRect(const RECT*) override { return D3D_OK; }
    void Orphan() override;

    bool Create();
    bool InMemory() const { return m_Pool == D3DPOOL_SYSTEMMEM || m_Pool == D3DPOOL_SCRATCH; }

    UINT m_Width, m_Height;
    DWORD m_Usage;
    D3DFORMAT m_FormatCode;
    D3DPOOL m_Pool;
    GLFormatInfo m_Format;
    GLuint m_Texture = 0;
    std::vector<std::unique_ptr<GLSurface>> m_Levels;
    ULONG m_Refs = 1;
};

class GLVertexBuffer final : public IDirect3DVertexBuffer9, public GLResource
{
public:
    GLVertexBuffer(GLDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~GLVertexBuffer() override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    void Orphan() override;

    // Vertices stay in memory and are streamed to OpenGL by the draw that uses them.
    std::vector<uint8_t> m_Data;
    DWORD m_Usage;
    DWORD m_FVF;
    D3DPOOL m_Pool;
    bool m_bLocked = false;
    ULONG m_Refs = 1;
};

// One vertex attribute as the GL programs read it.
struct GLAttribute
{
    bool enabled = false;
    GLint size = 0;
    GLenum type = 0;
    GLboolean normalised = GL_FALSE;
    uint32_t offset = 0;
};

// The fixed attribute locations shared by the layouts and the programs.
enum GLAttributeSlot
{
    ATTR_POSITION = 0,
    ATTR_DIFFUSE,
    ATTR_TEXCOORD0,
    ATTR_NORMAL,
    ATTR_SPECULAR,
    ATTR_TEXCOORD1,
    ATTR_BLENDWEIGHT,
    ATTR_BLENDINDICES,
    ATTR_TANGENT,
    ATTR_BINORMAL,
    ATTR_PSIZE,
    ATTR_COUNT
};
// The 16 locations every device has: vertex inputs of a shader whose usage no slot takes (a third texture
// coordinate, fog, a second normal) each get one, fed from the declaration element of their usage and usage
// index: first those after the fixed slots, then the slots that the shader's own inputs leave free.
constexpr uint32_t GL_ATTRIBUTE_LOCATIONS = 16;
// The key of a usage and usage index among those inputs and elements.
constexpr uint32_t GL_UsageKey(uint32_t usage, uint32_t index)
{
    return usage << 8 | index;
}
// One of those inputs as the programs and vertex arrays know it: its usage key and the location it is bound at.
constexpr uint32_t GL_OtherInput(uint32_t key, uint32_t location)
{
    return key << 8 | location;
}
constexpr uint32_t GL_OtherInputKey(uint32_t input)
{
    return input >> 8;
}
constexpr GLuint GL_OtherInputLocation(uint32_t input)
{
    return input & 0xFF;
}

// The attribute slot of a declaration element or shader input of the usage and usage index; -1 for one that no
// slot takes.
int GL_AttributeSlot(uint32_t usage, uint32_t index);
// Vertices drawn for a primitive count of the type, and the GL mode that draws them.
UINT GL_VertexCount(D3DPRIMITIVETYPE type, UINT primitives);
GLenum GL_PrimitiveMode(D3DPRIMITIVETYPE type);

class GLVertexDeclaration final : public IDirect3DVertexDeclaration9, public GLResource
{
public:
    GLVertexDeclaration(GLDevice* device, const D3DVERTEXELEMENT9* elements, bool internal);
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
    void Orphan() override;

    bool m_bValid = true;
    bool m_bInternal; // made for an FVF code and owned by the device
    // The fixed stages draw only a layout with a position; a shader may make its position from any element.
    bool DrawsWith(bool shaders) const { return m_bValid && (shaders || m_Attributes[ATTR_POSITION].enabled); }
    bool m_bPretransformed = false;
    bool m_bHasNormal = false;
    uint32_t m_Stride = 0; // bytes covered by the elements
    std::vector<D3DVERTEXELEMENT9> m_Elements;
    std::array<GLAttribute, ATTR_COUNT> m_Attributes{};
    // Elements of a usage that no slot takes, by their usage key: only a shader's input reads them.
    std::map<uint32_t, GLAttribute> m_OtherAttributes;
    // Over the device's stream buffer, by stride and the usage keys of the shader inputs at the locations after
    // the fixed slots (none without a shader).
    std::map<std::pair<uint32_t, std::vector<uint32_t>>, GLuint> m_VertexArrays;
    ULONG m_Refs = 1;
};

// The fixed-function programs (GLPrograms.cpp): one per distinct key, built on first use.
struct GLProgram
{
    GLuint program = 0;
    GLint uWorldViewProj = -1, uWorldView = -1, uView = -1, uPixelOffset = -1, uViewport = -1;
    GLint uTextureFactor = -1, uAlphaRef = -1, uFogColour = -1, uFogParams = -1;
    GLint uAmbient = -1, uMaterial = -1, uLightCount = -1, uLights = -1, uSampler = -1;
    uint64_t transformSerial = 0, viewportSerial = 0, constantSerial = 0, lightSerial = 0;
};
uint64_t GLProgram_Key(const DWORD* renderStates, const DWORD* stage0, bool pretransformed);
bool GLProgram_Build(uint64_t key, GLProgram* program);

class GLDevice final : public IDirect3DDevice9
{
public:
    GLDevice();
    ~GLDevice() override;
    bool Init(HWND window, DWORD behaviour, D3DPRESENT_PARAMETERS* parameters, HRESULT* error);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT GetRasterStatus(UINT swapChain, D3DRASTER_STATUS* status) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow, const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    UINT GetAvailableTextureMem() override;
    HRESULT EvictManagedResources() override { return D3D_OK; }
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               HANDLE* shared) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD quality, BOOL lockable, IDirect3DSurface9** surface, HANDLE* shared) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD quality, BOOL discard, IDirect3DSurface9** surface,
                                      HANDLE* shared) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* shared) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetBytes, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offsetBytes, UINT* stride) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
    // Programmable stages (GLShaders.cpp).
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT count) override;
    HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) override;
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) override;
    HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) override;
    void ForgetShader(GLShaderObject* shader);

    // Shared with the resources.
    void MakeCurrent();
    void Register(GLResource* resource) { m_Resources.insert(resource); }
    void Unregister(GLResource* resource) { m_Resources.erase(resource); }
    void ForgetSurface(GLSurface* surface);
    void ForgetTexture(GLTexture* texture);
    GLuint ScratchFramebuffer(int which) const { return m_ScratchFramebuffers[which]; }
    void MarkFramebufferDirty() { m_bFramebufferDirty = true; }
    void FillCaps(D3DCAPS9* caps) const;

    void PlainDraw(GLTexture* texture, const void* vertices, UINT vertexCount);
    void CopyIntoMultisampled(GLSurface* src, const RECT& s, GLuint drawFbo, const RECT& d, bool linear);
    // Draws from a buffer of recorded vertices kept in GL memory (GLRecorderBuffer.cpp).
    HRESULT DrawRecorderBuffer(GLRecorderBuffer* buffer, UINT stride, D3DPRIMITIVETYPE type, UINT primitiveCount);

    bool m_bLost = false;
    D3D9HostStats m_Stats{};
    // Every draw of the device goes through here, so that the counters see it.
    void DrawArrays(GLenum mode, GLint first, GLsizei count);
    GLuint m_FragmentQuery = 0;
    bool m_bCountFragments = false;

private:
    bool CreateSwapSurfaces();
    void ApplyPresentation(const D3DPRESENT_PARAMETERS& parameters);
    void ResetState();
    void ApplyFramebuffer();
    void ApplyRasterState();
    void ApplyTextures();
    bool ApplyProgram(bool pretransformed);
    GLShaderState& Shaders();
    bool UsesShaders() const;
    // The bound vertex shader's inputs of usages that no slot takes, with their locations; none without shaders.
    const std::vector<uint32_t>& ShaderOtherInputs() const;
    bool ApplyShaderProgram();
    void ResetShaderState();
    void FreeShaderState();
    void UpdateTransforms();
    void ApplyViewport();
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices, UINT stride);
    GLVertexDeclaration* DeclarationForFVF(DWORD fvf);
    uint32_t StreamVertices(const uint8_t* data, uint32_t bytes, uint32_t stride);

    ULONG m_Refs = 1;
    HWND m_Window = nullptr;
    SDL_Window* m_pSDLWindow = nullptr;
    SDL_GLContext m_Context = nullptr;
    D3DPRESENT_PARAMETERS m_Presentation{};
    D3DCAPS9 m_Caps{};
    GLint m_MaxSamples = 0;
    bool m_bInScene = false;
    std::unordered_set<GLResource*> m_Resources;

    GLSurface* m_pBackBuffer = nullptr;
    GLSurface* m_pAutoDepth = nullptr;
    std::array<GLSurface*, 4> m_RenderTargets{};
    GLSurface* m_pDepthStencil = nullptr;
    GLuint m_DrawFramebuffer = 0;
    GLuint m_ScratchFramebuffers[2] = {0, 0};
    GLuint m_ResolveTexture = 0;
    UINT m_ResolveWidth = 0, m_ResolveHeight = 0;
    bool m_bFramebufferDirty = true;
    bool m_bAttachmentsDirty = true;

    D3DRenderStateTable m_RenderStates{};
    D3DStageStateTable m_StageStates{};
    D3DSamplerStateTable m_SamplerStates{};
    std::array<GLTexture*, D3D_SAMPLER_COUNT> m_Textures{};
    GLuint m_Samplers[D3D_SAMPLER_COUNT] = {};
    uint32_t m_SamplerDirty = D3D_ALL_SAMPLERS;
    uint32_t m_TextureDirty = D3D_ALL_SAMPLERS;
    GLuint m_WhiteTexture = 0;
    bool m_bRasterDirty = true;
    bool m_bProgramDirty = true;
    bool m_bLastPretransformed = false;

    D3DMATRIX m_World{}, m_View{}, m_Projection{};
    float m_WorldViewProj[16]{};
    float m_WorldView[16]{};
    bool m_bTransformsDirty = true;
    uint64_t m_TransformSerial = 1, m_ViewportSerial = 1, m_ConstantSerial = 1, m_LightSerial = 1;
    D3DVIEWPORT9 m_Viewport{};
    bool m_bViewportDirty = true;
    RECT m_Scissor{};
    D3DMATERIAL9 m_Material{};
    std::array<D3DLIGHT9, 8> m_Lights{};
    std::array<bool, 8> m_LightEnabled{};

    GLVertexDeclaration* m_pDeclaration = nullptr;
    DWORD m_FVF = 0;
    std::map<DWORD, GLVertexDeclaration*> m_FVFDeclarations;
    GLVertexBuffer* m_pStream = nullptr;
    UINT m_StreamOffset = 0, m_StreamStride = 0;

    GLuint m_StreamBuffer = 0;
    uint32_t m_StreamCapacity = 0;
    uint32_t m_StreamPosition = 0;

    std::map<uint64_t, GLProgram> m_Programs;
    uint64_t m_ProgramKey = ~0ull;
    GLProgram* m_pProgram = nullptr;
    GLuint m_BoundVertexArray = 0;
    GLuint m_PlainProgram = 0, m_PlainVertexArray = 0, m_PlainBuffer = 0;
    GLint m_PlainMatrix = -1;
    GLuint m_CopyProgram = 0, m_CopyVertexArray = 0;
    GLShaderState* m_pShaderState = nullptr; // made by the first shader call
};

// GL limits learnt from the first device, answered by the Direct3D object before any device exists.
struct GLHostLimits
{
    bool known = false;
    GLint maxTextureSize = 8192;
    GLint maxSamples = 4;
    GLint maxDrawBuffers = 4;
    char renderer[256] = "OpenGL 3.3 core display adapter";
};
GLHostLimits& GLHost_Limits();
void GLHost_FillCaps(D3DCAPS9* caps, UINT adapter);
// The info log of a shader or a program as the driver wrote it; a driver that wrote none (no context is
// current, a lost device) gets a note saying so.
std::string GLHost_ShaderLog(GLuint shader);
std::string GLHost_ProgramLog(GLuint program);
