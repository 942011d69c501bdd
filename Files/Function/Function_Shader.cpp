// The shader built-ins: selecting shaders, finding and setting their uniforms, and binding textures to
// sampler stages. Each checks its arguments and hands the work to the shader module.
#include "Files/Function/Function_Graphics_Args.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Textures.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"

#include <cmath>
#include <vector>

namespace
{
// A real, or a number of another width that stands for one: a 32- or 64-bit integer (as bytecode passes a
// whole-number literal) or a truth value (as a comparison answers).
bool IsReal(const RValue* arguments, int32_t i)
{
    return ZVIsNumber(arguments[i]);
}

void Report(const char* message)
{
    Error_ShowAction(message, false);
}

// The shader named by argument 0, after the argument checks; null after reporting.
CShader* ShaderArgument(int32_t argumentCount, RValue* arguments, int32_t expectedCount, const char* countMessage,
                        bool stringSecond)
{
    if (argumentCount != expectedCount)
    {
        Report(countMessage);
        return nullptr;
    }
    if (!IsReal(arguments, 0) || (stringSecond && arguments[1].Kind() != VALUE_STRING))
    {
        Report("Illegal argument type");
        return nullptr;
    }
    CShader* shader = Shader_Data(ZVGetIndex(arguments, 0));
    if (shader == nullptr) Report("Illegal shader handle");
    return shader;
}

// The reals of the first row of an array argument; false (reported) for a non-array or an empty array.
bool ArrayArgument(int32_t argumentCount, RValue* arguments, std::vector<double>* values)
{
    if (argumentCount < 2 || !IsReal(arguments, 0) || arguments[1].Kind() != VALUE_ARRAY)
    {
        Report("Illegal argument type");
        return false;
    }
    // Held while its values are read: the game's variables reach a built-in as bare copies, and a value's
    // conversion (a script object's valueOf) may free the array the variable held.
    RValue held = arguments[1];
    const RefArray* array = held.pRefArray;
    if (array != nullptr)
    {
        held.pRefArray->refCount += 1;
        for (int32_t i = 0; array->rowCount > 0 && i < array->pRows[0].length; ++i)
            values->push_back(ZVGetReal(array->pRows[0].pData, i));
        RValueRelease(&held);
    }
    if (values->empty())
    {
        Report("Illegal array count");
        return false;
    }
    return true;
}

// Setters write into the shader that draws next: queued drawing keeps the old values.
void BeforeSetting()
{
    FlushVertexBatch();
    if (Shader_GetPending() != Shader_GetCurrent()) Shader_CommitState();
}

// A texture argument by its whole value: NaN and the infinities name no texture (-1) and a 64-bit integer keeps
// all its bits, where the pointer-or-integer getter reads NaN as the first texture and such an integer by its
// low 32 bits. Other kinds (a pointer, a 32-bit integer) go through that getter.
intptr_t TextureOfArgument(RValue* arguments, int32_t i)
{
    const RValue& value = arguments[i];
    if (value.Kind() == VALUE_INT64) return static_cast<intptr_t>(value.v64);
    if (value.Kind() == VALUE_REAL && !std::isfinite(value.val)) return -1;
    return ZVGetPtrOrInt(arguments, i);
}

// The device texture of a texture value: a slot in use, or a texture-page entry whose texture is in use.
DeviceTexture* TextureOfValue(intptr_t value)
{
    if (value >= INT32_MIN && value <= INT32_MAX && Texture_Exists(static_cast<int32_t>(value)))
        return Texture_GetDeviceTexture(static_cast<int32_t>(value));
    const TexturePageEntry* entry = TPage_FromHandle(value);
    return entry != nullptr && Texture_Exists(TexturePage_Slot(entry))
               ? Texture_GetDeviceTexture(TexturePage_Slot(entry))
               : nullptr;
}

GRAPHICS_BUILTIN(F_ShaderSet)
{
    ZVSetReal(result, -1);
    if (argumentCount != 1)
    {
        Report("shader_set: Illegal argument count");
        return;
    }
    if (!IsReal(arguments, 0))
    {
        Report("Illegal argument type");
        return;
    }
    // -1 selects no shader; a real that is no whole number of 32 bits (NaN, an infinity) names none.
    const bool whole = ZVFitsInt32(arguments, 0);
    const int32_t index = ZVGetInt32(arguments, 0);
    CShader* shader = nullptr;
    if (!whole || index != -1)
    {
        shader = whole ? Shader_Data(index) : nullptr;
        if (shader == nullptr)
        {
            Report("Illegal shader handle");
            return;
        }
    }
    Shader_SetPending(shader);
    if (Shader_GetPending() != Shader_GetCurrent()) Shader_CommitState();
}

GRAPHICS_BUILTIN(F_ShaderReset)
{
    ZVSetReal(result, -1);
    if (argumentCount != 0)
    {
        Report("shader_reset: Illegal argument count");
        return;
    }
    FlushVertexBatch();
    Shader_SetPending(nullptr);
    if (Shader_IsDirty()) Shader_CommitState();
}

GRAPHICS_BUILTIN(F_ShaderIsCompiled)
{
    ZVSetReal(result, 0);
    CShader* shader = ShaderArgument(argumentCount, arguments, 1, "shader_is_compiled: Illegal argument count", false);
    if (shader != nullptr) ZVSetBool(result, shader->errorText == nullptr);
}

GRAPHICS_BUILTIN(F_ShaderGetUniform)
{
    ZVSetReal(result, -1);
    CShader* shader = ShaderArgument(argumentCount, arguments, 2, "shader_get_uniform: Illegal argument count", true);
    if (shader != nullptr) ZVSetReal(result, NativeShader_FindUniform(shader, ZVGetString(arguments, 1)));
}

GRAPHICS_BUILTIN(F_ShaderGetSamplerIndex)
{
    ZVSetReal(result, -1);
    CShader* shader =
        ShaderArgument(argumentCount, arguments, 2, "shader_get_sampler_index: Illegal argument count", true);
    if (shader != nullptr) ZVSetReal(result, NativeShader_FindSampler(shader, ZVGetString(arguments, 1)));
}

// shader_set_uniform_i and _f: a handle and one to four values.
bool UniformValues(int32_t argumentCount, RValue* arguments, const char* countMessage, double values[4])
{
    if (argumentCount < 2 || argumentCount > 5)
    {
        Report(countMessage);
        return false;
    }
    for (int32_t i = 0; i < argumentCount; ++i)
        if (!IsReal(arguments, i))
        {
            Report("Illegal argument type");
            return false;
        }
    for (int32_t i = 1; i < argumentCount; ++i)
        values[i - 1] = ZVGetReal(arguments, i);
    return true;
}

GRAPHICS_BUILTIN(F_ShaderSetUniformI)
{
    ZVSetReal(result, -1);
    double v[4] = {};
    if (!UniformValues(argumentCount, arguments, "shader_set_uniform_i: Illegal argument count", v)) return;
    BeforeSetting();
    NativeShader_SetUniformI(ZVGetIndex(arguments, 0), argumentCount - 1, v[0], v[1], v[2], v[3]);
}

GRAPHICS_BUILTIN(F_ShaderSetUniformF)
{
    ZVSetReal(result, -1);
    double v[4] = {};
    if (!UniformValues(argumentCount, arguments, "shader_set_uniform_f: Illegal argument count", v)) return;
    BeforeSetting();
    NativeShader_SetUniformF(ZVGetIndex(arguments, 0), argumentCount - 1, v[0], v[1], v[2], v[3]);
}

int32_t TruncateToInt(double value)
{
    const double t = std::trunc(value);
    return t > -2147483649.0 && t < 2147483648.0 ? static_cast<int32_t>(t) : 0;
}

GRAPHICS_BUILTIN(F_ShaderSetUniformIArray)
{
    ZVSetReal(result, -1);
    std::vector<double> values;
    if (!ArrayArgument(argumentCount, arguments, &values)) return;
    std::vector<int32_t> data;
    for (double v : values)
        data.push_back(TruncateToInt(v));
    BeforeSetting();
    NativeShader_SetUniformIArray(ZVGetIndex(arguments, 0), static_cast<int32_t>(data.size()), data.data());
}

GRAPHICS_BUILTIN(F_ShaderSetUniformFArray)
{
    ZVSetReal(result, -1);
    std::vector<double> values;
    if (!ArrayArgument(argumentCount, arguments, &values)) return;
    std::vector<float> data(values.begin(), values.end());
    BeforeSetting();
    NativeShader_SetUniformFArray(ZVGetIndex(arguments, 0), static_cast<int32_t>(data.size()), data.data());
}

GRAPHICS_BUILTIN(F_ShaderSetUniformMatrix)
{
    ZVSetReal(result, -1);
    if (argumentCount < 1 || !IsReal(arguments, 0))
    {
        Report("Illegal argument type");
        return;
    }
    BeforeSetting();
    D3DMATRIX world;
    GetTransformMatrix(MATRIX_WORLD, &world);
    NativeShader_SetUniformMatrixArray(ZVGetIndex(arguments, 0), 1, &world.m[0][0]);
}

GRAPHICS_BUILTIN(F_ShaderSetUniformMatrixArray)
{
    ZVSetReal(result, -1);
    if (argumentCount != 2)
    {
        Report("shader_set_uniform_matrix: Illegal argument count");
        return;
    }
    std::vector<double> values;
    if (!ArrayArgument(argumentCount, arguments, &values)) return;
    if (values.size() < 16)
    {
        Report("Illegal array count");
        return;
    }
    const size_t matrices = values.size() / 16;
    std::vector<float> data(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(matrices * 16));
    BeforeSetting();
    NativeShader_SetUniformMatrixArray(ZVGetIndex(arguments, 0), static_cast<int32_t>(matrices), data.data());
}

GRAPHICS_BUILTIN(F_ShadersAreSupported)
{
    ZVSetReal(result, 0);
    if (argumentCount != 0)
    {
        Report("shaders_are_supported: Illegal argument count");
        return;
    }
    ZVSetBool(result, Display_ShadersSupported());
}

GRAPHICS_BUILTIN(F_TextureSetStage)
{
    ZVSetReal(result, -1);
    if (argumentCount != 2)
    {
        Report("texture_set_stage: Illegal argument count");
        return;
    }
    const uint32_t textureKind = arguments[1].Kind();
    if (!IsReal(arguments, 0) || (textureKind != VALUE_REAL && textureKind != VALUE_PTR && textureKind != VALUE_INT32 &&
                                  textureKind != VALUE_INT64))
    {
        Report("Illegal argument type");
        return;
    }
    // A stage that is no whole number of 32 bits (NaN, an infinity) names none, as one below 0 does.
    const int32_t stage = ZVGetIndex(arguments, 0);
    if (stage < 0 || stage > 8) return;
    const intptr_t texture = TextureOfArgument(arguments, 1);
    FlushVertexBatch();
    if (texture >= INT32_MIN && texture <= INT32_MAX && Texture_Exists(static_cast<int32_t>(texture)))
        Graphics_SetTexture(stage, Texture_GetDeviceTexture(static_cast<int32_t>(texture)));
    else if (texture < Texture_GetCount())
        Graphics_SetTexture(stage, nullptr);
    else if (DeviceTexture* device = TextureOfValue(texture))
        Graphics_SetTexture(stage, device);
}

void TexelSize(RValue* result, int32_t argumentCount, RValue* arguments, bool width)
{
    ZVSetReal(result, 1);
    if (argumentCount < 1) return;
    const intptr_t value = TextureOfArgument(arguments, 0);
    if (value == -1) return;
    if (const DeviceTexture* texture = TextureOfValue(value))
        ZVSetReal(result, 1.0 / (width ? texture->Width() : texture->Height()));
}

GRAPHICS_BUILTIN(F_TextureGetTexelWidth)
{
    TexelSize(result, argumentCount, arguments, true);
}

GRAPHICS_BUILTIN(F_TextureGetTexelHeight)
{
    TexelSize(result, argumentCount, arguments, false);
}
} // namespace

void Shader_InitFunctions()
{
    Function_Add("shader_set", F_ShaderSet, 1, true);
    Function_Add("shader_reset", F_ShaderReset, 1, true);
    Function_Add("shader_is_compiled", F_ShaderIsCompiled, 1, true);
    Function_Add("shader_get_uniform", F_ShaderGetUniform, 2, true);
    Function_Add("shader_get_sampler_index", F_ShaderGetSamplerIndex, 2, true);
    Function_Add("shader_set_uniform_i", F_ShaderSetUniformI, -1, true);
    Function_Add("shader_set_uniform_f", F_ShaderSetUniformF, -1, true);
    Function_Add("shader_set_uniform_i_array", F_ShaderSetUniformIArray, 2, true);
    Function_Add("shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2, true);
    Function_Add("shader_set_uniform_matrix", F_ShaderSetUniformMatrix, 1, true);
    Function_Add("shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, 2, true);
    Function_Add("shaders_are_supported", F_ShadersAreSupported, 0, true);
    Function_Add("texture_set_stage", F_TextureSetStage, 2, true);
    Function_Add("texture_get_texel_width", F_TextureGetTexelWidth, 1, true);
    Function_Add("texture_get_texel_height", F_TextureGetTexelHeight, 1, true);
}
