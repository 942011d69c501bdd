// The shader table read from the SHDR chunk, and the pending and current shader with the upload of the
// built-in uniforms when a shader becomes current.
#include "Files/Graphics_API/Shader.h"

#include "Files/Base/Container.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Lights.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstring>
#include <vector>

namespace
{
CShader** s_ppShaders = nullptr;
int32_t s_Count = 0;
CShader* s_pPending = nullptr;
CShader* s_pCurrent = nullptr;
bool s_Dirty = false;

char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// A text of the entry: offset 0 is none; any other offset must name a terminated text in the container.
bool EntryText(const uint8_t* field, const char** out)
{
    const uint32_t offset = Container_ReadU32(field);
    *out = offset != 0 ? Container_Text(offset) : nullptr;
    return offset == 0 || *out != nullptr;
}

// A blob of the entry: offset 0 is none; the bytes it names must lie in the container.
bool EntryBlob(uint32_t offset, uint32_t size, const uint8_t** out)
{
    *out = offset != 0 ? Container_At(offset, size) : nullptr;
    return offset == 0 || *out != nullptr;
}

// Decodes one entry and adds its shader; false when the entry does not fit in the container, or when the entry,
// its attribute names and the texts compiled from it run the allowance out.
bool LoadEntry(uint32_t offset, ContainerAllowance* allowance)
{
    const uint8_t* e = Container_At(offset, 44);
    if (e == nullptr) return false;
    const char* name = nullptr;
    const char* texts[8] = {};
    if (!EntryText(e, &name)) return false;
    for (int i = 0; i < 8; ++i)
        if (!EntryText(e + 8 + 4 * i, &texts[i])) return false;
    const uint32_t kindWord = Container_ReadU32(e + 4);
    const uint32_t attributeCount = Container_ReadU32(e + 40);
    if (attributeCount > g_Container.size / 4) return false;
    // An entry is read, and its sources compiled, for each list slot that names it.
    uint64_t charge = 44 + 4ull * attributeCount;
    for (const char* text : texts)
        if (text != nullptr) charge += std::strlen(text) + 1;
    if (!allowance->Charge(charge, "the shader entries")) return false;
    uint64_t at = uint64_t(offset) + 44;
    const uint8_t* attributes = attributeCount > 0 ? Container_At(uint32_t(at), attributeCount * 4) : nullptr;
    if (attributeCount > 0 && attributes == nullptr) return false;
    std::vector<uint32_t> attributeOffsets(attributeCount);
    for (uint32_t i = 0; i < attributeCount; ++i)
    {
        attributeOffsets[i] = Container_ReadU32(attributes + 4 * i);
        // Offset 0 is no name, as for every text of the entry; each name is read as often as attributes name it.
        const char* attribute = attributeOffsets[i] != 0 ? Container_Text(attributeOffsets[i]) : "";
        if (attribute == nullptr || !allowance->Charge(std::strlen(attribute), "the shader attribute names"))
            return false;
    }
    at += 4ull * attributeCount;
    const uint8_t* blobs[6] = {};
    int32_t blobSizes[4] = {};
    if (kindWord & 0x80000000u)
    {
        const uint8_t* version = at < g_Container.size ? Container_At(uint32_t(at), 4) : nullptr;
        if (version == nullptr) return false;
        const int32_t v = Container_ReadI32(version);
        at += 4;
        const int32_t pairs = v >= 2 ? 6 : v >= 1 ? 4 : 0;
        const uint8_t* fields = pairs > 0 && at < g_Container.size ? Container_At(uint32_t(at), 8 * pairs) : nullptr;
        if (pairs > 0 && fields == nullptr) return false;
        for (int32_t b = 0; b < pairs; ++b)
        {
            const uint32_t blobOffset = Container_ReadU32(fields + 8 * b);
            const uint32_t blobSize = Container_ReadU32(fields + 8 * b + 4);
            // Only the first four sizes are kept; the last two blobs are known by their offsets alone.
            if (!EntryBlob(blobOffset, b < 4 ? blobSize : 0, &blobs[b])) return false;
            if (b < 4) blobSizes[b] = static_cast<int32_t>(blobSize);
        }
    }
    CShader* shader = Shader_Add(name, static_cast<int32_t>(kindWord & 0x7FFFFFFFu), texts, blobs, blobSizes,
                                 static_cast<int32_t>(attributeCount), attributeOffsets.data());
    if (!NativeShader_Compile(shader) && shader->errorText == nullptr)
    {
        RunnerConsole.Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                             name != nullptr ? name : "");
        shader->errorText = CopyText("Invalid shader");
        // Nothing was compiled; the failure is reported as the vertex shader's.
        shader->errorStage = 0;
    }
    return true;
}

void ApplyLights()
{
    const CShader* s = s_pCurrent;
    const uint32_t ambient = g_LightTables.ambientColour;
    const float ambientColour[4] = {float(ambient & 0xFF) / 255.0f, float((ambient >> 8) & 0xFF) / 255.0f,
                                    float((ambient >> 16) & 0xFF) / 255.0f, float(ambient >> 24) / 255.0f};
    NativeShader_SetUniformFArray(s->uniformAmbientColour, 4, ambientColour);
    NativeShader_SetUniformFArray(s->uniformLightsDirection, 32, &g_LightTables.direction[0][0]);
    // A light that is not enabled reaches the shader black.
    float colours[8][4];
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 4; ++c)
            colours[i][c] = g_LightTables.colour[i][c] * g_LightTables.enabled[i];
    NativeShader_SetUniformFArray(s->uniformLightsColour, 32, &colours[0][0]);
    NativeShader_SetUniformFArray(s->uniformLightsPosRange, 32, &g_LightTables.posRange[0][0]);
    NativeShader_SetUniformB(s->uniformLightingEnabled, 1, g_LightTables.lighting ? 1.0f : 0.0f, 0, 0, 0);
}
} // namespace

void Shader_FreeAll()
{
    bool wasCurrent = false;
    for (int32_t i = 0; i < s_Count; ++i)
    {
        CShader* shader = s_ppShaders[i];
        if (shader == nullptr) continue;
        if (shader == s_pCurrent) wasCurrent = true;
        NativeShader_Free(shader->native);
        MemoryManager::Free(shader->errorText);
        MemoryManager::Free(shader->attributeNames);
        MemoryManager::Free(shader);
    }
    MemoryManager::Free(s_ppShaders);
    s_ppShaders = nullptr;
    s_Count = 0;
    // The records are gone: no shader may stay selected.
    s_pPending = s_pCurrent = nullptr;
    s_Dirty = false;
    if (wasCurrent)
    {
        if (g_pD3DDevice != nullptr) NativeShader_Apply(nullptr);
        g_BaseTextureStage = 0;
    }
}

bool Shader_Load(uint8_t* data, uint32_t size, uint8_t*)
{
    Shader_FreeAll();
    const int32_t count = Container_ListCount(data, size);
    if (count < 0)
    {
        Container_Error("the shader list does not fit in its chunk");
        return false;
    }
    ContainerAllowance allowance(g_Container.size);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = Container_ReadU32(data + 4 + 4 * i);
        if (offset == 0) continue;
        if (!LoadEntry(offset, &allowance))
        {
            if (!allowance.Spent()) Container_Error("shader %d does not fit in the container", i);
            Shader_FreeAll();
            return false;
        }
    }
    return true;
}

CShader* Shader_Add(const char* name, int32_t kind, const char* const texts[8], const uint8_t* const blobs[6],
                    const int32_t blobSizes[4], int32_t attributeCount, const uint32_t* attributeOffsets)
{
    auto* shader = static_cast<CShader*>(MemoryManager::Alloc(sizeof(CShader), __FILE__, __LINE__, true));
    shader->index = s_Count;
    shader->name = name;
    shader->kind = kind;
    for (int i = 0; i < 4; ++i)
        shader->texts[i] = texts[i];
    shader->vertexSource = texts[4];
    shader->fragmentSource = texts[5];
    shader->texts2[0] = texts[6];
    shader->texts2[1] = texts[7];
    for (int i = 0; i < 6; ++i)
        shader->blobs[i] = blobs[i];
    for (int i = 0; i < 4; ++i)
        shader->blobSizes[i] = blobSizes[i];
    shader->attributeCount = attributeCount;
    if (attributeCount > 0)
    {
        shader->attributeNames = static_cast<const char**>(
            MemoryManager::Alloc(sizeof(char*) * size_t(attributeCount), __FILE__, __LINE__, true));
        for (int32_t i = 0; i < attributeCount; ++i)
            shader->attributeNames[i] = Container_Text(attributeOffsets[i]);
    }
    shader->baseTextureRegister = shader->uniformMatrices = shader->uniformLightsDirection =
        shader->uniformLightsPosRange = shader->uniformLightsColour = shader->uniformAmbientColour =
            shader->uniformLightingEnabled = -1;
    MemoryManager::SetLength(&s_ppShaders, sizeof(CShader*) * size_t(s_Count + 1), __FILE__, __LINE__);
    s_ppShaders[s_Count++] = shader;
    return shader;
}

int32_t Shader_Count()
{
    return s_Count;
}

CShader* Shader_Data(int32_t index)
{
    return index >= 0 && index < s_Count ? s_ppShaders[index] : nullptr;
}

bool Shader_Exists(int32_t index)
{
    return Shader_Data(index) != nullptr;
}

int32_t Shader_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_Count; ++i)
        if (s_ppShaders[i] != nullptr && s_ppShaders[i]->name != nullptr &&
            std::strcmp(s_ppShaders[i]->name, name) == 0)
            return i;
    return -1;
}

void Shader_SetPending(CShader* shader)
{
    s_pPending = shader;
    s_Dirty = shader != s_pCurrent;
}

CShader* Shader_GetPending()
{
    return s_pPending;
}

CShader* Shader_GetCurrent()
{
    return s_pCurrent;
}

bool Shader_IsDirty()
{
    return s_Dirty;
}

void Shader_UploadMatrices()
{
    if (s_pCurrent == nullptr) return;
    // The matrix set is stored in the uniform's order: view, projection, world, world-view, world-view-projection.
    NativeShader_SetUniformMatrixArray(s_pCurrent->uniformMatrices, 5, &g_Matrices[0].m[0][0]);
}

void Shader_CommitState()
{
    FlushVertexBatch();
    s_pCurrent = s_pPending;
    s_Dirty = false;
    NativeShader_Apply(s_pCurrent);
    if (s_pCurrent == nullptr)
    {
        g_BaseTextureStage = 0;
        return;
    }
    Shader_UploadMatrices();
    g_BaseTextureStage = s_pCurrent->baseTextureRegister;
    ApplyLights();
}

void Shader_RestoreDevice()
{
    if (s_pCurrent == nullptr || s_pCurrent->errorText != nullptr) return;
    FlushVertexBatch();
    NativeShader_Apply(s_pCurrent);
    Shader_UploadMatrices();
    g_BaseTextureStage = s_pCurrent->baseTextureRegister;
    ApplyLights();
}
