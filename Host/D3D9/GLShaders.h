// Vertex and pixel shaders on the GL device: each is one compiled GLSL stage; a vertex and pixel pair is
// linked into a program on its first draw, and its uniforms are fed from the device's constant registers.
#pragma once

#include "Host/D3D9/GLDevice.h"
#include "Host/D3D9/GLShaderCode.h"

class GLShaderObject : public GLResource
{
public:
    GLShaderObject(GLDevice* device, GLShaderCode code) : GLResource(device), m_Code(std::move(code)) {}
    ~GLShaderObject() override;
    bool Compile();
    void Orphan() override;

    GLShaderCode m_Code;
    // A vertex shader's inputs of a usage that no slot takes (GL_OtherInput: usage key and location).
    std::vector<uint32_t> m_OtherInputs;
    // The location of each input, in the order of m_Code.inputs; -1 for one past the locations there are.
    std::vector<int> m_InputLocations;
    // The values the stages meet in: a vertex shader's outputs, a pixel shader's inputs.
    std::vector<std::string> m_Varyings;
    GLuint m_Shader = 0;
    ULONG m_Refs = 1;
};

class GLVertexShader final : public IDirect3DVertexShader9, public GLShaderObject
{
public:
    using GLShaderObject::GLShaderObject;
    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
};

class GLPixelShader final : public IDirect3DPixelShader9, public GLShaderObject
{
public:
    using GLShaderObject::GLShaderObject;
    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
};

struct GLShaderProgram
{
    GLuint program = 0; // 0 when linking failed
    std::vector<GLint> locations[2];
    GLint pixelOffset = -1, alphaFunc = -1, alphaRef = -1;
    uint64_t constantSerial[2] = {0, 0};
    uint64_t viewportSerial = 0;
};

struct GLShaderState
{
    GLVertexShader* vertexShader = nullptr;
    GLPixelShader* pixelShader = nullptr;
    // Direct3D 9 keeps separate register files for the two stages.
    float floats[2][256][4] = {};
    int ints[2][16][4] = {};
    BOOL bools[2][16] = {};
    uint64_t serial[2] = {1, 1};
    std::map<std::pair<GLShaderObject*, GLShaderObject*>, GLShaderProgram> programs;
};
