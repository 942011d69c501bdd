// The Direct3D 9 device over an OpenGL 3.3 core context: state tables, targets, drawing, clears and
// presentation. State reaches OpenGL only at a draw or clear, and only the groups that changed.
#include "Host/D3D9/GLDevice.h"
#include "Host/D3D9/DeviceDefaults.h"
#include "Host/D3D9/NullDevice.h"

#include "Host/System/HostError.h"
#include "Host/Window/HostWindow.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// 4 MiB, the starting size of the ring that StreamVertices writes draws into. A single draw larger
// than the ring makes it grow to the next power of two.
constexpr uint32_t kStreamInitialBytes = 4u << 20;

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Row-major product a * b, written straight into out, so out must not be the same array as a or b.
// With Direct3D's row vectors the left factor is applied first: Multiply(world, view) moves a
// vertex to world space and then to eye space.
void Multiply(const float* a, const float* b, float* out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = a[r * 4 + 0] * b[0 * 4 + c] + a[r * 4 + 1] * b[1 * 4 + c] + a[r * 4 + 2] * b[2 * 4 + c] +
                             a[r * 4 + 3] * b[3 * 4 + c];
}

float BitsFloat(DWORD d)
{
    return std::bit_cast<float>(d);
}

// The alpha flag tells which half of the blend function is wanted. A factor that names a colour
// becomes its alpha counterpart in the alpha half: D3DBLEND_SRCCOLOR gives GL_SRC_COLOR for rgb
// and GL_SRC_ALPHA for alpha. The two BOTH... source factors have no case here because
// ApplyRasterState splits them into a pair first; a value without a case counts as one.
GLenum BlendFactor(DWORD blend, bool alpha)
{
    switch (blend)
    {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
    case D3DBLEND_SRCCOLOR2:
        return alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
    case D3DBLEND_INVSRCCOLOR2:
        return alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return alpha ? GL_DST_ALPHA : GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return alpha ? GL_ONE_MINUS_DST_ALPHA : GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return alpha ? GL_ONE : GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR:
        return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

GLenum BlendEquation(DWORD op)
{
    switch (op)
    {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// Serves both the depth and the stencil test. D3DCMP_ALWAYS has no case of its own and shares the
// default, so an unknown value lets the test pass.
GLenum CompareFunc(DWORD cmp)
{
    switch (cmp)
    {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// The names cross over: Direct3D's INCRSAT and DECRSAT stop at the ends of the range, which is
// plain GL_INCR and GL_DECR, while its INCR and DECR wrap around and need the _WRAP forms.
// Swapping them would turn 255 + 1 into 255 where 0 is expected.
GLenum StencilOp(DWORD op)
{
    switch (op)
    {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
        return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
        return GL_DECR;
    case D3DSTENCILOP_INVERT:
        return GL_INVERT;
    case D3DSTENCILOP_INCR:
        return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

// OpenGL 3.3 core has no mirror-once mode, so it gets the repeating mirror. The two agree for
// coordinates from -1 to 1 and differ beyond that, where mirror-once would hold the edge.
GLenum AddressMode(DWORD mode)
{
    switch (mode)
    {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
        return GL_MIRRORED_REPEAT;
    default:
        return GL_REPEAT;
    }
}

// Splits an ARGB word into floats in the red, green, blue, alpha order OpenGL takes. 0x80FF0000
// becomes 1.0, 0.0, 0.0 and about 0.502.
void ColourToFloats(D3DCOLOR c, float* out)
{
    out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(c & 0xFF) / 255.0f;
    out[3] = static_cast<float>((c >> 24) & 0xFF) / 255.0f;
}

// An unchecked downcast: the surface must come from this back end, as one made by another device
// would be read with the wrong layout. Null stays null, so callers test the result.
GLSurface* AsSurface(IDirect3DSurface9* s)
{
    return static_cast<GLSurface*>(s);
}
GLTexture* AsTexture(IDirect3DBaseTexture9* t)
{
    return static_cast<GLTexture*>(static_cast<IDirect3DTexture9*>(t));
}

// A program of the device's own, from sources that are part of it.
GLuint OwnProgram(const char* vertexSource, const char* fragmentSource)
{
    // Compile and link results are not queried here. Deleting the shaders after the link merely
    // marks them, since they are still attached; OpenGL frees them together with the program.
    const GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
    glShaderSource(shaders[0], 1, &vertexSource, nullptr);
    glShaderSource(shaders[1], 1, &fragmentSource, nullptr);
    const GLuint program = glCreateProgram();
    for (GLuint shader : shaders)
    {
        glCompileShader(shader);
        glAttachShader(program, shader);
    }
    glLinkProgram(program);
    glDeleteShader(shaders[0]);
    glDeleteShader(shaders[1]);
    return program;
}
} // namespace

// Turns a primitive count into the number of vertices a draw reads. Four triangles take 12
// vertices as a list and 6 as a strip or fan. The strip and fan cases test for zero so that no
// primitives means no vertices rather than 1 or 2, and an unknown type gives 0, which Draw treats
// as nothing to do.
UINT GL_VertexCount(D3DPRIMITIVETYPE type, UINT primitives)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return primitives;
    case D3DPT_LINELIST:
        return primitives * 2;
    case D3DPT_LINESTRIP:
        return primitives ? primitives + 1 : 0;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives ? primitives + 2 : 0;
    default:
        return 0;
    }
}

// Unknown types would fall through to triangles, but Draw has already returned for them because
// GL_VertexCount answers 0.
GLenum GL_PrimitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// One record shared by the whole process. GLDevice::Init fills it from the driver, while
// GLHost_FillCaps and the size checks read it, so it describes the device that was initialised
// last.
GLHostLimits& GLHost_Limits()
{
    static GLHostLimits limits;
    return limits;
}

namespace
{
// Only what the driver reports it wrote is text: without a context the buffer is left as it was.
std::string InfoLog(GLuint object, void (*get)(GLuint, GLsizei, GLsizei*, GLchar*))
{
    char log[4096];
    GLsizei length = 0;
    get(object, sizeof log, &length, log);
    if (length <= 0) return "(the driver wrote no log)";
    // The driver reports the length without the terminator. It is capped at 4095 so that the
    // string can not run past the buffer, whatever length is reported.
    return std::string(log, std::min(size_t(length), sizeof log - 1));
}
} // namespace

std::string GLHost_ShaderLog(GLuint shader)
{
    return InfoLog(shader,
                   [](GLuint s, GLsizei n, GLsizei* length, GLchar* log) { glGetShaderInfoLog(s, n, length, log); });
}

std::string GLHost_ProgramLog(GLuint program)
{
    return InfoLog(program,
                   [](GLuint p, GLsizei n, GLsizei* length, GLchar* log) { glGetProgramInfoLog(p, n, length, log); });
}

// Describes what this device can do, from the driver limits in GLHost_Limits and from fixed limits
// of the code below. Several numbers must agree with that code: 8 lights with the light table sent
// by ApplyProgram, one stream with SetStreamSource, a point size of 64 with the clamp in
// ApplyRasterState. Raising one here alone would promise what the device does not do.
void GLHost_FillCaps(D3DCAPS9* caps, UINT adapter)
{
    const GLHostLimits& limits = GLHost_Limits();
    *caps = {};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = adapter;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps->RasterCaps =
        D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_SCISSORTEST;
    caps->ZCmpCaps = caps->AlphaCmpCaps = 0xFF;
    caps->SrcBlendCaps = caps->DestBlendCaps = 0x3FFF;
    caps->TextureCaps = D3DPTEXTURECAPS_ALPHA;
    caps->MaxTextureWidth = caps->MaxTextureHeight = static_cast<DWORD>(limits.maxTextureSize);
    caps->MaxTextureAspectRatio = static_cast<DWORD>(limits.maxTextureSize);
    caps->MaxAnisotropy = 1;
    caps->MaxTextureBlendStages = 8;
    caps->MaxSimultaneousTextures = 8;
    caps->MaxActiveLights = 8;
    caps->MaxPointSize = 64.0f;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxVertexIndex = 0xFFFFFF;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 255;
    caps->VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps->MaxVertexShaderConst = 256;
    caps->PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps->MasterAdapterOrdinal = adapter;
    caps->AdapterOrdinalInGroup = 0;
    caps->NumberOfAdaptersInGroup = 1;
    // At most four targets, because ApplyFramebuffer fills four attachment slots. A driver limit
    // of 8 gives 4, and a limit that was not filled in still gives 1. SetRenderTarget checks its
    // index against this value.
    caps->NumSimultaneousRTs = static_cast<DWORD>(std::clamp(limits.maxDrawBuffers, 1, 4));
}

GLDevice::GLDevice() = default;

// Brings the device up in a fixed order: hold the window, make the context, read the limits,
// create the helper objects, then let Reset build the back buffer and default state. On failure
// *error says which kind it was and the members made so far stay in place for the destructor to
// clear away.
bool GLDevice::Init(HWND window, DWORD, D3DPRESENT_PARAMETERS* parameters, HRESULT* error)
{
    *error = D3DERR_INVALIDCALL;
    if (!parameters) return false;
    m_Window = parameters->hDeviceWindow ? parameters->hDeviceWindow : window;
    // The window is held for the life of the device, since the context belongs to it; the
    // destructor gives the hold back after the context is gone.
    m_pSDLWindow = HostWindow_HoldSDLWindow(m_Window);
    if (!m_pSDLWindow) return false;
    *error = D3DERR_NOTAVAILABLE;
    m_Context = SDL_GL_CreateContext(m_pSDLWindow);
    if (!m_Context) return Host_SetError("OpenGL 3.3 context creation failed: %s", SDL_GetError());
    SDL_GL_MakeCurrent(m_pSDLWindow, m_Context);

    // The limits have to be read before GLHost_FillCaps and before Reset. The caps are computed
    // from them, and Reset checks the sample count and back buffer size against them.
    GLHostLimits& limits = GLHost_Limits();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits.maxTextureSize);
    glGetIntegerv(GL_MAX_SAMPLES, &limits.maxSamples);
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &limits.maxDrawBuffers);
    if (const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
        std::snprintf(limits.renderer, sizeof limits.renderer, "%s", renderer);
    limits.known = true;
    m_MaxSamples = limits.maxSamples;
    GLHost_FillCaps(&m_Caps, 0);

    // Direct3D takes the colour of a flat-shaded triangle from its first vertex, while OpenGL
    // takes it from the last unless told otherwise.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    glGenFramebuffers(1, &m_DrawFramebuffer);
    glGenFramebuffers(2, m_ScratchFramebuffers);
    glGenSamplers(D3D_SAMPLER_COUNT, m_Samplers);
    // Sampler object i stays bound to unit i, so a sampler state change later needs nothing but a
    // parameter update in ApplyTextures. A sampler object overrides the filter and wrap settings
    // of the texture on its unit; CopyIntoMultisampled has to unbind unit 0 for that reason and
    // puts it back afterwards.
    for (GLuint i = 0; i < D3D_SAMPLER_COUNT; ++i)
        glBindSampler(i, m_Samplers[i]);
    // A single white texel stands in on units that have no texture. Sampling it gives 1 in all
    // channels, so multiplying by it leaves the other colour as it was.
    glGenTextures(1, &m_WhiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_WhiteTexture);
    const uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    // The texture has one level. Without this limit it would be incomplete under a mipmap filter,
    // and sampling it would not give white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenBuffers(1, &m_StreamBuffer);
    // The streaming buffer is left bound to GL_ARRAY_BUFFER from here on. StreamVertices and the
    // attribute setup in Draw use that binding without setting it, so code that binds another
    // buffer, such as PlainDraw, must restore this one.
    glBindBuffer(GL_ARRAY_BUFFER, m_StreamBuffer);
    m_StreamCapacity = kStreamInitialBytes;
    glBufferData(GL_ARRAY_BUFFER, m_StreamCapacity, nullptr, GL_STREAM_DRAW);
    // Attributes a layout leaves out read as Direct3D's defaults: white diffuse, no specular.
    glVertexAttrib4f(ATTR_DIFFUSE, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(ATTR_SPECULAR, 0.0f, 0.0f, 0.0f, 0.0f);
    glVertexAttrib4f(ATTR_TEXCOORD0, 0.0f, 0.0f, 0.0f, 1.0f);
    glVertexAttrib4f(ATTR_NORMAL, 0.0f, 0.0f, 0.0f, 0.0f);

    HRESULT hr = Reset(parameters);
    if (FAILED(hr))
    {
        *error = hr;
        return false;
    }
    *error = D3D_OK;
    return true;
}

// Tears down in dependency order. The context is made current first because the deletions below
// act on whichever context is current. Bound objects are released next, then resources still alive
// are orphaned, then the device's own OpenGL names go, and the context and the window hold come
// last.
GLDevice::~GLDevice()
{
    MakeCurrent();
    FreeShaderState();
    for (auto*& rt : m_RenderTargets)
        if (rt)
        {
            rt->Release();
            rt = nullptr;
        }
    if (m_pDepthStencil) m_pDepthStencil->Release();
    m_pDepthStencil = nullptr;
    for (auto*& t : m_Textures)
        if (t)
        {
            t->Release();
            t = nullptr;
        }
    if (m_pStream) m_pStream->Release();
    m_pStream = nullptr;
    if (m_pDeclaration) m_pDeclaration->Release();
    m_pDeclaration = nullptr;
    if (m_pBackBuffer) m_pBackBuffer->Release();
    if (m_pAutoDepth) m_pAutoDepth->Release();
    m_pBackBuffer = m_pAutoDepth = nullptr;
    for (auto& [fvf, decl] : m_FVFDeclarations)
    {
        // Declarations made from an FVF code belong to the device's cache, so they are deleted
        // directly rather than through Release.
        decl->Orphan();
        delete decl;
    }
    m_FVFDeclarations.clear();
    // Objects the game still holds lose their GL storage now; releasing them later is safe.
    std::vector<GLResource*> remaining(m_Resources.begin(), m_Resources.end());
    // The loop walks a copy of the list, so that m_Resources may change while the objects are
    // being orphaned.
    for (GLResource* r : remaining)
        r->Orphan();
    for (auto& [key, program] : m_Programs)
        glDeleteProgram(program.program);
    if (m_CopyProgram)
    {
        glDeleteProgram(m_CopyProgram);
        glDeleteVertexArrays(1, &m_CopyVertexArray);
    }
    if (m_PlainProgram)
    {
        glDeleteProgram(m_PlainProgram);
        glDeleteVertexArrays(1, &m_PlainVertexArray);
        glDeleteBuffers(1, &m_PlainBuffer);
    }
    glDeleteSamplers(D3D_SAMPLER_COUNT, m_Samplers);
    glDeleteTextures(1, &m_WhiteTexture);
    if (m_ResolveTexture) glDeleteTextures(1, &m_ResolveTexture);
    glDeleteBuffers(1, &m_StreamBuffer);
    glDeleteFramebuffers(1, &m_DrawFramebuffer);
    glDeleteFramebuffers(2, m_ScratchFramebuffers);
    if (m_FragmentQuery) glDeleteQueries(1, &m_FragmentQuery);
    if (m_Context)
    {
        SDL_GL_MakeCurrent(m_pSDLWindow, nullptr);
        SDL_GL_DeleteContext(m_Context);
    }
    if (m_pSDLWindow) HostWindow_ReleaseSDLWindow(m_Window);
}

// Entry points that issue OpenGL calls run this first, as several devices may exist on one thread
// and calls go to whichever context is current. The comparison spares a switch when the right one
// is already there.
void GLDevice::MakeCurrent()
{
    if (m_Context && SDL_GL_GetCurrentContext() != m_Context) SDL_GL_MakeCurrent(m_pSDLWindow, m_Context);
}

ULONG GLDevice::AddRef()
{
    return ++m_Refs;
}

ULONG GLDevice::Release()
{
    ULONG refs = --m_Refs;
    if (refs == 0) delete this;
    return refs;
}

// Drops the device's pointers to a surface without releasing them, so no reference is given back
// here. Losing a bound target marks the attachments dirty, and the next draw or clear rebuilds the
// framebuffer without it.
void GLDevice::ForgetSurface(GLSurface* surface)
{
    for (auto*& rt : m_RenderTargets)
        if (rt == surface)
        {
            rt = nullptr;
            m_bAttachmentsDirty = true;
        }
    if (m_pDepthStencil == surface)
    {
        m_pDepthStencil = nullptr;
        m_bAttachmentsDirty = true;
    }
    if (m_pBackBuffer == surface) m_pBackBuffer = nullptr;
    if (m_pAutoDepth == surface) m_pAutoDepth = nullptr;
}

void GLDevice::ForgetTexture(GLTexture* texture)
{
    for (auto*& t : m_Textures)
        if (t == texture)
        {
            t = nullptr;
            // OpenGL unbinds a deleted texture from the units it was on, so the whole set is bound
            // again at the next draw; the emptied slots then receive the white texture.
            m_TextureDirty = D3D_ALL_SAMPLERS;
        }
}

// A lost device answers D3DERR_DEVICENOTRESET here and D3DERR_DEVICELOST from Present. A
// successful Reset clears the flag behind both.
HRESULT GLDevice::TestCooperativeLevel()
{
    return m_bLost ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT GLDevice::GetDeviceCaps(D3DCAPS9* caps)
{
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = m_Caps;
    return D3D_OK;
}

HRESULT GLDevice::GetDisplayMode(UINT, D3DDISPLAYMODE* mode)
{
    if (!mode) return D3DERR_INVALIDCALL;
    SDL_DisplayMode m{};
    // SDL answers a negative index when it can not tell the display; that counts as display 0.
    int display = std::max(0, SDL_GetWindowDisplayIndex(m_pSDLWindow));
    // On display 0 a requested mode, if there is one, wins over the mode the desktop is really in.
    // The other displays report their current mode.
    if (!(display == 0 && HostDisplay_GetRequestedMode(&m)) && SDL_GetCurrentDisplayMode(display, &m) != 0)
        return D3DERR_NOTAVAILABLE;
    *mode = {static_cast<UINT>(m.w), static_cast<UINT>(m.h), static_cast<UINT>(std::max(0, m.refresh_rate)),
             SDL_BYTESPERPIXEL(m.format) == 2 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8};
    return D3D_OK;
}

HRESULT GLDevice::GetRasterStatus(UINT, D3DRASTER_STATUS* status)
{
    if (!status) return D3DERR_INVALIDCALL;
    // No raster position is known here: every query finds the vertical blank, so waits end at once.
    status->InVBlank = TRUE;
    status->ScanLine = 0;
    return D3D_OK;
}

// Builds the back buffer and the optional depth surface from m_Presentation. Both new surfaces
// exist before the old pair is released, so a failure leaves the device with what it had. The
// caller must set m_Presentation first and restore it when this returns false.
bool GLDevice::CreateSwapSurfaces()
{
    D3DSURFACE_DESC desc{};
    desc.Format = m_Presentation.BackBufferFormat;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.MultiSampleType = m_Presentation.MultiSampleType;
    desc.Width = m_Presentation.BackBufferWidth;
    desc.Height = m_Presentation.BackBufferHeight;
    bool multisampled = desc.MultiSampleType >= D3DMULTISAMPLE_2_SAMPLES;
    // A multisampled back buffer is a renderbuffer, and Present resolves it into a texture before
    // showing it. The lowest bit of the presentation flags is the one that makes a back buffer
    // lockable.
    auto* back = new GLSurface(this, multisampled ? GLSurfaceKind::Renderbuffer : GLSurfaceKind::Texture, desc,
                               (m_Presentation.Flags & 1) != 0);
    if (!back->Create())
    {
        back->Release();
        return false;
    }
    GLSurface* depth = nullptr;
    if (m_Presentation.EnableAutoDepthStencil)
    {
        desc.Format = m_Presentation.AutoDepthStencilFormat;
        desc.Usage = D3DUSAGE_DEPTHSTENCIL;
        depth = new GLSurface(this, GLSurfaceKind::Renderbuffer, desc, false);
        if (!depth->m_Format.depth || !depth->Create())
        {
            depth->Release();
            back->Release();
            return false;
        }
    }
    if (m_pBackBuffer) m_pBackBuffer->Release();
    if (m_pAutoDepth) m_pAutoDepth->Release();
    m_pBackBuffer = back;
    m_pAutoDepth = depth;
    return true;
}

// Validates the parameters, changes the window mode, builds the new surfaces and returns the state
// to its defaults. Checks that need no window change come first. Later failures put back the
// full-screen flags and, if it was already replaced, m_Presentation. The size finally used is
// written back to the caller, which matters when zero was passed to mean the window's size.
HRESULT GLDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters) return D3DERR_INVALIDCALL;
    MakeCurrent();
    D3DPRESENT_PARAMETERS p = *parameters;
    if (p.MultiSampleType == D3DMULTISAMPLE_NONMASKABLE) p.MultiSampleType = D3DMULTISAMPLE_NONE;
    // Multisample types from 2 up have the sample count as their value, so
    // D3DMULTISAMPLE_4_SAMPLES compares as 4 with the driver's maximum.
    if (p.MultiSampleType >= D3DMULTISAMPLE_2_SAMPLES && static_cast<GLint>(p.MultiSampleType) > m_MaxSamples)
        return D3DERR_INVALIDCALL;
    // An alpha channel is kept even when the caller asks for none, so the two formats share one
    // kind of back buffer.
    if (p.BackBufferFormat == D3DFMT_UNKNOWN || p.BackBufferFormat == D3DFMT_X8R8G8B8)
        p.BackBufferFormat = D3DFMT_A8R8G8B8;
    GLFormatInfo info;
    if (!GLFormat_Describe(p.BackBufferFormat, &info) || info.depth || info.blockBytes) return D3DERR_INVALIDCALL;

    // A back buffer is a texture: none larger than the device makes. A size refused leaves the window as it is.
    const UINT largest = static_cast<UINT>(std::max(1, GLHost_Limits().maxTextureSize));
    if (p.BackBufferWidth > largest || p.BackBufferHeight > largest) return D3DERR_INVALIDCALL;
    // SDL's desktop full-screen flag contains the ordinary full-screen bit, so this mask keeps
    // which of the two modes was active, and the value can be handed straight back to
    // SDL_SetWindowFullscreen.
    const Uint32 wasFullScreen = SDL_GetWindowFlags(m_pSDLWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!p.Windowed)
    {
        SDL_DisplayMode mode{};
        if (HostDisplay_GetRequestedMode(&mode))
        {
            SDL_SetWindowDisplayMode(m_pSDLWindow, &mode);
            SDL_SetWindowFullscreen(m_pSDLWindow, SDL_WINDOW_FULLSCREEN);
        }
        else
            SDL_SetWindowFullscreen(m_pSDLWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    else if (SDL_GetWindowFlags(m_pSDLWindow) & SDL_WINDOW_FULLSCREEN)
        SDL_SetWindowFullscreen(m_pSDLWindow, 0);
    // A zero dimension takes the window's size, which is read after the mode change above so that
    // a switch to full screen is taken into account. Each dimension is filled on its own: 640 by 0
    // in a window 480 high gives 640 by 480.
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)
    {
        int w = 0, h = 0;
        HostWindow_RealSize(m_pSDLWindow, &w, &h, true);
        if (p.BackBufferWidth == 0) p.BackBufferWidth = static_cast<UINT>(std::max(1, w));
        if (p.BackBufferHeight == 0) p.BackBufferHeight = static_cast<UINT>(std::max(1, h));
    }
    // The size is checked a second time because one taken from the window has not met the limit
    // yet.
    if (p.BackBufferWidth > largest || p.BackBufferHeight > largest)
    {
        SDL_SetWindowFullscreen(m_pSDLWindow, wasFullScreen);
        return D3DERR_INVALIDCALL;
    }
    D3DPRESENT_PARAMETERS previous = m_Presentation;
    // CreateSwapSurfaces reads m_Presentation, so the new values go in before the call and the old
    // ones are kept for the failure path.
    m_Presentation = p;
    if (!CreateSwapSurfaces())
    {
        m_Presentation = previous;
        SDL_SetWindowFullscreen(m_pSDLWindow, wasFullScreen);
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    SDL_GL_SetSwapInterval(p.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    parameters->BackBufferWidth = p.BackBufferWidth;
    parameters->BackBufferHeight = p.BackBufferHeight;
    ResetState();
    m_bLost = false;
    return D3D_OK;
}

// Returns the device to its starting state and marks everything for sending again. It needs
// m_pBackBuffer to exist, so Reset calls it after CreateSwapSurfaces has succeeded. References
// held by bindings are released here, including the one that target 0 still had on the previous
// back buffer.
void GLDevice::ResetState()
{
    D3D_FillDefaultStates(m_RenderStates, m_StageStates, m_SamplerStates, m_Presentation.EnableAutoDepthStencil);
    for (auto*& t : m_Textures)
    {
        if (t) t->Release();
        t = nullptr;
    }
    m_SamplerDirty = m_TextureDirty = D3D_ALL_SAMPLERS;

    for (auto*& rt : m_RenderTargets)
        if (rt)
        {
            rt->Release();
            rt = nullptr;
        }
    if (m_pDepthStencil) m_pDepthStencil->Release();
    // The binding takes a reference of its own beside the one m_pBackBuffer holds, because
    // SetRenderTarget releases whatever was bound. Without the AddRef, switching targets would
    // destroy the back buffer.
    m_RenderTargets[0] = m_pBackBuffer;
    m_pBackBuffer->AddRef();
    m_pDepthStencil = m_pAutoDepth;
    if (m_pDepthStencil) m_pDepthStencil->AddRef();
    m_bAttachmentsDirty = m_bFramebufferDirty = true;

    m_World = m_View = m_Projection = Identity();
    m_bTransformsDirty = true;
    m_Viewport = {0, 0, m_Presentation.BackBufferWidth, m_Presentation.BackBufferHeight, 0.0f, 1.0f};
    m_Scissor = {0, 0, static_cast<LONG>(m_Presentation.BackBufferWidth),
                 static_cast<LONG>(m_Presentation.BackBufferHeight)};
    m_bViewportDirty = true;
    m_Material = {};
    for (auto& light : m_Lights)
    {
        light = {};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        light.Direction = {0.0f, 0.0f, 1.0f};
    }
    m_LightEnabled.fill(false);

    if (m_pStream) m_pStream->Release();
    m_pStream = nullptr;
    if (m_pDeclaration) m_pDeclaration->Release();
    m_pDeclaration = nullptr;
    m_FVF = 0;
    ResetShaderState();
    m_bRasterDirty = m_bProgramDirty = true;
    // Programs remember the serial of the values they were last sent. Advancing the serials makes
    // them all stale at once, without walking the program cache.
    ++m_TransformSerial;
    ++m_ViewportSerial;
    ++m_ConstantSerial;
    ++m_LightSerial;
}

// Copies the back buffer to the window's framebuffer, scaled to the window's size, and swaps. The
// rectangles and the other window are ignored. When the window has no area the copy and the swap
// are skipped, yet the call succeeds and counts as a present.
HRESULT GLDevice::Present(const RECT*, const RECT*, HWND, const void*)
{
    if (m_bLost) return D3DERR_DEVICELOST;
    MakeCurrent();
    int dw = 0, dh = 0;
    HostWindow_RealSize(m_pSDLWindow, &dw, &dh, true);
    if (dw > 0 && dh > 0 && m_pBackBuffer)
    {
        GLint bw = static_cast<GLint>(m_Presentation.BackBufferWidth);
        GLint bh = static_cast<GLint>(m_Presentation.BackBufferHeight);
        GLuint source = m_pBackBuffer->Framebuffer();
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (m_pBackBuffer->Samples() > 0)
        {
            // Resolve first: a multisampled blit cannot flip or scale.
            if (!m_ResolveTexture || m_ResolveWidth != m_Presentation.BackBufferWidth ||
                m_ResolveHeight != m_Presentation.BackBufferHeight)
            {
                if (!m_ResolveTexture) glGenTextures(1, &m_ResolveTexture);
                glBindTexture(GL_TEXTURE_2D, m_ResolveTexture);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bw, bh, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
                m_ResolveWidth = m_Presentation.BackBufferWidth;
                m_ResolveHeight = m_Presentation.BackBufferHeight;
                // Binding the resolve texture displaced whatever the active unit had, so the
                // device's textures are bound again before the next draw.
                m_TextureDirty = D3D_ALL_SAMPLERS;
            }
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_ScratchFramebuffers[1]);
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_ResolveTexture, 0);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
            glBlitFramebuffer(0, 0, bw, bh, 0, 0, bw, bh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            source = m_ScratchFramebuffers[1];
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Equal sizes copy pixel for pixel; linear filtering is used when the picture is really
        // scaled.
        GLenum filter = (bw == dw && bh == dh) ? GL_NEAREST : GL_LINEAR;
        // The destination is given with top and bottom exchanged, from dh to 0. Back buffer rows
        // run top-down and the window's rows run bottom-up, so row 0 of the back buffer lands on
        // the top row of the window.
        glBlitFramebuffer(0, 0, bw, bh, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, filter);
        ++m_Stats.copies;
        m_Stats.copyPixels += static_cast<uint64_t>(dw) * static_cast<uint64_t>(dh);
        SDL_GL_SwapWindow(m_pSDLWindow);
    }
    // The copy changed the framebuffer binding, the scissor test and the colour mask behind the
    // state tables. These flags make the next draw set them again.
    m_bFramebufferDirty = true;
    m_bViewportDirty = true;
    m_bRasterDirty = true;
    ++m_Stats.presents;
    return D3D_OK;
}

HRESULT GLDevice::GetBackBuffer(UINT, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface)
{
    if (!surface || index != 0 || !m_pBackBuffer) return D3DERR_INVALIDCALL;
    m_pBackBuffer->AddRef();
    *surface = m_pBackBuffer;
    return D3D_OK;
}

UINT GLDevice::GetAvailableTextureMem()
{
    // A fixed answer of 512 MiB (536870912 bytes); it does not shrink as textures are made.
    return 512u << 20;
}

// Refuses sizes over the driver's limit, unknown formats, and render-target or depth usage outside
// the default pool before anything is allocated. *texture is null on failures after the first
// check, and a texture whose storage could not be made is dropped through Release.
HRESULT GLDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture9** texture, HANDLE*)
{
    if (!texture || width == 0 || height == 0) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    GLFormatInfo info;
    if (!GLFormat_Describe(format, &info)) return D3DERR_INVALIDCALL;
    if (width > static_cast<UINT>(GLHost_Limits().maxTextureSize) ||
        height > static_cast<UINT>(GLHost_Limits().maxTextureSize))
        return D3DERR_INVALIDCALL;
    if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    MakeCurrent();
    auto* t = new GLTexture(this, width, height, levels, usage, format, pool);
    if (!t->Create())
    {
        t->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *texture = t;
    return D3D_OK;
}

HRESULT GLDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                                     HANDLE*)
{
    if (!buffer || length == 0) return D3DERR_INVALIDCALL;
    *buffer = new GLVertexBuffer(this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT GLDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, DWORD,
                                     BOOL lockable, IDirect3DSurface9** surface, HANDLE*)
{
    if (!surface || width == 0 || height == 0) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (multiSample == D3DMULTISAMPLE_NONMASKABLE) multiSample = D3DMULTISAMPLE_NONE;
    // A multisampled target can not be lockable, and its sample count has to be within the
    // driver's maximum.
    if (multiSample >= D3DMULTISAMPLE_2_SAMPLES && (lockable || static_cast<GLint>(multiSample) > m_MaxSamples))
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, multiSample, 0, width,
                         height};
    MakeCurrent();
    auto* s = new GLSurface(
        this, multiSample >= D3DMULTISAMPLE_2_SAMPLES ? GLSurfaceKind::Renderbuffer : GLSurfaceKind::Texture, desc,
        lockable != 0);
    // The format is known once the surface object exists, so it is tested here. Depth formats,
    // block-compressed formats and formats without an OpenGL counterpart are refused, and the ||
    // order keeps Create from running for them.
    if (s->m_Format.depth || s->m_Format.blockBytes || !s->m_Format.internalFormat || !s->Create())
    {
        s->Release();
        return D3DERR_INVALIDCALL;
    }
    *surface = s;
    return D3D_OK;
}

HRESULT GLDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                            DWORD, BOOL, IDirect3DSurface9** surface, HANDLE*)
{
    if (!surface || width == 0 || height == 0) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (multiSample == D3DMULTISAMPLE_NONMASKABLE) multiSample = D3DMULTISAMPLE_NONE;
    if (multiSample >= D3DMULTISAMPLE_2_SAMPLES && static_cast<GLint>(multiSample) > m_MaxSamples)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, multiSample, 0, width,
                         height};
    MakeCurrent();
    auto* s = new GLSurface(this, GLSurfaceKind::Renderbuffer, desc, false);
    if (!s->m_Format.depth || !s->Create())
    {
        s->Release();
        return D3DERR_INVALIDCALL;
    }
    *surface = s;
    return D3D_OK;
}

HRESULT GLDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** surface, HANDLE*)
{
    if (!surface || width == 0 || height == 0) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height};
    // Surfaces in the system-memory and scratch pools keep their pixels in m_Memory, which is what
    // GetRenderTargetData writes into. Other pools get a texture, which makes the surface usable
    // with StretchRect.
    bool memory = pool == D3DPOOL_SYSTEMMEM || pool == D3DPOOL_SCRATCH;
    MakeCurrent();
    auto* s = new GLSurface(this, memory ? GLSurfaceKind::Memory : GLSurfaceKind::Texture, desc, true);
    if (!s->m_Format.internalFormat || s->m_Format.depth || !s->Create())
    {
        s->Release();
        return D3DERR_INVALIDCALL;
    }
    *surface = s;
    return D3D_OK;
}

// Uploads from a memory texture to one that OpenGL holds; the reverse direction is refused, as are
// differing formats or sizes. Whole levels are copied without regard to dirty rectangles. When the
// level counts differ the shorter chain decides: 5 levels into 3 copies the first 3.
HRESULT GLDevice::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest)
{
    GLTexture* src = AsTexture(source);
    GLTexture* dst = AsTexture(dest);
    if (!src || !dst || !src->InMemory() || dst->InMemory() || src->m_FormatCode != dst->m_FormatCode ||
        src->m_Width != dst->m_Width || src->m_Height != dst->m_Height)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    size_t levels = std::min(src->m_Levels.size(), dst->m_Levels.size());
    for (size_t i = 0; i < levels; ++i)
    {
        GLSurface* s = src->m_Levels[i].get();
        RECT full{0, 0, static_cast<LONG>(s->m_Desc.Width), static_cast<LONG>(s->m_Desc.Height)};
        dst->m_Levels[i]->WritePixels(full, s->m_Memory.data(), GLFormat_RowBytes(s->m_Format, s->m_Desc.Width));
    }
    return D3D_OK;
}

HRESULT GLDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest)
{
    GLSurface* src = AsSurface(renderTarget);
    GLSurface* dst = AsSurface(dest);
    // The transfer is a plain read-back without scaling or conversion, so size and format must
    // match exactly. The destination has to keep its pixels in memory, the source must not, and
    // depth surfaces are excluded.
    if (!src || !dst || dst->m_Kind != GLSurfaceKind::Memory || src->m_Kind == GLSurfaceKind::Memory ||
        src->m_Desc.Width != dst->m_Desc.Width || src->m_Desc.Height != dst->m_Desc.Height ||
        src->m_Desc.Format != dst->m_Desc.Format || src->IsDepth())
        return D3DERR_INVALIDCALL;
    RECT full{0, 0, static_cast<LONG>(src->m_Desc.Width), static_cast<LONG>(src->m_Desc.Height)};
    if (!src->ReadPixels(full, dst->m_Memory.data(), GLFormat_RowBytes(dst->m_Format, dst->m_Desc.Width)))
        return D3DERR_DRIVERINTERNALERROR;
    return D3D_OK;
}

// Copies between two surfaces that OpenGL holds, by one of three routes. A multisampled
// destination is drawn into by CopyIntoMultisampled. A multisampled source that is scaled, or a
// copy that overlaps itself, passes through a temporary renderbuffer. The rest is one direct blit.
// Depth may be copied to depth at equal size only, since OpenGL does not scale depth with any
// freedom of filter.
HRESULT GLDevice::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                              const RECT* destRect, D3DTEXTUREFILTERTYPE filter)
{
    GLSurface* src = AsSurface(source);
    GLSurface* dst = AsSurface(dest);
    if (!src || !dst || src->m_Kind == GLSurfaceKind::Memory || dst->m_Kind == GLSurfaceKind::Memory ||
        src->IsDepth() != dst->IsDepth() || (dst->Samples() > 0 && dst->IsDepth()) || src->m_Format.blockBytes ||
        dst->m_Format.blockBytes)
        return D3DERR_INVALIDCALL;
    RECT s = sourceRect ? *sourceRect
                        : RECT{0, 0, static_cast<LONG>(src->m_Desc.Width), static_cast<LONG>(src->m_Desc.Height)};
    RECT d =
        destRect ? *destRect : RECT{0, 0, static_cast<LONG>(dst->m_Desc.Width), static_cast<LONG>(dst->m_Desc.Height)};
    // Rectangles must lie wholly within their surface and have an area; they are refused rather
    // than clipped. On a surface 64 wide, left 32 and right 64 pass, while right 65 fails.
    auto inside = [](const RECT& r, const D3DSURFACE_DESC& desc)
    {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
               r.right <= static_cast<LONG>(desc.Width) && r.bottom <= static_cast<LONG>(desc.Height);
    };
    if (!inside(s, src->m_Desc) || !inside(d, dst->m_Desc)) return D3DERR_INVALIDCALL;
    // Within one surface, rectangles that overlap copy the source as it was: it is read into a temporary first.
    const bool overlapping =
        src == dst && s.left < d.right && d.left < s.right && s.top < d.bottom && d.top < s.bottom;
    bool sameSize = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
    if (src->IsDepth() && !sameSize) return D3DERR_INVALIDCALL;
    MakeCurrent();
    // Both framebuffers exist before either is bound: making one rebinds the current framebuffer.
    GLuint readFbo = src->Framebuffer();
    const GLuint drawFbo = dst->Framebuffer();
    RECT readRect = s;
    GLuint temp = 0, tempFbo = 0;
    const GLbitfield mask = src->IsDepth()
                                ? (GL_DEPTH_BUFFER_BIT | (src->m_Format.stencil ? GL_STENCIL_BUFFER_BIT : 0))
                                : GL_COLOR_BUFFER_BIT;
    // The route into a multisampled destination is a draw, and draws obey the colour mask the game
    // may have set.
    if (!src->IsDepth()) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (dst->Samples() > 0)
    {
        CopyIntoMultisampled(src, s, drawFbo, d, filter == D3DTEXF_LINEAR && !sameSize);
        ++m_Stats.copies;
        m_Stats.copyPixels += static_cast<uint64_t>(d.right - d.left) * static_cast<uint64_t>(d.bottom - d.top);
        dst->m_bDefined = true;
        m_bFramebufferDirty = m_bViewportDirty = m_bRasterDirty = true;
        return D3D_OK;
    }
    if ((src->Samples() > 0 && !sameSize) || overlapping)
    {
        // A multisampled source is resolved at its own size before it is scaled; a source that the copy
        // overlaps is taken whole before any of it is written.
        glGenRenderbuffers(1, &temp);
        glBindRenderbuffer(GL_RENDERBUFFER, temp);
        glRenderbufferStorage(GL_RENDERBUFFER, src->m_Format.internalFormat, s.right - s.left, s.bottom - s.top);
        glGenFramebuffers(1, &tempFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, tempFbo);
        const GLenum attachment = !src->IsDepth()          ? GL_COLOR_ATTACHMENT0
                                  : src->m_Format.stencil ? GL_DEPTH_STENCIL_ATTACHMENT
                                                          : GL_DEPTH_ATTACHMENT;
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, temp);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(s.left, s.top, s.right, s.bottom, 0, 0, s.right - s.left, s.bottom - s.top, mask,
                          GL_NEAREST);
        // From here on the temporary is the source. It holds just the source rectangle, so the
        // read rectangle moves to the origin: a source of 16,16 to 48,32 is read as 0,0 to 32,16.
        readFbo = tempFbo;
        readRect = {0, 0, s.right - s.left, s.bottom - s.top};
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(readRect.left, readRect.top, readRect.right, readRect.bottom, d.left, d.top, d.right, d.bottom,
                      mask, (filter == D3DTEXF_LINEAR && !sameSize && !src->IsDepth()) ? GL_LINEAR : GL_NEAREST);
    ++m_Stats.copies;
    m_Stats.copyPixels += static_cast<uint64_t>(d.right - d.left) * static_cast<uint64_t>(d.bottom - d.top);
    if (tempFbo)
    {
        glDeleteFramebuffers(1, &tempFbo);
        glDeleteRenderbuffers(1, &temp);
    }
    dst->m_bDefined = true;
    // The blit bypassed the state tables, so the device's framebuffer, viewport, scissor and
    // raster settings are sent again before the next draw.
    m_bFramebufferDirty = m_bViewportDirty = m_bRasterDirty = true;
    return D3D_OK;
}

// A multisampled surface cannot be blitted into: the source rectangle is taken into a texture of its own (which
// also keeps a copy within one surface apart from what it writes) and drawn over the destination rectangle.
void GLDevice::CopyIntoMultisampled(GLSurface* src, const RECT& s, GLuint drawFbo, const RECT& d, bool linear)
{
    const GLsizei w = s.right - s.left, h = s.bottom - s.top;
    const GLuint readFbo = src->Framebuffer();
    if (!m_CopyProgram)
    {
        // The rectangle needs no vertex data. Vertex numbers 0 to 3 give the corners (0,0), (1,0),
        // (0,1) and (1,1), which serve as texture coordinates and, stretched to -1..1, as
        // positions of a strip filling the viewport. The core profile still wants a vertex array
        // bound, so an empty one is made.
        const char* vs = "#version 330 core\n"
                         "out vec2 v_texcoord;\n"
                         "void main() { vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));\n"
                         "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); v_texcoord = p; }\n";
        const char* fs = "#version 330 core\n"
                         "in vec2 v_texcoord;\nuniform sampler2D u_sampler;\nout vec4 o_colour;\n"
                         "void main() { o_colour = texture(u_sampler, v_texcoord); }\n";
        m_CopyProgram = OwnProgram(vs, fs);
        glGenVertexArrays(1, &m_CopyVertexArray);
    }
    GLuint temp = 0, tempFbo = 0;
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &temp);
    glBindTexture(GL_TEXTURE_2D, temp);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(src->m_Format.internalFormat), w, h, 0, src->m_Format.format,
                 src->m_Format.type, nullptr);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenFramebuffers(1, &tempFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, tempFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, temp, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glDisable(GL_SCISSOR_TEST);
    // The read is at equal size, so a multisampled source is resolved by this step. Scaling is
    // left to the draw below.
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Rows run top-down in both, so texture row 0 lands on the destination rectangle's top row.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    // The viewport is set to the destination rectangle, which places and scales the picture. The
    // caller marks the viewport and raster state dirty afterwards, so the settings changed here do
    // not leak into later draws.
    glViewport(d.left, d.top, d.right - d.left, d.bottom - d.top);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // With the sampler object off unit 0, the filter and clamping set on the temporary texture
    // take effect instead of the game's sampler states.
    glBindSampler(0, 0);
    glUseProgram(m_CopyProgram);
    glBindVertexArray(m_CopyVertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindSampler(0, m_Samplers[0]);
    glDeleteFramebuffers(1, &tempFbo);
    glDeleteTextures(1, &temp);
    // Hand the context back to the device's own bindings.
    m_pProgram = nullptr;
    // The empty vertex array is what is bound now. Recording it makes the next Draw see a
    // difference and bind its own.
    m_BoundVertexArray = m_CopyVertexArray;
    // The temporary was bound on unit 0 and has been deleted, so that unit needs its texture
    // again.
    m_TextureDirty |= 1;
}

// Memory surfaces are filled by the processor, others by a scissored clear. The memory path
// handles 4-byte pixels and writes the colour word as it stands; depth and block-compressed
// surfaces are refused on both paths.
HRESULT GLDevice::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour)
{
    GLSurface* s = AsSurface(surface);
    if (!s || s->IsDepth() || s->m_Format.blockBytes) return D3DERR_INVALIDCALL;
    RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(s->m_Desc.Width), static_cast<LONG>(s->m_Desc.Height)};
    if (s->m_Kind == GLSurfaceKind::Memory)
    {
        if (s->m_Format.bytesPerPixel != 4) return D3DERR_INVALIDCALL;
        uint32_t pitch = GLFormat_RowBytes(s->m_Format, s->m_Desc.Width);
        // The loops clip the rectangle to the surface. With a left of -2 and a right of 3, columns
        // 0, 1 and 2 are written.
        for (LONG y = std::max<LONG>(0, r.top); y < std::min<LONG>(r.bottom, static_cast<LONG>(s->m_Desc.Height)); ++y)
            for (LONG x = std::max<LONG>(0, r.left); x < std::min<LONG>(r.right, static_cast<LONG>(s->m_Desc.Width));
                 ++x)
                std::memcpy(&s->m_Memory[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4], &colour, 4);
        return D3D_OK;
    }
    MakeCurrent();
    float c[4];
    ColourToFloats(colour, c);
    glBindFramebuffer(GL_FRAMEBUFFER, s->Framebuffer());
    // A clear obeys the scissor rectangle and the colour mask, so the rectangle limits the fill
    // and the mask is opened to let all four channels through.
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ++m_Stats.clears;
    m_Stats.clearPixels += static_cast<uint64_t>(std::max<LONG>(0, r.right - r.left)) *
                           static_cast<uint64_t>(std::max<LONG>(0, r.bottom - r.top));
    s->m_bDefined = true;
    m_bFramebufferDirty = m_bViewportDirty = m_bRasterDirty = true;
    return D3D_OK;
}

// Binds or, with null, unbinds a colour target. Slot 0 may not be emptied, which is why its branch
// below can use the surface without testing it. Depth, memory and block-compressed surfaces can
// not be drawn to and are refused.
HRESULT GLDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    if (index >= m_Caps.NumSimultaneousRTs || (index == 0 && !surface)) return D3DERR_INVALIDCALL;
    GLSurface* s = AsSurface(surface);
    if (s && (s->IsDepth() || s->m_Kind == GLSurfaceKind::Memory || s->m_Format.blockBytes)) return D3DERR_INVALIDCALL;
    // The new reference is taken before the old one is dropped, so binding the surface that is
    // already bound can not destroy it halfway.
    if (s) s->AddRef();
    if (m_RenderTargets[index]) m_RenderTargets[index]->Release();
    m_RenderTargets[index] = s;
    if (s) s->m_bDefined = true;
    if (index == 0)
    {
        // A new first target resets the viewport and scissor rectangle to its whole size.
        m_Viewport = {0, 0, s->m_Desc.Width, s->m_Desc.Height, 0.0f, 1.0f};
        m_Scissor = {0, 0, static_cast<LONG>(s->m_Desc.Width), static_cast<LONG>(s->m_Desc.Height)};
        m_bViewportDirty = true;
        ++m_ViewportSerial;
    }
    m_bAttachmentsDirty = true;
    return D3D_OK;
}

// Hands out the bound surface with a reference that the caller must release. An empty slot answers
// D3DERR_NOTFOUND, and *surface is null then.
HRESULT GLDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    if (!surface || index >= 4) return D3DERR_INVALIDCALL;
    *surface = m_RenderTargets[index];
    if (!*surface) return D3DERR_NOTFOUND;
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT GLDevice::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    GLSurface* s = AsSurface(surface);
    if (s && !s->IsDepth()) return D3DERR_INVALIDCALL;
    if (s) s->AddRef();
    if (m_pDepthStencil) m_pDepthStencil->Release();
    m_pDepthStencil = s;
    m_bAttachmentsDirty = true;
    return D3D_OK;
}

HRESULT GLDevice::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = m_pDepthStencil;
    if (!*surface) return D3DERR_NOTFOUND;
    (*surface)->AddRef();
    return D3D_OK;
}

// Checks the pairing of scenes: a second BeginScene without an EndScene is refused. Draw does not
// look at the flag.
HRESULT GLDevice::BeginScene()
{
    if (m_bInScene) return D3DERR_INVALIDCALL;
    MakeCurrent();
    m_bInScene = true;
    return D3D_OK;
}

HRESULT GLDevice::EndScene()
{
    if (!m_bInScene) return D3DERR_INVALIDCALL;
    m_bInScene = false;
    return D3D_OK;
}

// Makes the device's draw framebuffer current before a draw or clear. Changed targets mean the
// attachments are rebuilt, which binds it as well; if merely the binding was disturbed, for
// example by a blit, it is bound again without touching the attachments.
void GLDevice::ApplyFramebuffer()
{
    if (m_bAttachmentsDirty)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_DrawFramebuffer);
        GLenum buffers[4];
        for (int i = 0; i < 4; ++i)
        {
            GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
            if (m_RenderTargets[static_cast<size_t>(i)])
            {
                m_RenderTargets[static_cast<size_t>(i)]->AttachTo(GL_FRAMEBUFFER, attachment);
                buffers[i] = attachment;
            }
            else
            {
                // Attaching renderbuffer 0 detaches whatever the slot held, a texture included.
                // Without it, a target that was unbound would stay attached from an earlier draw.
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
                buffers[i] = GL_NONE;
            }
        }
        // Depth and stencil are both detached first. A depth surface without stencil fills the
        // depth point alone, and the stencil of the previous surface would otherwise remain beside
        // it.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        if (m_pDepthStencil)
            m_pDepthStencil->AttachTo(GL_FRAMEBUFFER, m_pDepthStencil->m_Format.stencil ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                                        : GL_DEPTH_ATTACHMENT);
        glDrawBuffers(4, buffers);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            Host_SetError("render targets do not form a complete framebuffer (%04x)", status);
        ++m_Stats.framebufferBinds;
        m_bAttachmentsDirty = false;
        m_bFramebufferDirty = false;
    }
    else if (m_bFramebufferDirty)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_DrawFramebuffer);
        ++m_Stats.framebufferBinds;
        m_bFramebufferDirty = false;
    }
}

// The scissor test is handled together with the viewport, so both SetScissorRect and the scissor
// render state raise the viewport flag. Rectangles go to OpenGL without a flip because target rows
// run top-down here. An inverted rectangle becomes empty instead of passing OpenGL a negative
// size.
void GLDevice::ApplyViewport()
{
    if (!m_bViewportDirty) return;
    glViewport(static_cast<GLint>(m_Viewport.X), static_cast<GLint>(m_Viewport.Y),
               static_cast<GLsizei>(m_Viewport.Width), static_cast<GLsizei>(m_Viewport.Height));
    glDepthRange(m_Viewport.MinZ, m_Viewport.MaxZ);
    if (m_RenderStates[D3DRS_SCISSORTESTENABLE])
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(m_Scissor.left, m_Scissor.top, std::max<LONG>(0, m_Scissor.right - m_Scissor.left),
                  std::max<LONG>(0, m_Scissor.bottom - m_Scissor.top));
    }
    else
        glDisable(GL_SCISSOR_TEST);
    m_bViewportDirty = false;
}

void GLDevice::ApplyRasterState()
{
    if (!m_bRasterDirty) return;
    const DWORD* rs = m_RenderStates.data();
    if (rs[D3DRS_ALPHABLENDENABLE])
    {
        glEnable(GL_BLEND);
        DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
        // These two source factors set both halves of the blend, whatever D3DRS_DESTBLEND says.
        // D3DBLEND_BOTHSRCALPHA becomes source alpha with one minus source alpha, and the inverse
        // form swaps them.
        if (src == D3DBLEND_BOTHSRCALPHA)
        {
            src = D3DBLEND_SRCALPHA;
            dst = D3DBLEND_INVSRCALPHA;
        }
        else if (src == D3DBLEND_BOTHINVSRCALPHA)
        {
            src = D3DBLEND_INVSRCALPHA;
            dst = D3DBLEND_SRCALPHA;
        }
        // Unless separate alpha blending is on, the alpha channel follows the colour factors and
        // operation; BlendFactor still translates them in their alpha form.
        bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        DWORD srcA = separate ? rs[D3DRS_SRCBLENDALPHA] : src;
        DWORD dstA = separate ? rs[D3DRS_DESTBLENDALPHA] : dst;
        glBlendFuncSeparate(BlendFactor(src, false), BlendFactor(dst, false), BlendFactor(srcA, true),
                            BlendFactor(dstA, true));
        glBlendEquationSeparate(BlendEquation(rs[D3DRS_BLENDOP]),
                                BlendEquation(separate ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP]));
    }
    else
        glDisable(GL_BLEND);

    if (rs[D3DRS_ZENABLE] && m_pDepthStencil)
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
    }
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);

    if (rs[D3DRS_STENCILENABLE] && m_pDepthStencil && m_pDepthStencil->m_Format.stencil)
    {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(CompareFunc(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF),
                      rs[D3DRS_STENCILMASK]);
        glStencilOp(StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                    StencilOp(rs[D3DRS_STENCILPASS]));
    }
    else
        glDisable(GL_STENCIL_TEST);
    glStencilMask(rs[D3DRS_STENCILWRITEMASK]);

    // Framebuffer rows run top-down, so a triangle that is clockwise on screen is counter-clockwise to
    // OpenGL: Direct3D's clockwise culling removes OpenGL's front faces.
    switch (rs[D3DRS_CULLMODE])
    {
    case D3DCULL_CW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    case D3DCULL_CCW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    default:
        glDisable(GL_CULL_FACE);
        break;
    }
    DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    // The low four bits are red, green, blue and alpha in that order. A mask of 7 writes colour
    // and leaves the alpha of the target untouched.
    glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    switch (rs[D3DRS_FILLMODE])
    {
    case D3DFILL_POINT:
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        break;
    case D3DFILL_WIREFRAME:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        break;
    default:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    }
    // The upper bound matches the MaxPointSize the caps report.
    glPointSize(std::clamp(BitsFloat(rs[D3DRS_POINTSIZE]), 1.0f, 64.0f));
    if (rs[D3DRS_MULTISAMPLEANTIALIAS])
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    m_bRasterDirty = false;
}

// Sends the textures and samplers whose bit is set, one bit per unit. A change on stage 3 sets bit
// 8 (1 << 3), and that unit alone is visited. Unit 0 is made active again at the end, as other
// code binds there.
void GLDevice::ApplyTextures()
{
    if (m_TextureDirty)
    {
        for (GLuint i = 0; i < D3D_SAMPLER_COUNT; ++i)
            if (m_TextureDirty & (1u << i))
            {
                glActiveTexture(GL_TEXTURE0 + i);
                glBindTexture(GL_TEXTURE_2D, m_Textures[i] ? m_Textures[i]->m_Texture : m_WhiteTexture);
            }
        glActiveTexture(GL_TEXTURE0);
        m_TextureDirty = 0;
    }
    if (m_SamplerDirty)
    {
        for (GLuint i = 0; i < D3D_SAMPLER_COUNT; ++i)
            if (m_SamplerDirty & (1u << i))
            {
                const auto& s = m_SamplerStates[i];
                GLuint sampler = m_Samplers[i];
                glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                                    s[D3DSAMP_MAGFILTER] == D3DTEXF_POINT || s[D3DSAMP_MAGFILTER] == D3DTEXF_NONE
                                        ? GL_NEAREST
                                        : GL_LINEAR);
                // Filters other than point and none, anisotropic included, are treated as linear.
                // The caps report a maximum anisotropy of 1 accordingly.
                bool minLinear = !(s[D3DSAMP_MINFILTER] == D3DTEXF_POINT || s[D3DSAMP_MINFILTER] == D3DTEXF_NONE);
                GLenum minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
                // OpenGL folds Direct3D's minification and mip filters into one value. Linear
                // minification with a point mip filter gives GL_LINEAR_MIPMAP_NEAREST; with no mip
                // filter the plain form is used, which reads the base level alone.
                if (s[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
                    minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
                else if (s[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR)
                    minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
                glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
                glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(s[D3DSAMP_ADDRESSU])));
                glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(s[D3DSAMP_ADDRESSV])));
                float border[4];
                ColourToFloats(s[D3DSAMP_BORDERCOLOR], border);
                glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
                glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, BitsFloat(s[D3DSAMP_MIPMAPLODBIAS]));
            }
        m_SamplerDirty = 0;
    }
}

void GLDevice::UpdateTransforms()
{
    if (!m_bTransformsDirty) return;
    // Order matters: world times view first, because that product is needed on its own for the
    // eye-space uniform, then times projection.
    Multiply(&m_World.m[0][0], &m_View.m[0][0], m_WorldView);
    Multiply(m_WorldView, &m_Projection.m[0][0], m_WorldViewProj);
    m_bTransformsDirty = false;
}

// Selects the fixed-function program for the current states and brings its uniforms up to date.
// Programs are cached by key and built on first use. A failed build caches nothing and leaves the
// dirty flag set, so the next draw tries again; Draw reports it as a driver error.
bool GLDevice::ApplyProgram(bool pretransformed)
{
    // The key is worked out again only after a state that feeds it changed.
    if (m_bProgramDirty || !m_pProgram || pretransformed != m_bLastPretransformed)
    {
        uint64_t key = GLProgram_Key(m_RenderStates.data(), m_StageStates[0].data(), pretransformed);
        // A state may change and still give the same key, in which case the current program stays
        // in use. A null m_pProgram means other code has called glUseProgram, so the program is
        // bound again even under the same key.
        if (key != m_ProgramKey || !m_pProgram)
        {
            auto it = m_Programs.find(key);
            if (it == m_Programs.end())
            {
                GLProgram program;
                if (!GLProgram_Build(key, &program)) return false;
                it = m_Programs.emplace(key, program).first;
                ++m_Stats.programsBuilt;
            }
            m_pProgram = &it->second;
            m_ProgramKey = key;
            glUseProgram(m_pProgram->program);
            ++m_Stats.programBinds;
        }
        m_bProgramDirty = false;
        m_bLastPretransformed = pretransformed;
    }
    GLProgram& p = *m_pProgram;
    UpdateTransforms();
    // Uniform values belong to the program object, so each program notes the serial it was last
    // sent. If program A has serial 5 and B still has 3, switching to B sends the matrices again,
    // and switching back to A sends nothing.
    if (p.transformSerial != m_TransformSerial)
    {
        // No transpose is asked for. Direct3D's row-major matrices for row vectors have the same
        // memory layout as OpenGL's column-major ones for column vectors.
        glUniformMatrix4fv(p.uWorldViewProj, 1, GL_FALSE, m_WorldViewProj);
        glUniformMatrix4fv(p.uWorldView, 1, GL_FALSE, m_WorldView);
        glUniformMatrix4fv(p.uView, 1, GL_FALSE, &m_View.m[0][0]);
        p.transformSerial = m_TransformSerial;
    }
    if (p.viewportSerial != m_ViewportSerial)
    {
        float w = static_cast<float>(std::max<DWORD>(1, m_Viewport.Width));
        float h = static_cast<float>(std::max<DWORD>(1, m_Viewport.Height));
        // Clip space spans 2 units across the viewport, so 1 / w is half a pixel: in a viewport
        // 640 wide, 1/640 against a pixel of 2/640. The clamp to 1 above keeps the division
        // defined.
        glUniform2f(p.uPixelOffset, 1.0f / w, 1.0f / h);
        // The origin is signed: a viewport may begin left of or above the target.
        glUniform4f(p.uViewport, static_cast<float>(static_cast<LONG>(m_Viewport.X)),
                    static_cast<float>(static_cast<LONG>(m_Viewport.Y)), w, h);
        p.viewportSerial = m_ViewportSerial;
    }
    if (p.constantSerial != m_ConstantSerial)
    {
        const DWORD* rs = m_RenderStates.data();
        float c[4];
        ColourToFloats(rs[D3DRS_TEXTUREFACTOR], c);
        glUniform4fv(p.uTextureFactor, 1, c);
        glUniform1f(p.uAlphaRef, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF));
        ColourToFloats(rs[D3DRS_FOGCOLOR], c);
        glUniform4fv(p.uFogColour, 1, c);
        // Table fog runs on depth for an affine projection and on eye distance (w) for a perspective one.
        bool affine = m_Projection._34 == 0.0f && m_Projection._44 == 1.0f;
        glUniform4f(p.uFogParams, BitsFloat(rs[D3DRS_FOGSTART]), BitsFloat(rs[D3DRS_FOGEND]),
                    BitsFloat(rs[D3DRS_FOGDENSITY]), affine ? 1.0f : 0.0f);
        p.constantSerial = m_ConstantSerial;
    }
    // A program without the light-count uniform has location -1 and skips the whole block.
    if (p.lightSerial != m_LightSerial && p.uLightCount >= 0)
    {
        float ambient[4];
        ColourToFloats(m_RenderStates[D3DRS_AMBIENT], ambient);
        glUniform4fv(p.uAmbient, 1, ambient);
        // Sends four consecutive vectors starting at Diffuse, so it relies on the colours of
        // D3DMATERIAL9 lying one after another in memory.
        glUniform4fv(p.uMaterial, 4, &m_Material.Diffuse.r);
        // Five vectors for each of up to eight lights. Enabled lights are packed to the front:
        // with lights 0 and 3 on, light 3 takes rows 5 to 9 and the count is 2.
        float lights[40][4] = {};
        int count = 0;
        const float* v = &m_View.m[0][0];
        for (size_t i = 0; i < 8; ++i)
        {
            if (!m_LightEnabled[i]) continue;
            const D3DLIGHT9& l = m_Lights[i];
            float* o = lights[count * 5];
            std::memcpy(o, &l.Diffuse, 16);
            std::memcpy(o + 4, &l.Ambient, 16);
            // Lights are given in world space; the program lights in eye space.
            const D3DVECTOR& pos = l.Position;
            // A position is moved by the full view matrix including its translation in v[12] to
            // v[14]. The direction further down uses the rotation part alone.
            o[8] = pos.x * v[0] + pos.y * v[4] + pos.z * v[8] + v[12];
            o[9] = pos.x * v[1] + pos.y * v[5] + pos.z * v[9] + v[13];
            o[10] = pos.x * v[2] + pos.y * v[6] + pos.z * v[10] + v[14];
            o[11] = static_cast<float>(l.Type);
            const D3DVECTOR& dir = l.Direction;
            float dx = dir.x * v[0] + dir.y * v[4] + dir.z * v[8];
            float dy = dir.x * v[1] + dir.y * v[5] + dir.z * v[9];
            float dz = dir.x * v[2] + dir.y * v[6] + dir.z * v[10];
            float len = std::sqrt(dx * dx + dy * dy + dz * dz);
            // The direction is brought to unit length after the transform, since the view matrix
            // may scale. A zero direction stays zero instead of dividing by zero.
            if (len > 0.0f)
            {
                dx /= len;
                dy /= len;
                dz /= len;
            }
            o[12] = dx;
            o[13] = dy;
            o[14] = dz;
            // A directional light has no position to measure from, so it gets a range close to the
            // largest float and is not cut off by distance.
            o[15] = l.Type == D3DLIGHT_DIRECTIONAL ? 3.4e38f : l.Range;
            o[16] = l.Attenuation0;
            o[17] = l.Attenuation1;
            o[18] = l.Attenuation2;
            ++count;
        }
        glUniform1i(p.uLightCount, count);
        if (count) glUniform4fv(p.uLights, count * 5, &lights[0][0]);
        p.lightSerial = m_LightSerial;
    }
    return true;
}

// Appends a draw's vertices to the ring buffer and returns the index of the first one, counted in
// strides. It needs m_StreamBuffer bound to GL_ARRAY_BUFFER and a stride that is not zero.
uint32_t GLDevice::StreamVertices(const uint8_t* data, uint32_t bytes, uint32_t stride)
{
    // Rounded up to a multiple of the stride, because glDrawArrays counts whole vertices from the
    // start of the buffer. With the position at 100 and a stride of 24, (100 + 23) / 24 * 24 is
    // 120, so the draw starts at vertex 5.
    uint32_t position = (m_StreamPosition + stride - 1) / stride * stride;
    if (position + bytes > m_StreamCapacity)
    {
        if (bytes > m_StreamCapacity) m_StreamCapacity = std::bit_ceil(bytes);
        // Orphan the storage: draws still reading the old contents keep them.
        glBufferData(GL_ARRAY_BUFFER, m_StreamCapacity, nullptr, GL_STREAM_DRAW);
        position = 0;
    }
    // Unsynchronized mapping avoids waiting for the graphics side. That is allowed because the
    // range lies past what earlier draws use, or in storage that was just replaced.
    void* target = glMapBufferRange(GL_ARRAY_BUFFER, position, bytes,
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (target)
    {
        std::memcpy(target, data, bytes);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    m_StreamPosition = position + bytes;
    return position / stride;
}

// Builds the vertex declaration that an FVF code implies and caches it, so a code is translated
// once. Elements follow the fixed FVF order, with the offset growing as they are added: position,
// diffuse and one texture pair land at 0, 12 and 16. A code of 0 has no layout and answers null,
// which Draw refuses.
GLVertexDeclaration* GLDevice::DeclarationForFVF(DWORD fvf)
{
    if (fvf == 0) return nullptr;
    auto it = m_FVFDeclarations.find(fvf);
    if (it != m_FVFDeclarations.end()) return it->second;
    std::vector<D3DVERTEXELEMENT9> e;
    WORD offset = 0;
    auto add = [&](BYTE type, BYTE usage, BYTE index, WORD bytes)
    {
        e.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
        offset = static_cast<WORD>(offset + bytes);
    };
    DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZ)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
    else if (position == D3DFVF_XYZRHW)
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16);
    if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
    if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
    DWORD textures = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD i = 0; i < textures && i < 8; ++i)
        add(D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i), 8);
    e.push_back(D3DDECL_END());
    auto* decl = new GLVertexDeclaration(this, e.data(), true);
    m_FVFDeclarations[fvf] = decl;
    return decl;
}

// The common path of both draw calls. It finds the layout, applies pending state, picks the
// program, prepares a vertex array, then streams the vertices and draws. Nothing to draw counts as
// success; a missing layout, a stride of zero or null vertices is refused before OpenGL is
// touched.
HRESULT GLDevice::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices, UINT stride)
{
    UINT count = GL_VertexCount(type, primitiveCount);
    if (count == 0) return D3D_OK;
    // An explicit declaration takes precedence over the FVF code. SetFVF and SetVertexDeclaration
    // clear each other's setting, so the later call decides.
    GLVertexDeclaration* decl = m_pDeclaration ? m_pDeclaration : DeclarationForFVF(m_FVF);
    if (!decl || !decl->DrawsWith(UsesShaders()) || stride == 0 || !vertices) return D3DERR_INVALIDCALL;
    MakeCurrent();
    ApplyFramebuffer();
    ApplyViewport();
    ApplyRasterState();
    ApplyTextures();
    if (!(UsesShaders() ? ApplyShaderProgram() : ApplyProgram(decl->m_bPretransformed)))
        return D3DERR_DRIVERINTERNALERROR;

    const std::vector<uint32_t>& otherInputs = ShaderOtherInputs();
    // The attribute pointers depend on the stride and on which locations the shader assigned to
    // its other inputs, so both form the cache key. The program must have been applied before
    // this. The arrays point at m_StreamBuffer from offset 0, and they stay valid when its storage
    // is replaced because the buffer name is the same.
    GLuint& vao = decl->m_VertexArrays[{stride, otherInputs}];
    if (!vao)
    {
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        auto point = [stride](GLuint location, const GLAttribute& a)
        {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, a.size, a.type, a.normalised, static_cast<GLsizei>(stride),
                                  reinterpret_cast<const void*>(static_cast<uintptr_t>(a.offset)));
        };
        // A slot that the shader gave to another input feeds that input alone.
        auto givenAway = [&otherInputs](GLuint slot)
        {
            return std::any_of(otherInputs.begin(), otherInputs.end(),
                               [slot](uint32_t o) { return GL_OtherInputLocation(o) == slot; });
        };
        for (GLuint slot = 0; slot < ATTR_COUNT; ++slot)
            if (decl->m_Attributes[slot].enabled && !givenAway(slot)) point(slot, decl->m_Attributes[slot]);
        // An input the declaration has no element for reads the location's constant value, as a slot does.
        for (uint32_t input : otherInputs)
            if (auto found = decl->m_OtherAttributes.find(GL_OtherInputKey(input));
                found != decl->m_OtherAttributes.end())
                point(GL_OtherInputLocation(input), found->second);
    }
    if (m_BoundVertexArray != vao)
    {
        glBindVertexArray(vao);
        m_BoundVertexArray = vao;
    }
    uint32_t first = StreamVertices(vertices, count * stride, stride);
    DrawArrays(GL_PrimitiveMode(type), static_cast<GLint>(first), static_cast<GLsizei>(count));
    return D3D_OK;
}

// The single place where draw calls and vertices are counted, shared by Draw and PlainDraw.
void GLDevice::DrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ++m_Stats.drawCalls;
    m_Stats.vertices += static_cast<uint64_t>(count);
    if (!m_bCountFragments)
    {
        glDrawArrays(mode, first, count);
        return;
    }
    if (!m_FragmentQuery) glGenQueries(1, &m_FragmentQuery);
    glBeginQuery(GL_SAMPLES_PASSED, m_FragmentQuery);
    glDrawArrays(mode, first, count);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 passed = 0;
    // Asking for the result blocks until the draw has finished, which is why counting is a
    // separate mode.
    glGetQueryObjectui64v(m_FragmentQuery, GL_QUERY_RESULT, &passed);
    m_Stats.fragments += passed;
}

HRESULT GLDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    if (!m_pStream || m_StreamStride == 0) return D3DERR_INVALIDCALL;
    UINT count = GL_VertexCount(type, primitiveCount);
    // Computed in 64 bits, so a large start vertex can not wrap around and pass the bounds test.
    // With an offset of 48, a stride of 24 and start vertex 10, reading begins at byte 288.
    uint64_t begin = m_StreamOffset + static_cast<uint64_t>(startVertex) * m_StreamStride;
    if (begin + static_cast<uint64_t>(count) * m_StreamStride > m_pStream->m_Data.size()) return D3DERR_INVALIDCALL;
    return Draw(type, primitiveCount, m_pStream->m_Data.data() + begin, m_StreamStride);
}

HRESULT GLDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    HRESULT hr = Draw(type, primitiveCount, static_cast<const uint8_t*>(vertices), stride);
    SetStreamSource(0, nullptr, 0, 0);
    return hr;
}

// Clears the chosen buffers inside the viewport. Depth and stencil requests are dropped when the
// bound surface has no such part, and a clear with nothing left succeeds without touching OpenGL.
// A rectangle count without rectangles clears the whole area.
HRESULT GLDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_pDepthStencil)
        flags &= ~(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    if ((flags & D3DCLEAR_STENCIL) && m_pDepthStencil && !m_pDepthStencil->m_Format.stencil) flags &= ~D3DCLEAR_STENCIL;
    if (!flags) return D3D_OK;
    MakeCurrent();
    ApplyFramebuffer();
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET)
    {
        float c[4];
        ColourToFloats(colour, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        // OpenGL clears obey the write masks while Direct3D's do not, so the masks of the buffers
        // being cleared are opened here and at the depth and stencil steps below. The dirty flags
        // set at the end bring the game's masks back.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER)
    {
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL)
    {
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // A clear covers the viewport (and the scissor rectangle while scissoring), cut by any rectangles.
    RECT area{static_cast<LONG>(m_Viewport.X), static_cast<LONG>(m_Viewport.Y),
              static_cast<LONG>(m_Viewport.X + m_Viewport.Width), static_cast<LONG>(m_Viewport.Y + m_Viewport.Height)};
    if (m_RenderStates[D3DRS_SCISSORTESTENABLE])
        area = {std::max(area.left, m_Scissor.left), std::max(area.top, m_Scissor.top),
                std::min(area.right, m_Scissor.right), std::min(area.bottom, m_Scissor.bottom)};
    // A clear ignores the viewport in OpenGL, so the scissor rectangle is what confines it,
    // whether or not the game uses scissoring.
    glEnable(GL_SCISSOR_TEST);
    auto clearRect = [&](const RECT& r)
    {
        if (r.right <= r.left || r.bottom <= r.top) return;
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(mask);
        ++m_Stats.clears;
        m_Stats.clearPixels += static_cast<uint64_t>(r.right - r.left) * static_cast<uint64_t>(r.bottom - r.top);
    };
    if (count && rects)
        for (DWORD i = 0; i < count; ++i)
            clearRect({std::max(area.left, rects[i].x1), std::max(area.top, rects[i].y1),
                       std::min(area.right, rects[i].x2), std::min(area.bottom, rects[i].y2)});
    else
        clearRect(area);
    m_bRasterDirty = m_bViewportDirty = true;
    return D3D_OK;
}

// Stores one of the three matrices and marks what depends on it. Other transform kinds are
// accepted and ignored, and GetTransform answers the identity for them.
HRESULT GLDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix) return D3DERR_INVALIDCALL;
    switch (state)
    {
    case D3DTS_WORLD:
        m_World = *matrix;
        break;
    case D3DTS_VIEW:
        m_View = *matrix;
        // Light positions and directions are sent in eye space, so a new view matrix makes them
        // stale as well. The world matrix does not affect them.
        ++m_LightSerial;
        break;
    case D3DTS_PROJECTION:
        m_Projection = *matrix;
        ++m_ConstantSerial;
        break;
    default:
        return D3D_OK;
    }
    m_bTransformsDirty = true;
    ++m_TransformSerial;
    return D3D_OK;
}

HRESULT GLDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix) return D3DERR_INVALIDCALL;
    switch (state)
    {
    case D3DTS_WORLD:
        *matrix = m_World;
        return D3D_OK;
    case D3DTS_VIEW:
        *matrix = m_View;
        return D3D_OK;
    case D3DTS_PROJECTION:
        *matrix = m_Projection;
        return D3D_OK;
    default:
        *matrix = Identity();
        return D3D_OK;
    }
}

HRESULT GLDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    if (!viewport || viewport->Width == 0 || viewport->Height == 0) return D3DERR_INVALIDCALL;
    m_Viewport = *viewport;
    m_bViewportDirty = true;
    ++m_ViewportSerial;
    return D3D_OK;
}

HRESULT GLDevice::GetViewport(D3DVIEWPORT9* viewport)
{
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = m_Viewport;
    return D3D_OK;
}

HRESULT GLDevice::SetMaterial(const D3DMATERIAL9* material)
{
    if (!material) return D3DERR_INVALIDCALL;
    m_Material = *material;
    ++m_LightSerial;
    return D3D_OK;
}

HRESULT GLDevice::GetMaterial(D3DMATERIAL9* material)
{
    if (!material) return D3DERR_INVALIDCALL;
    *material = m_Material;
    return D3D_OK;
}

// There is no growth of the light table: an index past its end is refused. Setting a light does
// not switch it on; LightEnable does.
HRESULT GLDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (!light || index >= m_Lights.size()) return D3DERR_INVALIDCALL;
    m_Lights[index] = *light;
    ++m_LightSerial;
    return D3D_OK;
}

HRESULT GLDevice::GetLight(DWORD index, D3DLIGHT9* light)
{
    if (!light || index >= m_Lights.size()) return D3DERR_INVALIDCALL;
    *light = m_Lights[index];
    return D3D_OK;
}

HRESULT GLDevice::LightEnable(DWORD index, BOOL enable)
{
    if (index >= m_Lights.size()) return D3DERR_INVALIDCALL;
    m_LightEnabled[index] = enable != 0;
    ++m_LightSerial;
    return D3D_OK;
}

HRESULT GLDevice::GetLightEnable(DWORD index, BOOL* enable)
{
    if (!enable || index >= m_Lights.size()) return D3DERR_INVALIDCALL;
    *enable = m_LightEnabled[index] ? TRUE : FALSE;
    return D3D_OK;
}

// Stores the value and marks just the group it feeds. An unchanged value returns early and costs
// no work at the next draw. A state newly used by a program, uniform or viewport step needs its
// case here, or a change to it would raise the raster flag alone and not reach that step.
HRESULT GLDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state >= D3DRS_TABLE_SIZE) return D3DERR_INVALIDCALL;
    if (m_RenderStates[state] == value) return D3D_OK;
    m_RenderStates[state] = value;
    switch (state)
    {
    case D3DRS_ALPHAREF:
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
    case D3DRS_TEXTUREFACTOR:
        ++m_ConstantSerial;
        break;
    case D3DRS_AMBIENT:
        ++m_LightSerial;
        break;
    // These states choose the code of the fixed-function program, so they lead to a new key rather
    // than to a new uniform value.
    case D3DRS_LIGHTING:
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAFUNC:
    case D3DRS_FOGENABLE:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
    case D3DRS_RANGEFOGENABLE:
    case D3DRS_SHADEMODE:
    case D3DRS_SPECULARENABLE:
    case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
        m_bProgramDirty = true;
        break;
    case D3DRS_SCISSORTESTENABLE:
        m_bViewportDirty = true;
        break;
    default:
        m_bRasterDirty = true;
        break;
    }
    return D3D_OK;
}

HRESULT GLDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || state >= D3DRS_TABLE_SIZE) return D3DERR_INVALIDCALL;
    *value = m_RenderStates[state];
    return D3D_OK;
}

HRESULT GLDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    // Stages 16 to 255 are refused, while 256 and above are accepted without effect.
    // SetSamplerState draws the same line.
    if (stage >= D3D_SAMPLER_COUNT) return stage >= 256 ? D3D_OK : D3DERR_INVALIDCALL;
    GLTexture* t = AsTexture(texture);
    // A texture that lives in memory has nothing for OpenGL to sample; its content has to go
    // through UpdateTexture into a default-pool texture first.
    if (t && t->InMemory()) return D3DERR_INVALIDCALL;
    if (t == m_Textures[stage]) return D3D_OK;
    if (t) t->AddRef();
    if (m_Textures[stage]) m_Textures[stage]->Release();
    m_Textures[stage] = t;
    m_TextureDirty |= 1u << stage;
    return D3D_OK;
}

HRESULT GLDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    if (!texture || stage >= D3D_SAMPLER_COUNT) return D3DERR_INVALIDCALL;
    *texture = m_Textures[stage];
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
}

HRESULT GLDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= 8 || type >= m_StageStates[0].size()) return D3DERR_INVALIDCALL;
    if (m_StageStates[stage][type] == value) return D3D_OK;
    m_StageStates[stage][type] = value;
    // The program key is built from stage 0 alone, so changes to the other stages are stored for
    // GetTextureStageState but do not lead to another program.
    if (stage == 0 && type >= D3DTSS_COLOROP && type <= D3DTSS_ALPHAARG2) m_bProgramDirty = true;
    return D3D_OK;
}

HRESULT GLDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (!value || stage >= 8 || type >= m_StageStates[0].size()) return D3DERR_INVALIDCALL;
    *value = m_StageStates[stage][type];
    return D3D_OK;
}

HRESULT GLDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= D3D_SAMPLER_COUNT) return sampler >= 256 ? D3D_OK : D3DERR_INVALIDCALL;
    if (type >= m_SamplerStates[0].size()) return D3DERR_INVALIDCALL;
    if (m_SamplerStates[sampler][type] == value) return D3D_OK;
    m_SamplerStates[sampler][type] = value;
    m_SamplerDirty |= 1u << sampler;
    return D3D_OK;
}

HRESULT GLDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (!value || sampler >= D3D_SAMPLER_COUNT || type >= m_SamplerStates[0].size()) return D3DERR_INVALIDCALL;
    *value = m_SamplerStates[sampler][type];
    return D3D_OK;
}

HRESULT GLDevice::SetScissorRect(const RECT* rect)
{
    if (!rect) return D3DERR_INVALIDCALL;
    m_Scissor = *rect;
    m_bViewportDirty = true;
    return D3D_OK;
}

HRESULT GLDevice::GetScissorRect(RECT* rect)
{
    if (!rect) return D3DERR_INVALIDCALL;
    *rect = m_Scissor;
    return D3D_OK;
}

HRESULT GLDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration)
{
    if (!elements || !declaration) return D3DERR_INVALIDCALL;
    *declaration = nullptr;
    auto* decl = new GLVertexDeclaration(this, elements, false);
    if (!decl->m_bValid)
    {
        decl->Release();
        return D3DERR_INVALIDCALL;
    }
    *declaration = decl;
    return D3D_OK;
}

HRESULT GLDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    auto* decl = static_cast<GLVertexDeclaration*>(declaration);
    // Setting the declaration that is already bound returns before m_FVF is cleared. In
    // particular, setting null while an FVF code is in use leaves that code in force.
    if (decl == m_pDeclaration) return D3D_OK;
    if (decl) decl->AddRef();
    if (m_pDeclaration) m_pDeclaration->Release();
    m_pDeclaration = decl;
    m_FVF = 0;
    return D3D_OK;
}

HRESULT GLDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration)
{
    if (!declaration) return D3DERR_INVALIDCALL;
    *declaration = m_pDeclaration;
    if (m_pDeclaration) m_pDeclaration->AddRef();
    return D3D_OK;
}

HRESULT GLDevice::SetFVF(DWORD fvf)
{
    if (m_pDeclaration)
    {
        m_pDeclaration->Release();
        m_pDeclaration = nullptr;
    }
    m_FVF = fvf;
    return D3D_OK;
}

HRESULT GLDevice::GetFVF(DWORD* fvf)
{
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = m_FVF;
    return D3D_OK;
}

// One stream is supported, as the caps say. A null buffer unbinds it, and DrawPrimitiveUP uses
// that form to clear the binding. The offset and stride are not checked here but in DrawPrimitive,
// against the size of the buffer.
HRESULT GLDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetBytes, UINT stride)
{
    if (stream != 0) return D3DERR_INVALIDCALL;
    auto* vb = static_cast<GLVertexBuffer*>(buffer);
    if (vb) vb->AddRef();
    if (m_pStream) m_pStream->Release();
    m_pStream = vb;
    m_StreamOffset = offsetBytes;
    m_StreamStride = stride;
    return D3D_OK;
}

HRESULT GLDevice::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offsetBytes, UINT* stride)
{
    if (stream != 0 || !buffer || !offsetBytes || !stride) return D3DERR_INVALIDCALL;
    *buffer = m_pStream;
    if (m_pStream) m_pStream->AddRef();
    *offsetBytes = m_StreamOffset;
    *stride = m_StreamStride;
    return D3D_OK;
}

void GLDevice::FillCaps(D3DCAPS9* caps) const
{
    *caps = m_Caps;
}

// Draws a triangle list with a fixed program of its own while still using the device's targets,
// viewport and raster state. The program, buffer and vertex array are made at the first call and
// kept until the destructor.
void GLDevice::PlainDraw(GLTexture* texture, const void* vertices, UINT vertexCount)
{
    MakeCurrent();
    ApplyFramebuffer();
    ApplyViewport();
    ApplyRasterState();
    if (!m_PlainProgram)
    {
        const char* vs = "#version 330 core\n"
                         "layout(location = 0) in vec3 a_position;\n"
                         "layout(location = 1) in vec4 a_colour;\n"
                         "layout(location = 2) in vec2 a_texcoord;\n"
                         "uniform mat4 u_matrix;\n"
                         "out vec4 v_colour;\nout vec2 v_texcoord;\n"
                         "void main() { vec4 p = u_matrix * vec4(a_position, 1.0);\n"
                         "  gl_Position = vec4(p.x, -p.y, p.z * 2.0 - p.w, p.w); v_colour = a_colour;\n"
                         "  v_texcoord = a_texcoord; }\n";
        const char* fs = "#version 330 core\n"
                         "in vec4 v_colour;\nin vec2 v_texcoord;\nuniform sampler2D u_sampler;\n"
                         "out vec4 o_colour;\n"
                         "void main() { o_colour = texture(u_sampler, v_texcoord) * v_colour; }\n";
        m_PlainProgram = OwnProgram(vs, fs);
        m_PlainMatrix = glGetUniformLocation(m_PlainProgram, "u_matrix");
        glGenBuffers(1, &m_PlainBuffer);
        glGenVertexArrays(1, &m_PlainVertexArray);
        glBindVertexArray(m_PlainVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, m_PlainBuffer);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        // A vertex is 24 bytes: three position floats at 0, the colour word at 12 and two texture
        // floats at 16. GL_BGRA as the size reorders the bytes of an ARGB word into red, green,
        // blue, alpha.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<const void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(16));
    }
    UpdateTransforms();
    glUseProgram(m_PlainProgram);
    glUniformMatrix4fv(m_PlainMatrix, 1, GL_FALSE, m_WorldViewProj);
    glBindVertexArray(m_PlainVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_PlainBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * 24, vertices, GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture ? texture->m_Texture : m_WhiteTexture);
    DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertexCount));
    // Hand the context back to the device's own bindings.
    glBindBuffer(GL_ARRAY_BUFFER, m_StreamBuffer);
    // Null makes the next ApplyProgram bind its program again, even if the key has not changed.
    m_pProgram = nullptr;
    m_BoundVertexArray = m_PlainVertexArray;
    m_TextureDirty |= 1;
}

// Sends the call to whichever back end made the device. The null device merely counts the
// vertices, and missing vertices count as zero there.
void D3D9Host_PlainDraw(IDirect3DDevice9* device, IDirect3DTexture9* texture, const void* vertices, UINT vertexCount)
{
    if (D3D9Host_IsNullDevice(device))
        NullDevice_CountDraw(device, vertices ? vertexCount : 0);
    else if (device && vertices && vertexCount)
        static_cast<GLDevice*>(device)->PlainDraw(static_cast<GLTexture*>(texture), vertices, vertexCount);
}

bool D3D9Host_ReadWindowPixels(IDirect3DDevice9* device, int x, int y, int width, int height, uint32_t* out)
{
    if (!device || !out || width <= 0 || height <= 0) return false;
    if (D3D9HostStats* stats = NullDevice_Stats(device))
    {
        // The null device shows nothing: its window reads as zero.
        std::memset(out, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        stats->readbackPixels += static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
        return true;
    }
    auto* d = static_cast<GLDevice*>(device);
    d->MakeCurrent();
    int dw = 0, dh = 0;
    HostWindow_RealSize(SDL_GL_GetCurrentWindow(), &dw, &dh, true);
    // A rectangle reaching outside the window is refused rather than clipped, so out is either
    // filled completely or left alone by this check.
    if (x < 0 || y < 0 || x + width > dw || y + height > dh) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The presented picture is read from the window's back buffer, which Mesa's software renderer keeps
    // through a swap (its front buffer cannot be read back).
    glReadBuffer(GL_BACK);
    std::vector<uint32_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // OpenGL measures y from the bottom edge. In a window 480 high, 20 rows starting at 10 from
    // the top begin at 480 - 10 - 20 = 450. The format and type together give ARGB words.
    glReadPixels(x, dh - y - height, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    d->m_Stats.readbackPixels += static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // The window's framebuffer was bound for reading in place of the device's own, so that has to
    // be bound again before the next draw.
    d->MarkFramebufferDirty();
    // The window's rows run bottom-up.
    for (int r = 0; r < height; ++r)
        std::memcpy(out + static_cast<size_t>(r) * static_cast<size_t>(width),
                    rows.data() + static_cast<size_t>(height - 1 - r) * static_cast<size_t>(width),
                    static_cast<size_t>(width) * 4);
    return glGetError() == GL_NO_ERROR;
}

void D3D9Host_Finish(IDirect3DDevice9* device)
{
    if (!device || D3D9Host_IsNullDevice(device)) return;
    static_cast<GLDevice*>(device)->MakeCurrent();
    glFinish();
}

// Sets the lost flag that TestCooperativeLevel and Present answer from. The OpenGL context itself
// is untouched, and the next successful Reset clears the flag.
void D3D9Host_SimulateDeviceLost(IDirect3DDevice9* device)
{
    if (D3D9Host_IsNullDevice(device))
        NullDevice_SetLost(device);
    else if (device)
        static_cast<GLDevice*>(device)->m_bLost = true;
}

// Copies the counters as they stand, so a caller can measure a stretch of work by subtracting two
// snapshots. With a null argument nothing is written.
void D3D9Host_GetStats(IDirect3DDevice9* device, D3D9HostStats* stats)
{
    if (!device || !stats) return;
    if (const D3D9HostStats* null = NullDevice_Stats(device))
        *stats = *null;
    else
        *stats = static_cast<GLDevice*>(device)->m_Stats;
}

void D3D9Host_CountFragments(IDirect3DDevice9* device, bool on)
{
    // A null device draws no fragment to count.
    if (device && !D3D9Host_IsNullDevice(device)) static_cast<GLDevice*>(device)->m_bCountFragments = on;
}
