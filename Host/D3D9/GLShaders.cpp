// The programmable stages of the GL device: shader objects, their constant registers, and the programs
// that pair them. Uniforms are sent only after the registers of their stage changed.
#include "Host/D3D9/GLShaders.h"
#include "Host/System/HostError.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// Runs Direct3D 9 shader pairs on OpenGL. Creating a shader decodes and compiles its GLSL and
// picks locations for its inputs; setting shaders or constants works on the shared GLShaderState,
// where a constant change raises the serial of its stage. ApplyShaderProgram finds or links the
// program for the current pair, then sends the constants of a stage whose serial differs from the
// one that program last saw. A shader that goes away takes its programs with it, because the
// program map is keyed by shader addresses.
constexpr UINT kFloatRegisters = 256, kIntRegisters = 16, kBoolRegisters = 16;

// GL names its matrix calls by columns, then rows, and so do the two digits of the switch value: 3
// columns of 4 rows give 34 and glUniformMatrix3x4fv. The data comes column by column, hence no
// transpose.
void UniformMatrix(GLint location, uint32_t columns, uint32_t rows, GLsizei count, const float* data)
{
    switch (columns * 10 + rows)
    {
    case 22:
        glUniformMatrix2fv(location, count, GL_FALSE, data);
        break;
    case 23:
        glUniformMatrix2x3fv(location, count, GL_FALSE, data);
        break;
    case 24:
        glUniformMatrix2x4fv(location, count, GL_FALSE, data);
        break;
    case 32:
        glUniformMatrix3x2fv(location, count, GL_FALSE, data);
        break;
    case 33:
        glUniformMatrix3fv(location, count, GL_FALSE, data);
        break;
    case 34:
        glUniformMatrix3x4fv(location, count, GL_FALSE, data);
        break;
    case 42:
        glUniformMatrix4x2fv(location, count, GL_FALSE, data);
        break;
    case 43:
        glUniformMatrix4x3fv(location, count, GL_FALSE, data);
        break;
    case 44:
        glUniformMatrix4fv(location, count, GL_FALSE, data);
        break;
    default:
        break;
    }
}

// One component of a constant's registers, read as the GLSL type wants it. Constants in float registers may
// be integers or booleans (members of a structure); those are converted.
struct RegisterReader
{
    const GLShaderState& st;
    int stage;
    const GLShaderConstant& c;

    float Float(uint32_t reg, uint32_t lane) const
    {
        // Float answers for the float registers and leaves integer and boolean ones to Int. A
        // register or lane out of range reads as 0.
        if (c.set == GLSHADER_SET_FLOAT4) return reg < kFloatRegisters && lane < 4 ? st.floats[stage][reg][lane] : 0.0f;
        return static_cast<float>(Int(reg, lane));
    }
    GLint Int(uint32_t reg, uint32_t lane) const
    {
        if (c.set == GLSHADER_SET_INT4) return reg < kIntRegisters && lane < 4 ? st.ints[stage][reg][lane] : 0;
        if (c.set == GLSHADER_SET_BOOL) return reg < kBoolRegisters && st.bools[stage][reg] ? 1 : 0;
        const float f = Float(reg, lane);
        // The cast is undefined for values an int cannot hold, so those become 0, and so does a
        // NaN because it fails both comparisons. Others lose their fraction: 2.9 gives 2 and -2.9
        // gives -2.
        return f > -2147483648.0f && f < 2147483648.0f ? static_cast<GLint>(f) : 0;
    }
    GLuint Bool(uint32_t reg, uint32_t lane) const
    {
        // Tested as a float, because going through Int would cut 0.5 down to 0 and turn true into
        // false.
        if (c.set == GLSHADER_SET_FLOAT4) return Float(reg, lane) != 0.0f ? 1u : 0u;
        return Int(reg, lane) != 0 ? 1u : 0u;
    }
    // The register and lane of a component of an element that is not a matrix: boolean registers hold one
    // value each, the others four.
    std::pair<uint32_t, uint32_t> At(uint32_t element, uint32_t comp) const
    {
        // With registerIndex 2 and registersPerElement 3, component 2 of element 1 is at register
        // 5, lane 2, or for booleans at register 7, lane 0.
        const uint32_t reg = c.registerIndex + element * c.registersPerElement;
        return c.set == GLSHADER_SET_BOOL ? std::pair{reg + comp, 0u} : std::pair{reg, comp};
    }
};

// Sends one constant from the registers of its stage.
void UploadConstant(const GLShaderState& st, int stage, const GLShaderConstant& c, GLint location)
{
    // GL gives location -1 for a uniform the linked program does not use; nothing is read or sent
    // for it.
    if (location < 0 || c.components == 0 || c.components > 4 || c.elements == 0) return;
    const uint32_t elements = std::min<uint32_t>(c.elements, kFloatRegisters);
    const auto count = static_cast<GLsizei>(elements);
    const RegisterReader read{st, stage, c};
    std::vector<float> f;
    std::vector<GLint> i;
    std::vector<GLuint> u;
    switch (c.valueType)
    {
    case GLSHADER_VALUE_FLOAT:
        if (c.matrixColumns)
        {
            for (uint32_t e = 0; e < elements; ++e)
                for (uint32_t k = 0; k < c.matrixColumns; ++k)
                    for (uint32_t comp = 0; comp < c.components; ++comp)
                    {
                        // Column k of the GLSL matrix comes from register k of the element, or
                        // with columnRegisters from lane k of its registers. For registerIndex 4,
                        // registersPerElement 4, e = 1, k = 2 and comp = 3, that is register 10,
                        // lane 3, or register 11, lane 2.
                        uint32_t reg = c.registerIndex + e * c.registersPerElement + (c.columnRegisters ? comp : k);
                        uint32_t lane = c.columnRegisters ? k : comp;
                        f.push_back(read.Float(reg, lane));
                    }
            UniformMatrix(location, c.matrixColumns, c.components, count, f.data());
            return;
        }
        for (uint32_t e = 0; e < elements; ++e)
            for (uint32_t comp = 0; comp < c.components; ++comp)
            {
                auto [reg, lane] = read.At(e, comp);
                f.push_back(read.Float(reg, lane));
            }
        if (c.components == 1) glUniform1fv(location, count, f.data());
        if (c.components == 2) glUniform2fv(location, count, f.data());
        if (c.components == 3) glUniform3fv(location, count, f.data());
        if (c.components == 4) glUniform4fv(location, count, f.data());
        return;
    case GLSHADER_VALUE_INT:
        for (uint32_t e = 0; e < elements; ++e)
            for (uint32_t comp = 0; comp < c.components; ++comp)
            {
                auto [reg, lane] = read.At(e, comp);
                i.push_back(read.Int(reg, lane));
            }
        if (c.components == 1) glUniform1iv(location, count, i.data());
        if (c.components == 2) glUniform2iv(location, count, i.data());
        if (c.components == 3) glUniform3iv(location, count, i.data());
        if (c.components == 4) glUniform4iv(location, count, i.data());
        return;
    case GLSHADER_VALUE_UINT:
        for (uint32_t e = 0; e < elements; ++e)
            for (uint32_t comp = 0; comp < c.components; ++comp)
            {
                auto [reg, lane] = read.At(e, comp);
                u.push_back(read.Bool(reg, lane));
            }
        if (c.components == 1) glUniform1uiv(location, count, u.data());
        if (c.components == 2) glUniform2uiv(location, count, u.data());
        if (c.components == 3) glUniform3uiv(location, count, u.data());
        if (c.components == 4) glUniform4uiv(location, count, u.data());
        return;
    // Samplers end here: ApplyShaderProgram sets their texture unit once, when it links the
    // program.
    default:
        return;
    }
}

// The values the stages meet in, each declared by the translation on a line of its own: "out vec4 vt_io_COLOR0;"
// in a vertex shader, "in vec4 vt_io_COLOR0;" in a pixel shader.
std::vector<std::string> Varyings(const GLShaderCode& code)
{
    std::vector<std::string> names;
    const std::string head = std::string("\n") + (code.stage == GLSHADER_VERTEX ? "out" : "in") + " vec4 vt_io_";
    // The search goes on one character after a match, not after the whole declaration, so that the
    // newline ending one line can also start the next.
    for (size_t at = code.glsl.find(head); at != std::string::npos; at = code.glsl.find(head, at + 1))
    {
        // Steps back over the prefix so that the name keeps it: for "out vec4 vt_io_COLOR0;" the
        // head has 16 characters with its newline, and the name starts 10 after the match.
        const size_t name = at + head.size() - std::strlen("vt_io_");
        const size_t end = code.glsl.find(";\n", name);
        if (end != std::string::npos) names.push_back(code.glsl.substr(name, end - name));
    }
    return names;
}

// A pixel shader made for a vertex shader that does not write some of the values it reads: those read 0, with the
// fourth component 1, as the components a vertex shader leaves unwritten do. Direct3D 9 draws such a pair; GL
// leaves the values undefined, or refuses to link it. 0 when it does not compile.
GLuint PixelShaderFor(const GLShaderObject& vertex, const GLShaderObject& pixel)
{
    std::string glsl = pixel.m_Code.glsl;
    bool changed = false;
    for (const std::string& name : pixel.m_Varyings)
    {
        if (std::find(vertex.m_Varyings.begin(), vertex.m_Varyings.end(), name) != vertex.m_Varyings.end()) continue;
        // The semicolon and newlines make this match one whole line, so vt_io_COLOR1 does not hit
        // vt_io_COLOR10. The replacement keeps both newlines for the search of a neighbouring
        // declaration.
        const std::string declaration = "\nin vec4 " + name + ";\n";
        const size_t at = glsl.find(declaration);
        if (at == std::string::npos) continue;
        glsl.replace(at, declaration.size(), "\nconst vec4 " + name + " = vec4(0.0, 0.0, 0.0, 1.0);\n");
        changed = true;
    }
    // The shared shader still belongs to the pixel object, while a new one belongs to the caller,
    // who tells them apart by comparing with m_Shader.
    if (!changed) return pixel.m_Shader;
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    const char* text = glsl.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    Host_SetError("translated pixel shader failed to compile for its vertex shader:\n%s",
                  GLHost_ShaderLog(shader).c_str());
    glDeleteShader(shader);
    return 0;
}

// Past the first check, a failure leaves the caller's pointer null. Code encoded for the other
// stage is refused like malformed code.
template <class T, class I>
HRESULT CreateShader(GLDevice* device, const DWORD* function, GLShaderStage stage, I** shader)
{
    if (!shader) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    GLShaderCode code;
    if (!GLShaderCode_Decode(function, &code) || code.stage != stage) return D3DERR_INVALIDCALL;
    device->MakeCurrent();
    auto* s = new T(device, std::move(code));
    if (!s->Compile())
    {
        s->Release();
        return D3DERR_INVALIDCALL;
    }
    *shader = s;
    return D3D_OK;
}

// start, count and limit are in registers, width is the values in each. A range that does not fit
// whole writes nothing: with limit 256 and start 250, a count of 6 passes and 7 fails.
template <class T>
HRESULT SetConstants(GLShaderState* st, int stage, UINT start, const T* data, UINT count, UINT width, UINT limit,
                     T* registers)
{
    // start is checked first, so that limit - start cannot wrap around.
    if (!data || start > limit || count > limit - start) return D3DERR_INVALIDCALL;
    std::copy(data, data + count * width, registers + start * width);
    // Marks the uniforms of this stage as out of date in each program. The values are not
    // compared, so setting equal ones counts as a change too.
    ++st->serial[stage];
    return D3D_OK;
}
} // namespace

GLShaderObject::~GLShaderObject()
{
    GLShaderObject::Orphan();
}

bool GLShaderObject::Compile()
{
    m_Shader = glCreateShader(m_Code.stage == GLSHADER_VERTEX ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* text = m_Code.glsl.c_str();
    glShaderSource(m_Shader, 1, &text, nullptr);
    glCompileShader(m_Shader);
    GLint ok = 0;
    glGetShaderiv(m_Shader, GL_COMPILE_STATUS, &ok);
    if (ok)
    {
        m_Varyings = Varyings(m_Code);
        // An input left without a location is given one by the linker, which may be a slot that the declaration
        // feeds with another element (the vertex colour): every input of a shader the device models holds (16)
        // gets a location of its own, those of semantics no element has too.
        std::vector<GLuint> free;
        for (GLuint location = ATTR_COUNT; location < GL_ATTRIBUTE_LOCATIONS; ++location)
            free.push_back(location);
        // The fixed slots last, from the end: those at the start hold the values of a draw without the element.
        for (GLuint slot = ATTR_COUNT; slot-- > 0;)
            if (std::none_of(m_Code.inputs.begin(), m_Code.inputs.end(),
                             [slot](const GLShaderInput& in)
                             { return GL_AttributeSlot(in.usage, in.usageIndex) == static_cast<int>(slot); }))
                free.push_back(slot);
        size_t taken = 0;
        for (const GLShaderInput& in : m_Code.inputs)
        {
            int location = GL_AttributeSlot(in.usage, in.usageIndex);
            // A negative slot means that no fixed slot belongs to this usage. Should the free list
            // run out, the location stays negative and ApplyShaderProgram leaves the input
            // unbound.
            if (location < 0 && taken < free.size())
            {
                location = static_cast<int>(free[taken++]);
                // ShaderOtherInputs hands this list out; an unfed input has a location but no
                // element to match, so it is left off.
                if (in.usage != GLSHADER_UNFED_INPUT)
                    m_OtherInputs.push_back(
                        GL_OtherInput(GL_UsageKey(in.usage, in.usageIndex), static_cast<uint32_t>(location)));
            }
            // Pushed even when negative, because ApplyShaderProgram pairs this list with
            // m_Code.inputs by index.
            m_InputLocations.push_back(location);
        }
        return true;
    }
    return Host_SetError("translated %s shader failed to compile:\n%s",
                         m_Code.stage == GLSHADER_VERTEX ? "vertex" : "pixel", GLHost_ShaderLog(m_Shader).c_str());
}

// Cuts the tie to the device once; the null device ends a second call. The programs have to go
// too, as they are keyed by this address: a later shader allocated at the same place would
// otherwise find a stale program.
void GLShaderObject::Orphan()
{
    if (!m_pDevice) return;
    m_pDevice->MakeCurrent();
    m_pDevice->ForgetShader(this);
    if (m_Shader) glDeleteShader(m_Shader);
    m_Shader = 0;
    m_pDevice->Unregister(this);
    m_pDevice = nullptr;
}

ULONG GLVertexShader::Release()
{
    ULONG refs = --m_Refs;
    if (refs == 0) delete this;
    return refs;
}

ULONG GLPixelShader::Release()
{
    ULONG refs = --m_Refs;
    if (refs == 0) delete this;
    return refs;
}

HRESULT GLVertexShader::GetDevice(IDirect3DDevice9** device)
{
    if (!device || !m_pDevice) return D3DERR_INVALIDCALL;
    m_pDevice->AddRef();
    *device = m_pDevice;
    return D3D_OK;
}

HRESULT GLPixelShader::GetDevice(IDirect3DDevice9** device)
{
    if (!device || !m_pDevice) return D3DERR_INVALIDCALL;
    m_pDevice->AddRef();
    *device = m_pDevice;
    return D3D_OK;
}

// Makes the state on first use. Code that must not create it, such as UsesShaders and
// ForgetShader, tests m_pShaderState itself.
GLShaderState& GLDevice::Shaders()
{
    if (!m_pShaderState) m_pShaderState = new GLShaderState();
    return *m_pShaderState;
}

void GLDevice::ForgetShader(GLShaderObject* shader)
{
    if (!m_pShaderState) return;
    auto& programs = m_pShaderState->programs;
    for (auto it = programs.begin(); it != programs.end();)
        if (it->first.first == shader || it->first.second == shader)
        {
            if (it->second.program) glDeleteProgram(it->second.program);
            it = programs.erase(it);
        }
        else
            ++it;
}

// Unbinds both shaders; the constant registers stay as they are. Without the check,
// SetVertexShader would create the state just to clear it.
void GLDevice::ResetShaderState()
{
    if (!m_pShaderState) return;
    SetVertexShader(nullptr);
    SetPixelShader(nullptr);
}

void GLDevice::FreeShaderState()
{
    if (!m_pShaderState) return;
    // Must run before the delete: a shader that loses its last reference here calls ForgetShader,
    // which walks the program map. The loop then takes the programs that are left.
    ResetShaderState();
    for (auto& [pair, program] : m_pShaderState->programs)
        if (program.program) glDeleteProgram(program.program);
    delete m_pShaderState;
    m_pShaderState = nullptr;
}

HRESULT GLDevice::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader)
{
    return CreateShader<GLVertexShader, IDirect3DVertexShader9>(this, function, GLSHADER_VERTEX, shader);
}

HRESULT GLDevice::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader)
{
    return CreateShader<GLPixelShader, IDirect3DPixelShader9>(this, function, GLSHADER_PIXEL, shader);
}

HRESULT GLDevice::SetVertexShader(IDirect3DVertexShader9* shader)
{
    auto* s = static_cast<GLVertexShader*>(shader);
    GLShaderState& st = Shaders();
    // AddRef before Release, so that setting the shader already set does not destroy it when the
    // device holds the last reference.
    if (s) s->AddRef();
    if (st.vertexShader) st.vertexShader->Release();
    st.vertexShader = s;
    return D3D_OK;
}

HRESULT GLDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    auto* s = static_cast<GLPixelShader*>(shader);
    GLShaderState& st = Shaders();
    if (s) s->AddRef();
    if (st.pixelShader) st.pixelShader->Release();
    st.pixelShader = s;
    return D3D_OK;
}

// start and count are in registers of 4 floats: start 3 with count 2 writes floats 12 to 19 of the
// stage's block.
HRESULT GLDevice::SetVertexShaderConstantF(UINT start, const float* data, UINT count)
{
    return SetConstants(&Shaders(), GLSHADER_VERTEX, start, data, count, 4, kFloatRegisters,
                        &Shaders().floats[GLSHADER_VERTEX][0][0]);
}

HRESULT GLDevice::SetVertexShaderConstantI(UINT start, const int* data, UINT count)
{
    return SetConstants(&Shaders(), GLSHADER_VERTEX, start, data, count, 4, kIntRegisters,
                        &Shaders().ints[GLSHADER_VERTEX][0][0]);
}

HRESULT GLDevice::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count)
{
    return SetConstants(&Shaders(), GLSHADER_VERTEX, start, data, count, 1, kBoolRegisters,
                        &Shaders().bools[GLSHADER_VERTEX][0]);
}

HRESULT GLDevice::SetPixelShaderConstantF(UINT start, const float* data, UINT count)
{
    return SetConstants(&Shaders(), GLSHADER_PIXEL, start, data, count, 4, kFloatRegisters,
                        &Shaders().floats[GLSHADER_PIXEL][0][0]);
}

HRESULT GLDevice::SetPixelShaderConstantI(UINT start, const int* data, UINT count)
{
    return SetConstants(&Shaders(), GLSHADER_PIXEL, start, data, count, 4, kIntRegisters,
                        &Shaders().ints[GLSHADER_PIXEL][0][0]);
}

HRESULT GLDevice::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count)
{
    return SetConstants(&Shaders(), GLSHADER_PIXEL, start, data, count, 1, kBoolRegisters,
                        &Shaders().bools[GLSHADER_PIXEL][0]);
}

bool GLDevice::UsesShaders() const
{
    return m_pShaderState && m_pShaderState->vertexShader && m_pShaderState->pixelShader;
}

const std::vector<uint32_t>& GLDevice::ShaderOtherInputs() const
{
    static const std::vector<uint32_t> kNone;
    return UsesShaders() ? m_pShaderState->vertexShader->m_OtherInputs : kNone;
}

// UsesShaders must hold before this call, as the state and both shaders are used without a check.
bool GLDevice::ApplyShaderProgram()
{
    GLShaderState& st = *m_pShaderState;
    GLShaderObject* shaders[2] = {st.vertexShader, st.pixelShader};
    // The entry stays even when the build below fails, so later draws with the same pair stop at
    // the program check instead of compiling again.
    auto [it, added] = st.programs.try_emplace({shaders[0], shaders[1]});
    GLShaderProgram& p = it->second;
    if (added)
    {
        const GLuint pixel = PixelShaderFor(*shaders[0], *shaders[1]);
        if (!pixel) return false;
        GLuint program = glCreateProgram();
        glAttachShader(program, shaders[0]->m_Shader);
        glAttachShader(program, pixel);
        // One made for this pair goes with the program.
        if (pixel != shaders[1]->m_Shader) glDeleteShader(pixel);
        const std::vector<GLShaderInput>& inputs = shaders[0]->m_Code.inputs;
        // Attribute bindings take effect at the next link, so they come before glLinkProgram.
        for (size_t i = 0; i < inputs.size(); ++i)
            if (const int location = shaders[0]->m_InputLocations[i]; location >= 0)
                glBindAttribLocation(program, static_cast<GLuint>(location), inputs[i].name.c_str());
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok)
        {
            Host_SetError("vertex and pixel shader do not link:\n%s", GLHost_ProgramLog(program).c_str());
            glDeleteProgram(program);
            return false;
        }
        p.program = program;
        // glUniform1i writes to the program in use, so this one is bound before the samplers are
        // set.
        glUseProgram(program);
        for (int stage = 0; stage < 2; ++stage)
            for (const GLShaderConstant& c : shaders[stage]->m_Code.constants)
            {
                GLint location = glGetUniformLocation(program, c.uniform.c_str());
                // Stored even when -1, to keep the list in step with the constants, which the
                // upload below walks by the same index.
                p.locations[stage].push_back(location);
                // A sampler reads the texture unit numbered like its register, so register 3 gets
                // unit 3. This never changes for a program and is set once here.
                if (c.valueType == GLSHADER_VALUE_SAMPLER && location >= 0)
                    glUniform1i(location, static_cast<GLint>(c.registerIndex));
            }
        p.pixelOffset = glGetUniformLocation(program, "vt_HostPixelOffset");
        p.alphaFunc = glGetUniformLocation(program, "vt_HostAlphaFunc");
        p.alphaRef = glGetUniformLocation(program, "vt_HostAlphaRef");
        ++m_Stats.programsBuilt;
    }
    if (!p.program) return false;
    glUseProgram(p.program);
    ++m_Stats.programBinds;
    // The fixed-function program is bound again by the next draw without shaders.
    m_pProgram = nullptr;
    // Uniform values belong to a program, so each remembers the serial it last saw. If program A
    // was sent serial 5 and B draws at 6, A catches up when it is next used.
    for (int stage = 0; stage < 2; ++stage)
        if (p.constantSerial[stage] != st.serial[stage])
        {
            const auto& constants = shaders[stage]->m_Code.constants;
            for (size_t i = 0; i < constants.size(); ++i)
                UploadConstant(st, stage, constants[i], p.locations[stage][i]);
            p.constantSerial[stage] = st.serial[stage];
        }
    if (p.viewportSerial != m_ViewportSerial)
    {
        float w = static_cast<float>(std::max<DWORD>(1, m_Viewport.Width));
        float h = static_cast<float>(std::max<DWORD>(1, m_Viewport.Height));
        // Normalized device coordinates span 2 units, so 1 / w is half a pixel: 1 / 800 = 0.00125
        // for a width of 800.
        glUniform2f(p.pixelOffset, 1.0f / w, 1.0f / h);
        p.viewportSerial = m_ViewportSerial;
    }
    // The alpha test stays a fixed stage after the pixel shader.
    DWORD func = m_RenderStates[D3DRS_ALPHATESTENABLE] ? m_RenderStates[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS;
    // A disabled test goes out as D3DCMP_ALWAYS. Function and reference are sent on each call, as
    // no serial tracks them.
    glUniform1i(p.alphaFunc, static_cast<GLint>(func));
    // Only the low 8 bits count, and they go out unscaled as 0 to 255: 0x180 becomes 128.
    glUniform1f(p.alphaRef, static_cast<float>(m_RenderStates[D3DRS_ALPHAREF] & 0xFF));
    return true;
}
