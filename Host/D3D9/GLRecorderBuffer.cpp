// Vertex buffers for recorded geometry, kept in a GL buffer object of their own: unlike the device's other
// vertex buffers, whose vertices are streamed again by every draw, these are sent once at Unlock.
#include "Host/D3D9/GLDevice.h"
#include "Host/D3D9/NullDevice.h"
#include "Host/D3D9/RecorderBuffer.h"

#include <cstring>

// Keeps recorded vertices in a CPU copy and mirrors them into one GL buffer, which draws read
// without sending the vertices again. Creation allocates the copy; Lock hands out a pointer into
// it, and Unlock sends all of it to GL and marks it sent. GLDevice::DrawRecorderBuffer refuses a
// buffer that is still locked or was not yet sent, then reuses a vertex array cached on the
// buffer. The two D3D9Host functions are the way in and pass null devices to their own
// implementation. Orphan frees the GL names and drops the device pointer, after which unlocking
// and drawing fail.
class GLRecorderBuffer final : public IDirect3DVertexBuffer9, public GLResource
{
public:
    // Allocates the zero-filled CPU copy and registers with the device; the GL buffer name waits
    // for the first Unlock.
    GLRecorderBuffer(GLDevice* device, UINT length, DWORD fvf) : GLResource(device), m_Data(length), m_FVF(fvf) {}
    // Orphan clears m_pDevice, so the GLResource destructor that follows does not unregister a
    // second time.
    ~GLRecorderBuffer() override { Orphan(); }
    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override
    {
        const ULONG refs = --m_Refs;
        if (refs == 0) delete this;
        return refs;
    }
    HRESULT GetDevice(IDirect3DDevice9** device) override
    {
        if (!device || !m_pDevice) return D3DERR_INVALIDCALL;
        m_pDevice->AddRef();
        *device = m_pDevice;
        return D3D_OK;
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD) override
    {
        // The offset is checked first, so the subtraction cannot wrap below zero. With 96 bytes
        // and offset 64, size 32 passes and 33 is refused; size 0 skips the size check.
        if (!data || m_bLocked || offset > m_Data.size() || (size && size > m_Data.size() - offset))
            return D3DERR_INVALIDCALL;
        m_bLocked = true;
        *data = m_Data.data() + offset;
        return D3D_OK;
    }
    HRESULT Unlock() override
    {
        if (!m_bLocked) return D3DERR_INVALIDCALL;
        m_bLocked = false;
        // An orphaned buffer still leaves the locked state, but there is no context left to send
        // to.
        if (!m_pDevice) return D3DERR_INVALIDCALL;
        m_pDevice->MakeCurrent();
        if (!m_Buffer) glGenBuffers(1, &m_Buffer);
        // The device keeps its own stream buffer bound between draws: put it back.
        GLint previous = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
        glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
        // The whole copy goes up even when the lock covered part of it. Refilling the same buffer
        // name keeps a cached vertex array valid, since that refers to the name.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_Data.size()), m_Data.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
        m_bSent = true;
        return D3D_OK;
    }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override
    {
        if (!desc) return D3DERR_INVALIDCALL;
        *desc = {D3DFMT_VERTEXDATA,
                 D3DRTYPE_VERTEXBUFFER,
                 D3DUSAGE_WRITEONLY,
                 D3DPOOL_DEFAULT,
                 static_cast<UINT>(m_Data.size()),
                 m_FVF};
        return D3D_OK;
    }
    void Orphan() override
    {
        // Makes a second call harmless: the destructor runs this again after an earlier orphaning.
        if (!m_pDevice) return;
        m_pDevice->MakeCurrent();
        if (m_VertexArray) glDeleteVertexArrays(1, &m_VertexArray);
        if (m_Buffer) glDeleteBuffers(1, &m_Buffer);
        m_VertexArray = m_Buffer = 0;
        m_pDevice->Unregister(this);
        m_pDevice = nullptr;
    }

    // Its size is fixed at creation and bounds both Lock and the vertex range a draw may read.
    std::vector<uint8_t> m_Data;
    DWORD m_FVF;
    GLuint m_Buffer = 0;
    bool m_bLocked = false;
    bool m_bSent = false;
    // The attribute layout is made for one declaration and stride at a time.
    GLuint m_VertexArray = 0;
    const GLVertexDeclaration* m_pLayoutDeclaration = nullptr;
    UINT m_LayoutStride = 0;
    // Starts at one, the reference handed to the creator.
    ULONG m_Refs = 1;
};

HRESULT GLDevice::DrawRecorderBuffer(GLRecorderBuffer* buffer, UINT stride, D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    const UINT count = GL_VertexCount(type, primitiveCount);
    if (count == 0) return D3D_OK;
    GLVertexDeclaration* decl = m_pDeclaration ? m_pDeclaration : DeclarationForFVF(m_FVF);
    // The product is taken in 64 bits: 70000 vertices of 65536 bytes make 4587520000, which would
    // wrap to 292552704 in 32 bits and could pass the size check.
    if (!decl || !decl->DrawsWith(UsesShaders()) || stride == 0 || buffer->m_bLocked || !buffer->m_bSent ||
        static_cast<uint64_t>(count) * stride > buffer->m_Data.size())
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    ApplyFramebuffer();
    ApplyViewport();
    ApplyRasterState();
    ApplyTextures();
    // A recorded model draws through the shaders bound, as every other draw does.
    if (!(UsesShaders() ? ApplyShaderProgram() : ApplyProgram(decl->m_bPretransformed)))
        return D3DERR_DRIVERINTERNALERROR;

    if (!buffer->m_VertexArray || buffer->m_pLayoutDeclaration != decl || buffer->m_LayoutStride != stride)
    {
        // A fresh array starts with every attribute disabled, so none enabled for the old layout
        // can linger.
        if (buffer->m_VertexArray) glDeleteVertexArrays(1, &buffer->m_VertexArray);
        glGenVertexArrays(1, &buffer->m_VertexArray);
        glBindVertexArray(buffer->m_VertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffer->m_Buffer);
        for (GLuint slot = 0; slot < ATTR_COUNT; ++slot)
        {
            const GLAttribute& a = decl->m_Attributes[slot];
            if (!a.enabled) continue;
            glEnableVertexAttribArray(slot);
            glVertexAttribPointer(slot, a.size, a.type, a.normalised, static_cast<GLsizei>(stride),
                                  reinterpret_cast<const void*>(static_cast<uintptr_t>(a.offset)));
        }
        // Each attribute pointer has already captured the recorded buffer, and the array buffer
        // binding is not part of a vertex array, so the stream buffer can return here.
        glBindBuffer(GL_ARRAY_BUFFER, m_StreamBuffer);
        buffer->m_pLayoutDeclaration = decl;
        buffer->m_LayoutStride = stride;
    }
    else
    {
        glBindVertexArray(buffer->m_VertexArray);
    }
    // Keeps the device's record of the bound vertex array in step with GL.
    m_BoundVertexArray = buffer->m_VertexArray;
    DrawArrays(GL_PrimitiveMode(type), 0, static_cast<GLsizei>(count));
    return D3D_OK;
}

HRESULT D3D9Host_CreateRecorderBuffer(IDirect3DDevice9* device, UINT length, DWORD fvf, IDirect3DVertexBuffer9** buffer)
{
    if (D3D9Host_IsNullDevice(device)) return NullDevice_CreateRecorderBuffer(device, length, fvf, buffer);
    auto* gl = dynamic_cast<GLDevice*>(device);
    if (!gl || !buffer || length == 0) return D3DERR_INVALIDCALL;
    *buffer = new GLRecorderBuffer(gl, length, fvf);
    return D3D_OK;
}

HRESULT D3D9Host_DrawRecorderBuffer(IDirect3DDevice9* device, IDirect3DVertexBuffer9* buffer, UINT stride,
                                    D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    if (D3D9Host_IsNullDevice(device))
        return NullDevice_DrawRecorderBuffer(device, buffer, stride, type, primitiveCount);
    auto* recorded = dynamic_cast<GLRecorderBuffer*>(buffer);
    // The match also proves that the device is a GLDevice, which makes the static_cast below
    // valid. Orphaned buffers fail here, their device being null.
    if (!device || !recorded || recorded->m_pDevice != device) return D3DERR_INVALIDCALL;
    return static_cast<GLDevice*>(device)->DrawRecorderBuffer(recorded, stride, type, primitiveCount);
}
