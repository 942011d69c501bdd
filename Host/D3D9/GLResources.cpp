// Textures, surfaces, vertex buffers and vertex declarations of the GL device.
#include "Host/D3D9/GLDevice.h"

#include <algorithm>
#include <cstring>

namespace
{
// Uploads and creations bind their texture for a moment: the device's own binding on the active unit must
// survive them, or a batch queued before a mid-frame upload would be drawn without its texture.
GLuint BoundTexture()
{
    // GL answers for the active texture unit, so a caller must not switch units between this call
    // and putting the binding back.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    return static_cast<GLuint>(bound);
}
} // namespace

// Maps a D3D format to GL storage format, transfer format and type, then bytes per pixel and, for
// compressed formats, bytes per block. The result is built locally and copied at the end, so an
// unsupported format returns false and leaves the caller's info untouched.
bool GLFormat_Describe(D3DFORMAT format, GLFormatInfo* info)
{
    GLFormatInfo f;
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
        // The reversed packed type puts the first component, blue, in the lowest bits: the word
        // 0xFF102030 reads as alpha FF, red 10, green 20, blue 30.
        f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4};
        break;
    case D3DFMT_X8R8G8B8:
        f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4};
        // The X byte may hold anything, so sampling reads alpha as one instead.
        f.swizzle[3] = GL_ONE;
        break;
    case D3DFMT_A8B8G8R8:
        f = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
        break;
    case D3DFMT_R5G6B5:
        f = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
        break;
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5:
        f = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
        if (format == D3DFMT_X1R5G5B5) f.swizzle[3] = GL_ONE;
        break;
    case D3DFMT_A4R4G4B4:
        f = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2};
        break;
    case D3DFMT_A8:
        f = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1};
        // The single stored channel is red; the swizzle moves it to alpha, so a sample reads (0,
        // 0, 0, a).
        f.swizzle[0] = f.swizzle[1] = f.swizzle[2] = GL_ZERO;
        f.swizzle[3] = GL_RED;
        break;
    case D3DFMT_L8:
        f = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1};
        // One stored channel is spread over the colour, so a sample reads (l, l, l, 1).
        f.swizzle[1] = f.swizzle[2] = GL_RED;
        f.swizzle[3] = GL_ONE;
        break;
    case D3DFMT_R16F:
        f = {GL_R16F, GL_RED, GL_HALF_FLOAT, 2};
        // Channels the format lacks read as one: a sample gives (r, 1, 1, 1).
        f.swizzle[1] = f.swizzle[2] = f.swizzle[3] = GL_ONE;
        break;
    case D3DFMT_R32F:
        f = {GL_R32F, GL_RED, GL_FLOAT, 4};
        f.swizzle[1] = f.swizzle[2] = f.swizzle[3] = GL_ONE;
        break;
    case D3DFMT_A16B16G16R16F:
        f = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8};
        break;
    case D3DFMT_A32B32G32R32F:
        f = {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16};
        break;
    case D3DFMT_DXT1:
        // A nonzero block size marks a format as compressed for the rest of the code. Bytes per
        // pixel is 0 here, so code that divides by it must test for blocks first.
        f = {0x83F1 /* COMPRESSED_RGBA_S3TC_DXT1 */, GL_RGBA, GL_UNSIGNED_BYTE, 0, 8};
        break;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        f = {0x83F2 /* COMPRESSED_RGBA_S3TC_DXT3 */, GL_RGBA, GL_UNSIGNED_BYTE, 0, 16};
        break;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        f = {0x83F3 /* COMPRESSED_RGBA_S3TC_DXT5 */, GL_RGBA, GL_UNSIGNED_BYTE, 0, 16};
        break;
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        f = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2};
        f.depth = true;
        break;
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
        f = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4};
        f.depth = true;
        // Both formats get storage with stencil bits, but D24X8 is not flagged for stencil and so
        // is attached as depth alone.
        f.stencil = format == D3DFMT_D24S8;
        break;
    case D3DFMT_D32:
    case D3DFMT_D32F_LOCKABLE:
        // Both 32-bit depth formats are held as floating point.
        f = {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4};
        f.depth = true;
        break;
    default:
        return false;
    }
    *info = f;
    return true;
}

// Gives the bytes in one row of pixels, or of 4x4 blocks when compressed, rounding partial blocks
// up. A DXT1 row 10 pixels wide needs (10 + 3) / 4 = 3 blocks, or 24 bytes; a 4-byte format of
// that width needs 40.
uint32_t GLFormat_RowBytes(const GLFormatInfo& info, uint32_t width)
{
    if (info.blockBytes) return std::max(1u, (width + 3) / 4) * info.blockBytes;
    return width * info.bytesPerPixel;
}

// Counts the rows that the row size applies to: 10 pixel rows are 3 block rows when compressed and
// 10 otherwise. A compressed height of 0 still counts as one row.
uint32_t GLFormat_Rows(const GLFormatInfo& info, uint32_t height)
{
    return info.blockBytes ? std::max(1u, (height + 3) / 4) : height;
}

GLResource::GLResource(GLDevice* device) : m_pDevice(device)
{
    // Registration pairs with the Unregister in Orphan or in the destructor, whichever comes
    // first.
    if (m_pDevice) m_pDevice->Register(this);
}

GLResource::~GLResource()
{
    // A derived class that has already run Orphan arrives with a null device, so it is not
    // unregistered twice.
    if (m_pDevice) m_pDevice->Unregister(this);
}

// Surfaces.

GLSurface::GLSurface(GLDevice* device, GLSurfaceKind kind, const D3DSURFACE_DESC& desc, bool lockable)
    : GLResource(device), m_Kind(kind), m_Desc(desc), m_bLockable(lockable)
{
    GLFormat_Describe(desc.Format, &m_Format);
}

GLSurface::~GLSurface()
{
    Orphan();
}

// Frees the GL names while the context is current and after the device has been told to forget the
// surface. The names and the device pointer end up cleared, so repeating the call does nothing;
// the object itself lives on for whoever still holds it.
void GLSurface::Orphan()
{
    if (m_pDevice)
    {
        m_pDevice->MakeCurrent();
        m_pDevice->ForgetSurface(this);
        if (m_Framebuffer) glDeleteFramebuffers(1, &m_Framebuffer);
        if (m_Texture) glDeleteTextures(1, &m_Texture);
        if (m_Renderbuffer) glDeleteRenderbuffers(1, &m_Renderbuffer);
    }
    m_Framebuffer = m_Texture = m_Renderbuffer = 0;
    if (m_pDevice) m_pDevice->Unregister(this);
    m_pDevice = nullptr;
}

// Gives the surface its storage by kind: a byte array, a texture or a renderbuffer. A texture
// level allocates nothing here, because its texture owns the storage.
bool GLSurface::Create()
{
    if (!m_pDevice) return false;
    // A side the driver cannot hold fails here, as the device would refuse it: some drivers do not survive
    // being asked for one.
    const auto most = static_cast<UINT>(GLHost_Limits().maxTextureSize);
    if (m_Desc.Width == 0 || m_Desc.Height == 0 || m_Desc.Width > most || m_Desc.Height > most) return false;
    if (m_Kind == GLSurfaceKind::Memory)
    {
        // Rows are tightly packed and zero-filled, in whole blocks for compressed formats;
        // LockRect computes its offsets from the same layout.
        m_Memory.assign(
            static_cast<size_t>(GLFormat_RowBytes(m_Format, m_Desc.Width)) * GLFormat_Rows(m_Format, m_Desc.Height), 0);
        return true;
    }
    m_pDevice->MakeCurrent();
    // Drains errors left by earlier calls, so the check at the end reports on this creation.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    if (m_Kind == GLSurfaceKind::Texture)
    {
        const GLuint bound = BoundTexture();
        glGenTextures(1, &m_Texture);
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        // GL's default minification filter expects mipmaps; limiting the chain to level 0 keeps a
        // one-level texture complete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(m_Format.internalFormat), static_cast<GLsizei>(m_Desc.Width),
                     static_cast<GLsizei>(m_Desc.Height), 0, m_Format.format, m_Format.type, nullptr);
        glBindTexture(GL_TEXTURE_2D, bound);
    }
    else if (m_Kind == GLSurfaceKind::Renderbuffer)
    {
        glGenRenderbuffers(1, &m_Renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
        // From two samples up, the D3D enumerator's value is the sample count itself. Lower
        // values, the non-maskable type among them, ask for plain storage.
        GLsizei samples =
            m_Desc.MultiSampleType >= D3DMULTISAMPLE_2_SAMPLES ? static_cast<GLsizei>(m_Desc.MultiSampleType) : 0;
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, m_Format.internalFormat,
                                         static_cast<GLsizei>(m_Desc.Width), static_cast<GLsizei>(m_Desc.Height));
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    return glGetError() == GL_NO_ERROR;
}

GLuint GLSurface::TextureName() const
{
    // A level draws on its container's texture, told apart by m_Level, and its own m_Texture stays
    // 0.
    if (m_Kind == GLSurfaceKind::TextureLevel) return m_pContainer ? m_pContainer->m_Texture : 0;
    return m_Texture;
}

int GLSurface::Samples() const
{
    // Follows the same rule as the allocation in Create, so a nonzero answer means that ReadPixels
    // has to resolve first.
    return m_Kind == GLSurfaceKind::Renderbuffer && m_Desc.MultiSampleType >= D3DMULTISAMPLE_2_SAMPLES
               ? static_cast<int>(m_Desc.MultiSampleType)
               : 0;
}

void GLSurface::AttachTo(GLenum target, GLenum attachment)
{
    if (m_Kind == GLSurfaceKind::Renderbuffer)
        glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, m_Renderbuffer);
    else
        glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, TextureName(), m_Level);
}

// Builds a framebuffer around the surface on first use and keeps it until Orphan. The caller must
// have made the context current; a memory surface yields 0.
GLuint GLSurface::Framebuffer()
{
    if (m_Framebuffer || !m_pDevice || m_Kind == GLSurfaceKind::Memory) return m_Framebuffer;
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    if (m_Format.depth)
    {
        AttachTo(GL_FRAMEBUFFER, m_Format.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
        // There is no colour attachment, so drawing and reading colour are switched off; older GL
        // rules call the framebuffer incomplete otherwise.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    else
        AttachTo(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Building it replaced whatever framebuffer the device had bound, so the device must apply its
    // own again.
    m_pDevice->MarkFramebufferDirty();
    return m_Framebuffer;
}

// Copies a rectangle into the caller's memory with rows pitch bytes apart. Compressed and memory
// surfaces are refused, which also keeps the divisions by bytes per pixel away from zero.
bool GLSurface::ReadPixels(const RECT& rect, uint8_t* out, uint32_t pitch)
{
    if (!m_pDevice || m_Format.blockBytes || m_Kind == GLSurfaceKind::Memory) return false;
    m_pDevice->MakeCurrent();
    GLsizei w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Fetched before the bindings below, because building the framebuffer ends by binding 0.
    GLuint source = Framebuffer();
    if (Samples() > 0)
    {
        // A multisampled surface is resolved into a plain one before its pixels can be read.
        GLuint temp = 0, tempFbo = 0;
        glGenRenderbuffers(1, &temp);
        glBindRenderbuffer(GL_RENDERBUFFER, temp);
        // The temporary holds just the rectangle, so the resolved pixels are read from (0, 0) and
        // not from the rectangle's corner.
        glRenderbufferStorage(GL_RENDERBUFFER, m_Format.internalFormat, w, h);
        glGenFramebuffers(1, &tempFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, tempFbo);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, temp);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBlitFramebuffer(rect.left, rect.top, rect.right, rect.bottom, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, tempFbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // GL counts the row length in pixels, not bytes: a pitch of 1024 at 4 bytes per pixel
        // becomes 256.
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / m_Format.bytesPerPixel));
        glReadPixels(0, 0, w, h, m_Format.format, m_Format.type, out);
        m_pDevice->m_Stats.readbackPixels += static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
        // Row length is context state; left set, it would skew the row spacing of later reads.
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glDeleteFramebuffers(1, &tempFbo);
        glDeleteRenderbuffers(1, &temp);
    }
    else
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / m_Format.bytesPerPixel));
        glReadPixels(rect.left, rect.top, w, h, m_Format.format, m_Format.type, out);
        m_pDevice->m_Stats.readbackPixels += static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    m_pDevice->MarkFramebufferDirty();
    return glGetError() == GL_NO_ERROR;
}

bool GLSurface::WritePixels(const RECT& rect, const uint8_t* in, uint32_t pitch)
{
    // Renderbuffers cannot take a texture upload, and memory surfaces are written directly through
    // the pointer from LockRect.
    if (!m_pDevice || m_Kind == GLSurfaceKind::Memory || m_Kind == GLSurfaceKind::Renderbuffer) return false;
    m_pDevice->MakeCurrent();
    GLsizei w = rect.right - rect.left, h = rect.bottom - rect.top;
    const GLuint bound = BoundTexture();
    glBindTexture(GL_TEXTURE_2D, TextureName());
    if (m_Format.blockBytes)
    {
        // Compressed levels are written whole rows of blocks at a time.
        GLsizei size = static_cast<GLsizei>(pitch * GLFormat_Rows(m_Format, static_cast<uint32_t>(h)));
        // The size GL is given is pitch times block rows: a 64x32 DXT1 rectangle has a pitch of
        // 128 and 8 block rows, so 1024 bytes.
        glCompressedTexSubImage2D(GL_TEXTURE_2D, m_Level, rect.left, rect.top, w, h, m_Format.internalFormat, size, in);
    }
    else
    {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Like the pack setting in ReadPixels, this is in pixels and goes back to 0 after the
        // upload.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / m_Format.bytesPerPixel));
        glTexSubImage2D(GL_TEXTURE_2D, m_Level, rect.left, rect.top, w, h, m_Format.format, m_Format.type, in);
        m_pDevice->m_Stats.uploadBytes += static_cast<uint64_t>(pitch) * static_cast<uint64_t>(h);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    glBindTexture(GL_TEXTURE_2D, bound);
    m_pDevice->MarkFramebufferDirty();
    // From now on a lock without the discard flag has contents to read back.
    m_bDefined = true;
    return true;
}

ULONG GLSurface::AddRef()
{
    // A texture level has no lifetime of its own: its references count on the texture, so holding
    // a level keeps the whole texture alive.
    if (m_pContainer) return m_pContainer->AddRef();
    return ++m_Refs;
}

ULONG GLSurface::Release()
{
    // Goes to the same count as AddRef. The level never deletes itself, since its texture owns it.
    if (m_pContainer) return m_pContainer->Release();
    ULONG refs = --m_Refs;
    if (refs == 0) delete this;
    return refs;
}

HRESULT GLSurface::GetDevice(IDirect3DDevice9** device)
{
    if (!device || !m_pDevice) return D3DERR_INVALIDCALL;
    m_pDevice->AddRef();
    *device = m_pDevice;
    return D3D_OK;
}

HRESULT GLSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = m_Desc;
    return D3D_OK;
}

// Memory surfaces hand out a pointer into their own bytes; the other kinds hand out a staging copy
// that UnlockRect uploads. The flags and rectangle are remembered for that. One lock at a time is
// allowed, and depth formats are refused, as are render targets not created lockable.
HRESULT GLSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (!locked || m_bLocked || (m_Kind != GLSurfaceKind::Memory && !m_pDevice)) return D3DERR_INVALIDCALL;
    bool renderTarget = (m_Desc.Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
    if (renderTarget && !m_bLockable) return D3DERR_INVALIDCALL;
    if (m_Format.depth) return D3DERR_INVALIDCALL;
    RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(m_Desc.Width), static_cast<LONG>(m_Desc.Height)};
    // Rectangles that are empty, inverted or reach outside the surface are refused, so width and
    // height below are at least 1.
    if (r.left < 0 || r.top < 0 || r.right > static_cast<LONG>(m_Desc.Width) ||
        r.bottom > static_cast<LONG>(m_Desc.Height) || r.left >= r.right || r.top >= r.bottom)
        return D3DERR_INVALIDCALL;
    if (m_Format.blockBytes)
    {
        // Block-compressed surfaces lock whole blocks.
        r.left &= ~3;
        r.top &= ~3;
    }
    uint32_t rowBytes = GLFormat_RowBytes(m_Format, m_Desc.Width);
    if (m_Kind == GLSurfaceKind::Memory)
    {
        size_t offset = static_cast<size_t>(GLFormat_Rows(m_Format, static_cast<uint32_t>(r.top))) * rowBytes +
                        (m_Format.blockBytes ? static_cast<size_t>(r.left / 4) * m_Format.blockBytes
                                             : static_cast<size_t>(r.left) * m_Format.bytesPerPixel);
        // For blocks this replaces the offset above, whose row count rounds up and is at least
        // one, so top 0 would land a row down. In a 64-wide DXT1 surface with 128-byte rows, left
        // 8 and top 4 give 1 * 128 + 2 * 8 = 144.
        if (m_Format.blockBytes && r.top % 4 == 0)
            offset = static_cast<size_t>(r.top / 4) * rowBytes + static_cast<size_t>(r.left / 4) * m_Format.blockBytes;
        locked->pBits = m_Memory.data() + offset;
        locked->Pitch = static_cast<INT>(rowBytes);
    }
    else
    {
        // Staging covers the locked rectangle alone, so the pitch follows its width and not the
        // surface's: 10 pixels of 4 bytes give 40.
        uint32_t pitch = GLFormat_RowBytes(m_Format, static_cast<uint32_t>(r.right - r.left));
        m_Staging.assign(static_cast<size_t>(pitch) * GLFormat_Rows(m_Format, static_cast<uint32_t>(r.bottom - r.top)),
                         0);
        // Old pixels are fetched so that those the caller leaves alone survive the upload.
        // Discarding locks, surfaces without contents and compressed formats start from zeros.
        if (!(flags & D3DLOCK_DISCARD) && m_bDefined && !m_Format.blockBytes) ReadPixels(r, m_Staging.data(), pitch);
        locked->pBits = m_Staging.data();
        locked->Pitch = static_cast<INT>(pitch);
    }
    m_bLocked = true;
    m_LockFlags = flags;
    m_LockRect = r;
    return D3D_OK;
}

HRESULT GLSurface::UnlockRect()
{
    if (!m_bLocked) return D3DERR_INVALIDCALL;
    m_bLocked = false;
    // Memory surfaces were edited in place, and read-only locks have nothing to send back.
    if (m_Kind != GLSurfaceKind::Memory && !(m_LockFlags & D3DLOCK_READONLY) && m_pDevice)
    {
        // Recomputed from the remembered rectangle, this matches the pitch the caller was given.
        uint32_t pitch = GLFormat_RowBytes(m_Format, static_cast<uint32_t>(m_LockRect.right - m_LockRect.left));
        RECT r = m_LockRect;
        if (m_Format.blockBytes)
        {
            r.right = std::min<LONG>(static_cast<LONG>(m_Desc.Width), r.right);
            r.bottom = std::min<LONG>(static_cast<LONG>(m_Desc.Height), r.bottom);
        }
        WritePixels(r, m_Staging.data(), pitch);
    }
    m_Staging.clear();
    // Clearing alone keeps the capacity; this asks for the memory back. The pointer given out for
    // a staged lock is dead from here.
    m_Staging.shrink_to_fit();
    return D3D_OK;
}

// Textures.

GLTexture::GLTexture(GLDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                     D3DPOOL pool)
    : GLResource(device), m_Width(width), m_Height(height), m_Usage(usage), m_FormatCode(format), m_Pool(pool)
{
    GLFormat_Describe(format, &m_Format);
    // Counts the full mip chain by halving both sides down to 1: 256x64 takes 8 halvings, so 9
    // levels.
    UINT full = 1;
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        ++full;
    // Zero asks for the whole chain, and a longer request is cut to it. Render targets get a
    // single level whatever was asked.
    if (levels == 0 || levels > full) levels = full;
    if (usage & D3DUSAGE_RENDERTARGET) levels = 1;
    for (UINT i = 0; i < levels; ++i)
    {
        D3DSURFACE_DESC desc{};
        desc.Format = format;
        desc.Type = D3DRTYPE_SURFACE;
        desc.Usage = usage;
        desc.Pool = pool;
        desc.MultiSampleType = D3DMULTISAMPLE_NONE;
        // The shorter side reaches zero first and is held at 1: level 7 of 256x64 is 2x1.
        desc.Width = std::max(1u, width >> i);
        desc.Height = std::max(1u, height >> i);
        auto surface = std::make_unique<GLSurface>(
            device, InMemory() ? GLSurfaceKind::Memory : GLSurfaceKind::TextureLevel, desc, true);
        // This link sends the level's reference counting and its texture name to this object.
        surface->m_pContainer = this;
        surface->m_Level = static_cast<GLint>(i);
        m_Levels.push_back(std::move(surface));
    }
}

GLTexture::~GLTexture()
{
    // Levels go first, while the GL texture still exists, because each may own a framebuffer
    // attached to it.
    m_Levels.clear();
    Orphan();
}

void GLTexture::Orphan()
{
    // Repeats the destructor's order when the device lets go first: the levels drop their
    // framebuffers, then the texture is deleted.
    for (auto& level : m_Levels)
        level->Orphan();
    if (m_pDevice)
    {
        m_pDevice->MakeCurrent();
        m_pDevice->ForgetTexture(this);
        if (m_Texture) glDeleteTextures(1, &m_Texture);
        m_pDevice->Unregister(this);
    }
    m_Texture = 0;
    m_pDevice = nullptr;
}

// Allocates every level up front. A texture in memory has no GL name; each level holds its own
// bytes instead.
bool GLTexture::Create()
{
    if (InMemory())
    {
        for (auto& level : m_Levels)
            level->Create();
        return true;
    }
    if (!m_pDevice) return false;
    m_pDevice->MakeCurrent();
    while (glGetError() != GL_NO_ERROR)
    {
    }
    const GLuint bound = BoundTexture();
    glGenTextures(1, &m_Texture);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Mip levels count from 0, so 9 levels end at 8. Without the limit, a chain that stops early
    // would be incomplete for mipmapped sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_Levels.size()) - 1);
    // Applies the channel mapping chosen in GLFormat_Describe, which makes the one-channel and X
    // formats read as D3D expects.
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, m_Format.swizzle);
    for (auto& level : m_Levels)
    {
        GLsizei w = static_cast<GLsizei>(level->m_Desc.Width), h = static_cast<GLsizei>(level->m_Desc.Height);
        if (m_Format.blockBytes)
        {
            // GL checks a compressed upload's size against the level's dimensions, so the zeroed
            // blocks are counted with the same rounding. Uncompressed levels pass no data, and
            // their contents start undefined.
            std::vector<uint8_t> zero(static_cast<size_t>(GLFormat_RowBytes(m_Format, static_cast<uint32_t>(w))) *
                                      GLFormat_Rows(m_Format, static_cast<uint32_t>(h)));
            glCompressedTexImage2D(GL_TEXTURE_2D, level->m_Level, m_Format.internalFormat, w, h, 0,
                                   static_cast<GLsizei>(zero.size()), zero.data());
        }
        else
            glTexImage2D(GL_TEXTURE_2D, level->m_Level, static_cast<GLint>(m_Format.internalFormat), w, h, 0,
                         m_Format.format, m_Format.type, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, bound);
    return glGetError() == GL_NO_ERROR;
}

ULONG GLTexture::AddRef()
{
    return ++m_Refs;
}

ULONG GLTexture::Release()
{
    ULONG refs = --m_Refs;
    if (refs == 0) delete this;
    return refs;
}

HRESULT GLTexture::GetDevice(IDirect3DDevice9** device)
{
    if (!device || !m_pDevice) return D3DERR_INVALIDCALL;
    m_pDevice->AddRef();
    *device = m_pDevice;
    return D3D_OK;
}

HRESULT GLTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level >= m_Levels.size() || !desc) return D3DERR_INVALIDCALL;
    *desc = m_Levels[level]->m_Desc;
    return D3D_OK;
}

HRESULT GLTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    if (level >= m_Levels.size() || !surface) return D3DERR_INVALIDCALL;
    // The caller's reference to the surface is held on the texture; the surface's Release gives it
    // back.
    AddRef();
    *surface = m_Levels[level].get();
    return D3D_OK;
}

HRESULT GLTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (level >= m_Levels.size()) return D3DERR_INVALIDCALL;
    return m_Levels[level]->LockRect(locked, rect, flags);
}

HRESULT GLTexture::UnlockRect(UINT level)
{
    if (level >= m_Levels.size()) return D3DERR_INVALIDCALL;
    return m_Levels[level]->UnlockRect();
}

// Vertex buffers.

GLVertexBuffer::GLVertexBuffer(GLDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : GLResource(device), m_Data(length), m_Usage(usage), m_FVF(fvf), m_Pool(pool)
{
}

GLVertexBuffer::~GLVertexBuffer()
{
    Orphan();
}

void GLVertexBuffer::Orphan()
{
    // No GL names to delete here: the vertices live in m_Data alone.
    if (m_pDevice) m_pDevice->Unregister(this);
    m_pDevice = nullptr;
}

ULONG GLVertexBuffer::AddRef()
{
    return ++m_Refs;
}

ULONG GLVertexBuffer::Release()
{
    ULONG refs = --m_Refs;
    if (refs == 0) delete this;
    return refs;
}

HRESULT GLVertexBuffer::GetDevice(IDirect3DDevice9** device)
{
    if (!device || !m_pDevice) return D3DERR_INVALIDCALL;
    m_pDevice->AddRef();
    *device = m_pDevice;
    return D3D_OK;
}

HRESULT GLVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD)
{
    // Testing the offset before subtracting keeps the remainder from wrapping. Size 0 passes with
    // any offset inside the buffer.
    if (!data || offset > m_Data.size() || (size && size > m_Data.size() - offset)) return D3DERR_INVALIDCALL;
    m_bLocked = true;
    *data = m_Data.data() + offset;
    return D3D_OK;
}

HRESULT GLVertexBuffer::Unlock()
{
    if (!m_bLocked) return D3DERR_INVALIDCALL;
    m_bLocked = false;
    return D3D_OK;
}

HRESULT GLVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_Usage, m_Pool, static_cast<UINT>(m_Data.size()), m_FVF};
    return D3D_OK;
}

// Vertex declarations.

namespace
{
// Translates a D3D element type into component count, GL type and normalising flag, and gives its
// size in bytes for the stride. The offset is left at 0 for the caller to fill in. Unknown types
// return false.
bool DescribeElement(BYTE type, GLAttribute* a, uint32_t* bytes)
{
    a->normalised = GL_FALSE;
    switch (type)
    {
    case D3DDECLTYPE_FLOAT1:
        *a = {true, 1, GL_FLOAT, GL_FALSE, 0};
        *bytes = 4;
        return true;
    case D3DDECLTYPE_FLOAT2:
        *a = {true, 2, GL_FLOAT, GL_FALSE, 0};
        *bytes = 8;
        return true;
    case D3DDECLTYPE_FLOAT3:
        *a = {true, 3, GL_FLOAT, GL_FALSE, 0};
        *bytes = 12;
        return true;
    case D3DDECLTYPE_FLOAT4:
        *a = {true, 4, GL_FLOAT, GL_FALSE, 0};
        *bytes = 16;
        return true;
    case D3DDECLTYPE_D3DCOLOR:
        // Colour words are B, G, R, A in memory.
        *a = {true, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 0};
        *bytes = 4;
        return true;
    case D3DDECLTYPE_UBYTE4:
        *a = {true, 4, GL_UNSIGNED_BYTE, GL_FALSE, 0};
        *bytes = 4;
        return true;
    case D3DDECLTYPE_UBYTE4N:
        *a = {true, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0};
        *bytes = 4;
        return true;
    case D3DDECLTYPE_SHORT2:
        *a = {true, 2, GL_SHORT, GL_FALSE, 0};
        *bytes = 4;
        return true;
    case D3DDECLTYPE_SHORT4:
        *a = {true, 4, GL_SHORT, GL_FALSE, 0};
        *bytes = 8;
        return true;
    // The N types are normalised: a signed short of 32767 reaches the shader as 1.0, where the
    // plain type above gives 32767.0.
    case D3DDECLTYPE_SHORT2N:
        *a = {true, 2, GL_SHORT, GL_TRUE, 0};
        *bytes = 4;
        return true;
    case D3DDECLTYPE_SHORT4N:
        *a = {true, 4, GL_SHORT, GL_TRUE, 0};
        *bytes = 8;
        return true;
    case D3DDECLTYPE_USHORT2N:
        *a = {true, 2, GL_UNSIGNED_SHORT, GL_TRUE, 0};
        *bytes = 4;
        return true;
    case D3DDECLTYPE_USHORT4N:
        *a = {true, 4, GL_UNSIGNED_SHORT, GL_TRUE, 0};
        *bytes = 8;
        return true;
    case D3DDECLTYPE_FLOAT16_2:
        *a = {true, 2, GL_HALF_FLOAT, GL_FALSE, 0};
        *bytes = 4;
        return true;
    case D3DDECLTYPE_FLOAT16_4:
        *a = {true, 4, GL_HALF_FLOAT, GL_FALSE, 0};
        *bytes = 8;
        return true;
    default:
        return false;
    }
}

} // namespace

// Maps a D3D usage and index to a fixed attribute slot, or -1 when there is none. Colours and
// texture coordinates have two slots each; the other usages listed take index 0 alone.
int GL_AttributeSlot(uint32_t usage, uint32_t index)
{
    switch (usage)
    {
    case D3DDECLUSAGE_POSITION:
    // Transformed positions share the slot with ordinary ones; the declaration's m_bPretransformed
    // flag tells them apart.
    case D3DDECLUSAGE_POSITIONT:
        return index == 0 ? ATTR_POSITION : -1;
    case D3DDECLUSAGE_COLOR:
        return index == 0 ? ATTR_DIFFUSE : index == 1 ? ATTR_SPECULAR : -1;
    case D3DDECLUSAGE_TEXCOORD:
        return index == 0 ? ATTR_TEXCOORD0 : index == 1 ? ATTR_TEXCOORD1 : -1;
    case D3DDECLUSAGE_NORMAL:
        return index == 0 ? ATTR_NORMAL : -1;
    case D3DDECLUSAGE_BLENDWEIGHT:
        return index == 0 ? ATTR_BLENDWEIGHT : -1;
    case D3DDECLUSAGE_BLENDINDICES:
        return index == 0 ? ATTR_BLENDINDICES : -1;
    case D3DDECLUSAGE_TANGENT:
        return index == 0 ? ATTR_TANGENT : -1;
    case D3DDECLUSAGE_BINORMAL:
        return index == 0 ? ATTR_BINORMAL : -1;
    case D3DDECLUSAGE_PSIZE:
        return index == 0 ? ATTR_PSIZE : -1;
    default:
        return -1;
    }
}

GLVertexDeclaration::GLVertexDeclaration(GLDevice* device, const D3DVERTEXELEMENT9* elements, bool internal)
    : GLResource(device), m_bInternal(internal)
{
    // Stops at the end marker, whose stream is 0xFF, or after 64 elements if none turns up.
    for (int i = 0; i < 64 && elements[i].Stream != 0xFF; ++i)
    {
        const D3DVERTEXELEMENT9& e = elements[i];
        m_Elements.push_back(e);
        GLAttribute a;
        uint32_t bytes = 0;
        // Vertices come from stream 0 alone. Any other stream or an unknown type marks the
        // declaration invalid, yet the element stays in the list that GetDeclaration returns.
        if (e.Stream != 0 || !DescribeElement(e.Type, &a, &bytes))
        {
            m_bValid = false;
            continue;
        }
        a.offset = e.Offset;
        // The stride is the furthest end of any element, whatever their order: FLOAT3 at 0,
        // D3DCOLOR at 12 and FLOAT2 at 16 end at 12, 16 and 24, so 24.
        m_Stride = std::max(m_Stride, static_cast<uint32_t>(e.Offset) + bytes);
        int slot = GL_AttributeSlot(e.Usage, e.UsageIndex);
        if (slot < 0)
        {
            // Elements without a fixed slot are kept under their usage and index; the first of any
            // duplicates wins, whereas a repeated slot below takes the last.
            m_OtherAttributes.try_emplace(GL_UsageKey(e.Usage, e.UsageIndex), a);
            continue;
        }
        m_Attributes[static_cast<size_t>(slot)] = a;
        if (e.Usage == D3DDECLUSAGE_POSITIONT) m_bPretransformed = true;
        if (e.Usage == D3DDECLUSAGE_NORMAL) m_bHasNormal = true;
    }
    // The loop stops before the end marker, so it is put back for GetDeclaration to return.
    m_Elements.push_back(D3DDECL_END());
}

void GLVertexDeclaration::Orphan()
{
    if (m_pDevice)
    {
        // Vertex arrays belong to the context, which must be current before they are deleted.
        m_pDevice->MakeCurrent();
        for (auto& [layout, vao] : m_VertexArrays)
            glDeleteVertexArrays(1, &vao);
        m_pDevice->Unregister(this);
    }
    m_VertexArrays.clear();
    m_pDevice = nullptr;
}

ULONG GLVertexDeclaration::AddRef()
{
    return ++m_Refs;
}

ULONG GLVertexDeclaration::Release()
{
    ULONG refs = --m_Refs;
    if (refs == 0)
    {
        // The vertex arrays are freed and the device told while the object is still whole.
        Orphan();
        delete this;
    }
    return refs;
}

HRESULT GLVertexDeclaration::GetDevice(IDirect3DDevice9** device)
{
    if (!device || !m_pDevice) return D3DERR_INVALIDCALL;
    m_pDevice->AddRef();
    *device = m_pDevice;
    return D3D_OK;
}

HRESULT GLVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count)
{
    // A caller can pass no array to learn the count first, then call again with room for it. The
    // count includes the end marker: 3 elements report 4.
    if (!count) return D3DERR_INVALIDCALL;
    if (elements) std::memcpy(elements, m_Elements.data(), m_Elements.size() * sizeof(D3DVERTEXELEMENT9));
    *count = static_cast<UINT>(m_Elements.size());
    return D3D_OK;
}
