// Compiling a shader's two sources for the device, its list of uniforms, binding it, and the uniform
// setters, which write the registers of the current shader's constants.
#include "Files/Graphics_API/Shader.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Object/Event_Main.h"
#include "Host/D3DX/D3DX.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

namespace
{
// Room for the prefixed copy of a name in FindUniform, terminator included.
constexpr int32_t kUniformNameBuffer = 1024;

// The copy comes from MemoryManager, so it has to go back through MemoryManager::Free, as
// NativeShader_Free does for the uniform names.
char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// A real truncated toward zero to int32; what does not fit gives 0.
int32_t Truncate(double value)
{
    const double t = std::trunc(value);
    // The bounds are tested on the truncated value, so -2147483648.0 still passes and 2147483648.0
    // does not. A NaN fails both comparisons and gives 0 as well. For example, -2.7 gives -2 and
    // 3e9 gives 0.
    return t > -2147483649.0 && t < 2147483648.0 ? static_cast<int32_t>(t) : 0;
}

// The uniform a setter acts on: the current shader must have it, in the kind of register the setter writes.
// Registers of each kind are numbered apart, so writing another kind at the uniform's number would change
// whatever uniform holds that register; a sampler has no constant registers at all.
const ShaderUniform* SetterUniform(int32_t index, D3DXREGISTER_SET set)
{
    // Callers read Shader_GetCurrent() and its native part again without a check, relying on a
    // non-null answer from here.
    const CShader* current = Shader_GetCurrent();
    if (index < 0 || current == nullptr || current->native == nullptr || index >= current->native->uniformCount ||
        g_pD3DDevice == nullptr)
        return nullptr;
    const ShaderUniform* u = &current->native->uniforms[index];
    return u->registerSet == set ? u : nullptr;
}

// Derived from the element type for SetArray. BOOL is a plain int and cannot be told from int32_t
// here, so NativeShader_SetUniformB names D3DXRS_BOOL itself.
template <class T> constexpr D3DXREGISTER_SET kRegisterSet = std::is_same_v<T, float> ? D3DXRS_FLOAT4 : D3DXRS_INT4;

// The uniform of the same name and shape in the other stage, null when that stage declares none: a value the game
// sets reaches both stages that read it, where the lookup by name gives the vertex shader's alone.
const ShaderUniform* Twin(const ShaderUniform& u)
{
    // No null check: the uniform passed in came from SetterUniform, which has already checked the
    // current shader and its native part.
    const NativeShader* native = Shader_GetCurrent()->native;
    for (int32_t i = 0; i < native->uniformCount; ++i)
    {
        const ShaderUniform& other = native->uniforms[i];
        // The register number and count are left out of the comparison, because each stage numbers
        // its registers on its own and may use fewer of them. Write takes both from the target it
        // is writing.
        if (other.stage != u.stage && other.registerSet == u.registerSet && other.columns == u.columns &&
            other.rows == u.rows && std::strcmp(other.name, u.name) == 0)
            return &other;
    }
    return nullptr;
}

// Writes up to that many registers of the data into the uniform and its twin, each no further than its own
// registers (those after it belong to other uniforms); whether the uniform itself was written.
template <class T> bool Write(const ShaderUniform& u, const T* data, int64_t registers)
{
    // Called once for each stage's uniform, so that start, count and device call all follow the
    // target and not the uniform the caller named.
    auto write = [data, registers](const ShaderUniform& target)
    {
        const auto start = static_cast<UINT>(target.registerIndex);
        // For example, a 4 x 4 matrix offers 4 registers, but a uniform given only 3 of them gets
        // 3. The fourth would land in the next uniform.
        const auto count = static_cast<UINT>(std::min<int64_t>(registers, target.registerCount));
        const bool vertex = target.stage == 1;
        if constexpr (std::is_same_v<T, float>)
            return SUCCEEDED(vertex ? g_pD3DDevice->SetVertexShaderConstantF(start, data, count)
                                    : g_pD3DDevice->SetPixelShaderConstantF(start, data, count));
        else if (target.registerSet == D3DXRS_BOOL)
            return SUCCEEDED(vertex ? g_pD3DDevice->SetVertexShaderConstantB(start, data, count)
                                    : g_pD3DDevice->SetPixelShaderConstantB(start, data, count));
        else
            return SUCCEEDED(vertex ? g_pD3DDevice->SetVertexShaderConstantI(start, data, count)
                                    : g_pD3DDevice->SetPixelShaderConstantI(start, data, count));
    };
    const bool written = write(u);
    // The twin's result is dropped: the caller learns only about the uniform it asked for.
    if (const ShaderUniform* twin = Twin(u)) write(*twin);
    return written;
}

// Values laid out in registers of four components, a row's worth at a time (see the array setters).
template <class T> bool SetArray(int32_t index, int32_t count, const T* data)
{
    const ShaderUniform* u = SetterUniform(index, kRegisterSet<T>);
    if (u == nullptr || data == nullptr || count <= 0) return false;
    // Four-component vectors in full groups of four already have the register layout, so the
    // caller's data is written without a copy.
    if (u->columns == 4 && u->rows == 1 && count % 4 == 0) return Write(*u, data, count / 4);
    const int32_t columns = std::clamp(u->columns, 1, 4);
    const int32_t rows = std::max(u->rows, 1);
    const int32_t perElement = columns * rows;
    // Rounds up, so a last element given only in part still gets its registers, with zeros for the
    // rest. With four columns and one row, 6 values give (6 + 3) / 4 = 2 elements.
    const int32_t elements = (count + perElement - 1) / perElement;
    const int32_t registers = elements * rows;
    std::vector<T> block(static_cast<size_t>(registers) * 4, T{});
    // Value i goes to register i / columns, component i % columns. In a 3 x 3 matrix, value 5 goes
    // to register 1, component 2, which is block[6].
    for (int32_t i = 0; i < count; ++i)
        block[static_cast<size_t>(i / columns) * 4 + static_cast<size_t>(i % columns)] = data[i];
    // For shaders of kind 1 each square matrix is transposed within its own registers. Starting c
    // at r + 1 swaps each pair once; visiting both halves would swap everything back. In the first
    // 3 x 3 matrix, block[1] changes places with block[4].
    if (rows >= 2 && rows == columns && Shader_GetCurrent()->kind == 1)
        for (int32_t e = 0; e < elements; ++e)
            for (int32_t r = 0; r < rows; ++r)
                for (int32_t c = r + 1; c < rows; ++c)
                    std::swap(block[static_cast<size_t>(e * rows + r) * 4 + static_cast<size_t>(c)],
                              block[static_cast<size_t>(e * rows + c) * 4 + static_cast<size_t>(r)]);
    return Write(*u, block.data(), registers);
}

// Takes over the message buffer and releases it. The error text left on the shader is what makes
// NativeShader_Apply show the error instead of binding.
void ReportCompileFailure(CShader* shader, uint8_t stage, ID3DXBuffer* messages, HRESULT result)
{
    if (messages != nullptr)
    {
        const auto* text = static_cast<const char*>(messages->GetBufferPointer());
        // Copied before the release below, because the text lives inside the message buffer.
        shader->errorText = CopyText(text != nullptr ? text : "");
        RunnerConsole.Output(stage == 0 ? "Error in vertex shader \"%s\":\n\n %s\n"
                                        : "Error in fragment shader \"%s\"\n\n %s\n",
                             shader->name != nullptr ? shader->name : "", shader->errorText);
        messages->Release();
    }
    else
        shader->errorText = CopyText("D3DXCompile failed - result\n");
    shader->errorStage = stage;
}

// Compiles one source; the code buffer on success, null after reporting the failure.
ID3DXBuffer* CompileStage(CShader* shader, uint8_t stage, ID3DXConstantTable** table)
{
    const char* source = stage == 0 ? shader->vertexSource : shader->fragmentSource;
    // Asks for the profile the device itself supports, so the code compiled here suits the device
    // that will create the shader.
    const char* profile =
        stage == 0 ? D3DXGetVertexShaderProfile(g_pD3DDevice) : D3DXGetPixelShaderProfile(g_pD3DDevice);
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* messages = nullptr;
    const HRESULT hr = D3DXCompileShader(source, static_cast<UINT>(std::strlen(source)), nullptr, nullptr, "main",
                                         profile, 0, &code, &messages, table);
    // Any message, warnings included, counts as a failure.
    if (FAILED(hr) || messages != nullptr)
    {
        // A compile that only gave warnings has also produced code, which is dropped here. Its
        // constant table stays in the caller's NativeShader and is released by NativeShader_Free.
        if (code != nullptr) code->Release();
        ReportCompileFailure(shader, stage, messages, hr);
        return nullptr;
    }
    return code;
}

// The device refused the compiled code: reported as the device layer reports its failures.
bool ReportCreateFailure(CShader* shader, uint8_t stage, HRESULT hr)
{
    char text[64];
    std::snprintf(text, sizeof text,
                  stage == 0 ? "CreateVertexShader failed - %08x\n" : "CreatePixelShader failed - %08x\n",
                  static_cast<uint32_t>(hr));
    RunnerConsole.Output("%s", text);
    Display_ReportHostError(stage == 0 ? "CreateVertexShader" : "CreatePixelShader");
    // The text is copied because the buffer is local, while the shader keeps its error for later
    // calls of NativeShader_Apply.
    shader->errorText = CopyText(text);
    shader->errorStage = stage;
    return false;
}

// Returns the first match. The vertex shader's uniforms come first in the list, so they win over
// pixel shader uniforms of the same name.
int32_t FindByName(const NativeShader* native, const char* name, bool samplersOnly)
{
    for (int32_t i = 0; i < native->uniformCount; ++i)
        if ((!samplersOnly || native->uniforms[i].registerSet == D3DXRS_SAMPLER) &&
            std::strcmp(native->uniforms[i].name, name) == 0)
            return i;
    return -1;
}

// The uniform of a name: the compiled code may carry the name with a leading underscore, and that form wins. A
// name too long for the prefixed copy is looked up only as given.
int32_t FindUniform(CShader* shader, const char* name, bool samplersOnly)
{
    // A shader without a native part, such as one that failed to compile, has no uniforms and
    // answers -1 to every name.
    if (shader == nullptr || shader->native == nullptr || name == nullptr) return -1;
    // The longest name let through has 1022 characters: with the underscore and the terminator it
    // fills the 1024 bytes exactly, so the prefixed name is never cut short and matched as
    // another.
    if (std::strlen(name) < kUniformNameBuffer - 1)
    {
        char prefixed[kUniformNameBuffer];
        std::snprintf(prefixed, sizeof prefixed, "_%s", name);
        const int32_t found = FindByName(shader->native, prefixed, samplersOnly);
        if (found >= 0) return found;
    }
    return FindByName(shader->native, name, samplersOnly);
}

void FillUniform(ShaderUniform* u, ID3DXConstantTable* table, D3DXHANDLE handle, uint8_t stage)
{
    D3DXCONSTANT_DESC d{};
    // On input this is the number of descriptions d has room for.
    UINT count = 1;
    table->GetConstantDesc(handle, &d, &count);
    // The name is the list's own copy, freed with it, while the handle below still belongs to the
    // constant table and is good only as long as that table is held.
    u->name = CopyText(d.Name != nullptr ? d.Name : "");
    u->handle = handle;
    u->stage = stage;
    u->registerIndex = static_cast<int32_t>(d.RegisterIndex);
    u->registerCount = static_cast<int32_t>(d.RegisterCount);
    u->parameterClass = static_cast<int32_t>(d.Class);
    u->parameterType = static_cast<int32_t>(d.Type);
    u->bytes = static_cast<int32_t>(d.Bytes);
    u->columns = static_cast<int32_t>(d.Columns);
    u->rows = static_cast<int32_t>(d.Rows);
    // Counts the components of one element, so a 4 x 4 matrix gives 16 however long its array is.
    u->size = u->columns * u->rows;
    u->elements = static_cast<int32_t>(d.Elements);
    u->registerSet = static_cast<uint8_t>(d.RegisterSet);
}

// Counts by asking for top-level constants by number until the table returns none. A null table
// counts as empty.
int32_t CountConstants(ID3DXConstantTable* table)
{
    int32_t count = 0;
    while (table != nullptr && table->GetConstant(nullptr, static_cast<UINT>(count)) != nullptr)
        ++count;
    return count;
}
} // namespace

// Also used on a half-built object when a compile fails, which is why each interface is tested
// before its release. The uniform count is still 0 then, so no names are freed.
void NativeShader_Free(NativeShader* native)
{
    if (native == nullptr) return;
    if (native->vertexShader) native->vertexShader->Release();
    if (native->vertexConstants) native->vertexConstants->Release();
    if (native->pixelShader) native->pixelShader->Release();
    if (native->pixelConstants) native->pixelConstants->Release();
    for (int32_t i = 0; i < native->uniformCount; ++i)
        MemoryManager::Free(native->uniforms[i].name);
    MemoryManager::Free(native->uniforms);
    MemoryManager::Free(native);
}

// Builds the vertex shader, then the pixel shader, then the uniform list, and stops at the first
// failure, so errorText and errorStage describe that one stage. Missing or empty sources return
// false without setting an error text.
bool NativeShader_Compile(CShader* shader)
{
    if (shader->vertexSource == nullptr || shader->vertexSource[0] == 0 || shader->fragmentSource == nullptr ||
        shader->fragmentSource[0] == 0)
        return false;
    // The object must start zeroed, because NativeShader_Free relies on null pointers and a zero
    // count for whatever has not been made yet.
    auto* native = static_cast<NativeShader*>(MemoryManager::Alloc(sizeof(NativeShader), __FILE__, __LINE__, true));
    ID3DXBuffer* code = CompileStage(shader, 0, &native->vertexConstants);
    if (code == nullptr)
    {
        NativeShader_Free(native);
        return false;
    }
    HRESULT hr =
        g_pD3DDevice->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &native->vertexShader);
    // The device keeps its own copy of the code, so the buffer can go whether or not the creation
    // succeeded.
    code->Release();
    if (FAILED(hr))
    {
        NativeShader_Free(native);
        return ReportCreateFailure(shader, 0, hr);
    }
    code = CompileStage(shader, 1, &native->pixelConstants);
    if (code == nullptr)
    {
        NativeShader_Free(native);
        return false;
    }
    hr = g_pD3DDevice->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &native->pixelShader);
    code->Release();
    if (FAILED(hr))
    {
        NativeShader_Free(native);
        return ReportCreateFailure(shader, 1, hr);
    }
    // Attached only once both stages exist, so a failed compile never leaves a partial object on
    // the shader. It has to come before NativeShader_BuildUniforms, which works through
    // shader->native.
    shader->native = native;
    NativeShader_BuildUniforms(shader);
    return true;
}

// Lays both stages out in one array, vertex uniforms first, and then looks up the built-in ones.
// An index into this array is what the setters take.
void NativeShader_BuildUniforms(CShader* shader)
{
    NativeShader* native = shader->native;
    const int32_t vertexCount = CountConstants(native->vertexConstants);
    const int32_t pixelCount = CountConstants(native->pixelConstants);
    native->uniformCount = vertexCount + pixelCount;
    // At least one entry is allocated, so a shader without uniforms still has a valid array.
    native->uniforms = static_cast<ShaderUniform*>(MemoryManager::Alloc(
        sizeof(ShaderUniform) * size_t(std::max(native->uniformCount, 1)), __FILE__, __LINE__, true));
    for (int32_t i = 0; i < vertexCount; ++i)
        FillUniform(&native->uniforms[i], native->vertexConstants,
                    native->vertexConstants->GetConstant(nullptr, static_cast<UINT>(i)), 1);
    // Pixel uniforms follow the vertex ones: with 3 vertex and 2 pixel constants they take indices
    // 3 and 4.
    for (int32_t i = 0; i < pixelCount; ++i)
        FillUniform(&native->uniforms[vertexCount + i], native->pixelConstants,
                    native->pixelConstants->GetConstant(nullptr, static_cast<UINT>(i)), 0);
    // The lookups need the list filled in. This one stores a sampler register, while those below
    // store indices into the list; a name not found gives -1.
    shader->baseTextureRegister = NativeShader_FindSampler(shader, "vt_BaseTexture");
    shader->uniformMatrices = NativeShader_FindUniform(shader, "vt_Matrices");
    shader->uniformLightsDirection = NativeShader_FindUniform(shader, "vt_Lights_Direction");
    shader->uniformLightsPosRange = NativeShader_FindUniform(shader, "vt_Lights_PosRange");
    shader->uniformLightsColour = NativeShader_FindUniform(shader, "vt_Lights_Colour");
    shader->uniformAmbientColour = NativeShader_FindUniform(shader, "vt_AmbientColour");
    shader->uniformLightingEnabled = NativeShader_FindUniform(shader, "vt_LightingEnabled");
}

int32_t NativeShader_FindUniform(CShader* shader, const char* name)
{
    return FindUniform(shader, name, false);
}

// Only a sampler has a sampler register: a uniform of another kind of the name is passed over.
int32_t NativeShader_FindSampler(CShader* shader, const char* name)
{
    const int32_t index = FindUniform(shader, name, true);
    // The lookup gives a place in the list, which is turned into the register number here.
    return index >= 0 ? shader->native->uniforms[index].registerIndex : -1;
}

// Binds both stages together. A null shader unbinds both; a shader with an error text, or with no
// native part, leaves the device's shaders as they were.
void NativeShader_Apply(CShader* shader)
{
    if (g_pD3DDevice == nullptr) return;
    if (shader == nullptr)
    {
        g_pD3DDevice->SetVertexShader(nullptr);
        g_pD3DDevice->SetPixelShader(nullptr);
        return;
    }
    if (shader->errorText != nullptr)
    {
        // The event type is changed only while the error is reported, so that it is shown as a
        // shader error, and is put back for the event still running.
        const int32_t eventType = g_EventType;
        g_EventType = EVENT_KIND_SHADER;
        g_pShaderErrorName = shader->name;
        g_ShaderErrorFragment = shader->errorStage == 1;
        Error_ShowAction(shader->errorText, true);
        g_EventType = eventType;
        return;
    }
    if (shader->native == nullptr) return;
    g_pD3DDevice->SetVertexShader(shader->native->vertexShader);
    g_pD3DDevice->SetPixelShader(shader->native->pixelShader);
}

bool NativeShader_SetUniformB(int32_t index, int32_t count, double x, double y, double z, double w)
{
    const ShaderUniform* u = SetterUniform(index, D3DXRS_BOOL);
    if (u == nullptr) return false;
    const double in[4] = {x, y, z, w};
    BOOL values[4] = {};
    // A count outside 0 to 4 is clamped, so the loop stays within the four arguments.
    for (int32_t i = 0; i < std::clamp(count, 0, 4); ++i)
        values[i] = Truncate(in[i]);
    return Write<BOOL>(*u, values, 1);
}

bool NativeShader_SetUniformI(int32_t index, int32_t count, double x, double y, double z, double w)
{
    const ShaderUniform* u = SetterUniform(index, D3DXRS_INT4);
    if (u == nullptr) return false;
    const double in[4] = {x, y, z, w};
    // Components past the count stay zero and are still sent, as a register is written whole.
    int32_t values[4] = {};
    for (int32_t i = 0; i < std::clamp(count, 0, 4); ++i)
        values[i] = Truncate(in[i]);
    return Write(*u, values, 1);
}

bool NativeShader_SetUniformF(int32_t index, int32_t count, double x, double y, double z, double w)
{
    const ShaderUniform* u = SetterUniform(index, D3DXRS_FLOAT4);
    if (u == nullptr) return false;
    const double in[4] = {x, y, z, w};
    // The register is replaced whole: a count of 2 with x = 0.5 and y = 1 sends 0.5, 1, 0, 0, and
    // does not keep the old z and w.
    float values[4] = {};
    for (int32_t i = 0; i < std::clamp(count, 0, 4); ++i)
        values[i] = static_cast<float>(in[i]);
    return Write(*u, values, 1);
}

// The count is in single values, not in registers or elements; SetArray works out the registers
// from the uniform's shape.
bool NativeShader_SetUniformIArray(int32_t index, int32_t count, const int32_t* data)
{
    return SetArray(index, count, data);
}

bool NativeShader_SetUniformFArray(int32_t index, int32_t count, const float* data)
{
    return SetArray(index, count, data);
}

// The count here is in matrices, and data must hold 16 floats for each. Unlike SetArray, this
// takes four full registers per matrix whatever the uniform's shape.
bool NativeShader_SetUniformMatrixArray(int32_t index, int32_t matrixCount, const float* data)
{
    const ShaderUniform* u = SetterUniform(index, D3DXRS_FLOAT4);
    if (u == nullptr || data == nullptr || matrixCount <= 0) return false;
    // Working on a copy leaves the caller's data unchanged and lets the transpose below read from
    // the untouched source.
    std::vector<float> values(data, data + static_cast<size_t>(matrixCount) * 16);
    // Shaders of kind 1 get each 4 x 4 matrix transposed: data[1], in row 0 and column 1, goes to
    // values[4], and data[4] goes to values[1].
    if (u->rows == 4 && u->columns == 4 && Shader_GetCurrent()->kind == 1)
        for (int32_t m = 0; m < matrixCount; ++m)
            for (int32_t r = 0; r < 4; ++r)
                for (int32_t c = 0; c < 4; ++c)
                    values[static_cast<size_t>(m * 16 + c * 4 + r)] = data[m * 16 + r * 4 + c];
    // The product is widened before multiplying, so a large matrix count cannot overflow. Write
    // then cuts it to the registers the uniform has.
    return Write(*u, values.data(), int64_t{matrixCount} * 4);
}
