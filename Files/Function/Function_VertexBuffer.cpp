// The vertex-buffer built-ins. The element writers, submit and freeze come in two forms under one name: the
// checked ones validate everything and place each element at its offset in the format; the unchecked ones,
// swapped in by release mode, only append in the order the game writes.
#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/ZVError.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/VertexBuffer.h"
#include "Files/Graphics_API/VertexFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
void Fatal(const char* message)
{
    Error_ShowAction(message, true);
}

// Every argument of these built-ins is a real, or a number of another width that stands for one: a 32- or
// 64-bit integer (as bytecode passes a whole-number literal) or a truth value (as a comparison answers). A
// string, pointer or script object is refused.
bool IsReal(const RValue& value)
{
    return ZVIsNumber(value);
}

bool AllReals(int32_t count, const RValue* arguments)
{
    for (int32_t i = 0; i < count; ++i)
        if (!IsReal(arguments[i])) return false;
    return true;
}

// The shared checks of a built-in whose first argument names a buffer: count, kinds, then the buffer
// (a frozen one refused when asked); null after reporting.
CVertexBuffer* CheckedBuffer(const char* name, int32_t count, RValue* arguments, int32_t expected, bool refuseFrozen,
                             const char* missing)
{
    const std::string prefix = std::string(name) + ": ";
    if (count != expected)
    {
        Fatal((prefix + "Illegal argument count").c_str());
        return nullptr;
    }
    if (!AllReals(count, arguments))
    {
        Fatal((prefix + "Illegal argument type").c_str());
        return nullptr;
    }
    CVertexBuffer* buffer = VertexBuffer_Find(ZVGetIndex(arguments, 0));
    if (buffer == nullptr || (refuseFrozen && buffer->m_Frozen))
    {
        Fatal((prefix + missing).c_str());
        return nullptr;
    }
    return buffer;
}

// The getters' answers for the commonest argument, a finite real in range, without the call; anything else
// goes to the getter itself.
inline float ArgFloat(RValue* arguments, int32_t i)
{
    const double d = arguments[i].val;
    if (arguments[i].Kind() == VALUE_REAL && std::isfinite(d)) [[likely]]
        return float(d);
    return ZVGetFloat(arguments, i);
}

inline int32_t ArgIndex(RValue* arguments, int32_t i)
{
    const double d = arguments[i].val;
    if (arguments[i].Kind() == VALUE_REAL && d > -2147483649.0 && d < 2147483648.0) [[likely]]
        return int32_t(d);
    return ZVGetIndex(arguments, i);
}

void StoreFloats(uint8_t* at, RValue* arguments, int32_t first, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const float f = ArgFloat(arguments, first + i);
        std::memcpy(at + 4 * i, &f, 4);
    }
}

uint32_t ColourWord(RValue* arguments)
{
    return Colour_MakeARGBAlpha(ZVGetUint32(arguments, 1), ArgFloat(arguments, 2));
}

// The low 32 bits of the argument's whole part. A real beyond the 64-bit range has them too, where the getter,
// which goes through a 64-bit integer, reads such a real as 0.
uint32_t LowWord(RValue* arguments, int32_t i)
{
    const double d = arguments[i].val;
    if (arguments[i].Kind() == VALUE_REAL && std::isfinite(d) && std::fabs(d) >= 9223372036854775808.0)
    {
        const double low = std::fmod(std::trunc(d), 4294967296.0);
        return uint32_t(low < 0 ? low + 4294967296.0 : low);
    }
    return ZVGetUint32(arguments, i);
}

void StoreWord(uint8_t* at, uint32_t word)
{
    std::memcpy(at, &word, 4);
}

void StoreBytes(uint8_t* at, RValue* arguments)
{
    for (int32_t i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(ZVGetUint32(arguments, 1 + i));
}

// Checked writers: the buffer must be being written; the element is the first unwritten one of its usage and
// type (or of its type alone for the free-form writers).
uint8_t* CheckedElement(int32_t count, RValue* arguments, int32_t expected, bool anyUsage, int32_t usage, int32_t type)
{
    if (count != expected)
    {
        Fatal("VERTEX BUILDER: Illegal argument count");
        return nullptr;
    }
    if (!AllReals(count, arguments))
    {
        Fatal("VERTEX BUILDER: Illegal argument type");
        return nullptr;
    }
    CVertexBuffer* buffer = VertexBuffer_Find(ZVGetIndex(arguments, 0));
    if (buffer == nullptr || buffer->m_Frozen)
    {
        Fatal("VERTEX BUILDER: Illegal vertex buffer specified.");
        return nullptr;
    }
    if (buffer->m_pWritingFormat == nullptr)
    {
        Fatal("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        return nullptr;
    }
    // Room is made when a vertex starts; asked again inside one, it only grows the block when unchecked
    // writes of release mode moved the write position since.
    if (!VertexBuffer_EnsureVertexRoom(buffer)) return nullptr;
    return anyUsage ? VertexBuffer_FindElementOfType(buffer, type) : VertexBuffer_FindElement(buffer, usage, type);
}

#define VERTEX_BUILTIN(name)                                                                                          \
    void name(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)

VERTEX_BUILTIN(F_VertexPosition)
{
    ZVSetReal(result, 0);
    if (uint8_t* at = CheckedElement(count, arguments, 3, false, VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT2))
        StoreFloats(at, arguments, 1, 2);
}
VERTEX_BUILTIN(F_VertexPosition3D)
{
    ZVSetReal(result, 0);
    if (uint8_t* at = CheckedElement(count, arguments, 4, false, VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT3))
        StoreFloats(at, arguments, 1, 3);
}
VERTEX_BUILTIN(F_VertexColour)
{
    ZVSetReal(result, 0);
    if (uint8_t* at = CheckedElement(count, arguments, 3, false, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR))
        StoreWord(at, ColourWord(arguments));
}
VERTEX_BUILTIN(F_VertexArgb)
{
    ZVSetReal(result, 0);
    if (uint8_t* at = CheckedElement(count, arguments, 2, false, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR))
        StoreWord(at, LowWord(arguments, 1));
}
VERTEX_BUILTIN(F_VertexTexcoord)
{
    ZVSetReal(result, 0);
    if (uint8_t* at = CheckedElement(count, arguments, 3, false, VERTEX_USAGE_TEXCOORD, VERTEX_TYPE_FLOAT2))
        StoreFloats(at, arguments, 1, 2);
}
VERTEX_BUILTIN(F_VertexNormal)
{
    ZVSetReal(result, 0);
    if (uint8_t* at = CheckedElement(count, arguments, 4, false, VERTEX_USAGE_NORMAL, VERTEX_TYPE_FLOAT3))
        StoreFloats(at, arguments, 1, 3);
}
VERTEX_BUILTIN(F_VertexFloat1)
{
    ZVSetReal(result, 0);
    if (uint8_t* at = CheckedElement(count, arguments, 2, true, 0, VERTEX_TYPE_FLOAT1)) StoreFloats(at, arguments, 1, 1);
}
VERTEX_BUILTIN(F_VertexFloat2)
{
    ZVSetReal(result, 0);
    if (uint8_t* at = CheckedElement(count, arguments, 3, true, 0, VERTEX_TYPE_FLOAT2)) StoreFloats(at, arguments, 1, 2);
}
VERTEX_BUILTIN(F_VertexFloat3)
{
    ZVSetReal(result, 0);
    if (uint8_t* at = CheckedElement(count, arguments, 4, true, 0, VERTEX_TYPE_FLOAT3)) StoreFloats(at, arguments, 1, 3);
}
VERTEX_BUILTIN(F_VertexFloat4)
{
    ZVSetReal(result, 0);
    if (uint8_t* at = CheckedElement(count, arguments, 5, true, 0, VERTEX_TYPE_FLOAT4)) StoreFloats(at, arguments, 1, 4);
}
VERTEX_BUILTIN(F_VertexUbyte4)
{
    ZVSetReal(result, 0);
    if (uint8_t* at = CheckedElement(count, arguments, 5, true, 0, VERTEX_TYPE_UBYTE4)) StoreBytes(at, arguments);
}

// Unchecked writers: a short argument list or a buffer that is not being written writes nothing; no report.
// The values are converted before the element's place is taken: converting a script object runs its valueOf,
// which may write the buffer (moving its block) or delete it.
template <int32_t Size> inline void AppendBytes(RValue* arguments, const void* bytes)
{
    if (uint8_t* at = VertexBuffer_AppendElement(ArgIndex(arguments, 0), Size)) std::memcpy(at, bytes, Size);
}

template <int32_t Floats> inline void AppendFloats(int32_t count, RValue* arguments)
{
    if (count < Floats + 1) [[unlikely]]
        return;
    float values[Floats];
    for (int32_t i = 0; i < Floats; ++i)
        values[i] = ArgFloat(arguments, 1 + i);
    AppendBytes<4 * Floats>(arguments, values);
}

VERTEX_BUILTIN(F_VertexPositionFast)
{
    ZVSetReal(result, 0);
    AppendFloats<2>(count, arguments);
}
VERTEX_BUILTIN(F_VertexPosition3DFast)
{
    ZVSetReal(result, 0);
    AppendFloats<3>(count, arguments);
}
VERTEX_BUILTIN(F_VertexColourFast)
{
    ZVSetReal(result, 0);
    if (count < 3) [[unlikely]]
        return;
    const uint32_t word = ColourWord(arguments);
    AppendBytes<4>(arguments, &word);
}
VERTEX_BUILTIN(F_VertexArgbFast)
{
    ZVSetReal(result, 0);
    if (count < 2) [[unlikely]]
        return;
    const uint32_t word = LowWord(arguments, 1);
    AppendBytes<4>(arguments, &word);
}
VERTEX_BUILTIN(F_VertexTexcoordFast)
{
    ZVSetReal(result, 0);
    AppendFloats<2>(count, arguments);
}
VERTEX_BUILTIN(F_VertexNormalFast)
{
    ZVSetReal(result, 0);
    AppendFloats<3>(count, arguments);
}
VERTEX_BUILTIN(F_VertexFloat1Fast)
{
    ZVSetReal(result, 0);
    AppendFloats<1>(count, arguments);
}
VERTEX_BUILTIN(F_VertexFloat2Fast)
{
    ZVSetReal(result, 0);
    AppendFloats<2>(count, arguments);
}
VERTEX_BUILTIN(F_VertexFloat3Fast)
{
    ZVSetReal(result, 0);
    AppendFloats<3>(count, arguments);
}
VERTEX_BUILTIN(F_VertexFloat4Fast)
{
    ZVSetReal(result, 0);
    AppendFloats<4>(count, arguments);
}
VERTEX_BUILTIN(F_VertexUbyte4Fast)
{
    ZVSetReal(result, 0);
    if (count < 5) [[unlikely]]
        return;
    uint8_t bytes[4];
    for (int32_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(ZVGetUint32(arguments, 1 + i));
    AppendBytes<4>(arguments, bytes);
}

bool IsTextureKind(const RValue& value)
{
    switch (value.Kind())
    {
    case VALUE_REAL:
    case VALUE_PTR:
    case VALUE_INT32:
    case VALUE_INT64:
        return true;
    default:
        return false;
    }
}

// The texture argument by its whole value: NaN and the infinities name no texture, and a 64-bit integer keeps
// all its bits, where the getter read NaN as texture 0 and such an integer by its low 32 bits.
int64_t TextureArgument(RValue* arguments, int32_t i)
{
    const RValue& value = arguments[i];
    if (value.Kind() == VALUE_INT64) return value.v64;
    if (value.Kind() == VALUE_REAL) return std::isfinite(value.val) ? Real_ToInt64(value.val) : -1;
    return ZVGetPtrOrInt(arguments, i);
}

VERTEX_BUILTIN(F_VertexSubmit)
{
    ZVSetReal(result, -1.0);
    if (count != 3)
    {
        Fatal("vertex_submit: Illegal argument count");
        return;
    }
    if (!IsReal(arguments[0]) || !IsReal(arguments[1]) || !IsTextureKind(arguments[2]))
    {
        Fatal("vertex_submit: Illegal argument type");
        return;
    }
    const int32_t index = ZVGetIndex(arguments, 0);
    const CVertexBuffer* buffer = VertexBuffer_Find(index);
    if (buffer == nullptr)
    {
        Fatal("vertex_submit: Illegal vertex buffer specified.");
        return;
    }
    if (buffer->m_pContentsFormat == nullptr)
    {
        Fatal("vertex_submit: Must finish with vertex_end() before submitting.");
        return;
    }
    // A kind that is no whole number of 32 bits is none of the five, where its low bits could name one.
    const int32_t kind = ZVFitsInt32(arguments, 1) ? ZVGetInt32(arguments, 1) : 0;
    if (kind < 1 || kind > 5)
    {
        Fatal("vertex_submit: Primitive type error.");
        return;
    }
    VertexBuffer_Submit(index, kind, TextureArgument(arguments, 2));
}

VERTEX_BUILTIN(F_VertexSubmitFast)
{
    ZVSetReal(result, -1.0);
    if (count < 3) return;
    // Unchecked, a kind that is no whole number of 32 bits still names none and draws nothing; the batcher would
    // draw any number it does not know as points.
    if (!ZVFitsInt32(arguments, 1)) return;
    VertexBuffer_Submit(ZVGetIndex(arguments, 0), ZVGetInt32(arguments, 1), TextureArgument(arguments, 2));
}

VERTEX_BUILTIN(F_VertexFreeze)
{
    ZVSetReal(result, -1.0);
    CVertexBuffer* buffer =
        CheckedBuffer("vertex_freeze", count, arguments, 1, true, "Illegal vertex buffer specified.");
    if (buffer == nullptr) return;
    if (buffer->m_pWritingFormat != nullptr)
    {
        Fatal("vertex_freeze: must end the vertex builder first");
        return;
    }
    VertexBuffer_Freeze(buffer);
}

VERTEX_BUILTIN(F_VertexFreezeFast)
{
    ZVSetReal(result, -1.0);
    if (count < 1) return;
    VertexBuffer_Freeze(VertexBuffer_Find(ZVGetIndex(arguments, 0)));
}

VERTEX_BUILTIN(F_VertexCreateBuffer)
{
    ZVSetReal(result, -1.0);
    if (count != 0)
    {
        Fatal("vertex_create_buffer: Illegal argument count");
        return;
    }
    ZVSetReal(result, VertexBuffer_Create(VERTEX_BUFFER_DEFAULT_SIZE));
}

VERTEX_BUILTIN(F_VertexCreateBufferExt)
{
    ZVSetReal(result, -1.0);
    if (count != 1)
    {
        Fatal("vertex_create_buffer: Illegal argument count");
        return;
    }
    if (!IsReal(arguments[0]))
    {
        Fatal("vertex_create_buffer: Illegal argument type");
        return;
    }
    ZVSetReal(result, VertexBuffer_Create(std::max(ZVGetInt32(arguments, 0), VERTEX_BUFFER_MIN_SIZE)));
}

VERTEX_BUILTIN(F_VertexDeleteBuffer)
{
    ZVSetReal(result, -1.0);
    if (CheckedBuffer("vertex_delete_buffer", count, arguments, 1, false, "Invalid vertex buffer specified") ==
        nullptr)
        return;
    VertexBuffer_Delete(ZVGetIndex(arguments, 0));
}

VERTEX_BUILTIN(F_VertexBegin)
{
    ZVSetReal(result, 0);
    CVertexBuffer* buffer =
        CheckedBuffer("vertex_begin", count, arguments, 2, true, "Illegal vertex buffer specified.");
    if (buffer == nullptr) return;
    VertexFormat* format = VertexFormat_Find(ZVGetInt64(arguments, 1));
    if (format == nullptr)
    {
        Fatal("");
        return;
    }
    VertexBuffer_Begin(buffer, format);
}

VERTEX_BUILTIN(F_VertexEnd)
{
    ZVSetReal(result, 0);
    CVertexBuffer* buffer = CheckedBuffer("vertex_end", count, arguments, 1, true, "Illegal vertex buffer specified.");
    if (buffer == nullptr) return;
    if (buffer->m_WrittenMask != 0 || buffer->m_ElementCounter != 0)
    {
        Fatal("vertex_end: Must finish writing vertex before end.");
        return;
    }
    // With nothing being written there is nothing to end: finished contents stay drawable.
    if (buffer->m_pWritingFormat == nullptr) return;
    buffer->m_pContentsFormat = buffer->m_pWritingFormat;
    buffer->m_pWritingFormat = nullptr;
}

VERTEX_BUILTIN(F_VertexGetNumber)
{
    ZVSetReal(result, -1.0);
    const CVertexBuffer* buffer = CheckedBuffer("vertex_get_number", count, arguments, 1, false,
                                                "specified vertex buffer doesn't exists");
    if (buffer != nullptr) ZVSetReal(result, buffer->m_VertexCount);
}

VERTEX_BUILTIN(F_VertexGetBufferSize)
{
    ZVSetReal(result, -1.0);
    const CVertexBuffer* buffer = count >= 1 ? VertexBuffer_Find(ZVGetIndex(arguments, 0)) : nullptr;
    if (buffer == nullptr)
    {
        ZVError("Vertex Buffer index is out of range");
        return;
    }
    ZVSetReal(result, buffer->m_Capacity);
}

// The binary buffer and format arguments of the two creations from a binary buffer; false after reporting.
bool FromBufferArguments(const char* name, int32_t count, RValue* arguments, int32_t expected, IBuffer** binary,
                         VertexFormat** format)
{
    const std::string prefix = std::string(name) + ": ";
    if (count != expected)
    {
        Fatal((prefix + "Illegal argument count").c_str());
        return false;
    }
    if (!AllReals(count, arguments))
    {
        Fatal((prefix + "Illegal argument type").c_str());
        return false;
    }
    *binary = Buffer_GetFromIndex(ZVGetIndex(arguments, 0));
    if (*binary == nullptr)
    {
        Fatal((prefix + "specified buffer doesn't exists").c_str());
        return false;
    }
    *format = VertexFormat_Find(ZVGetInt64(arguments, 1));
    if (*format == nullptr)
    {
        Fatal((prefix + "specified vertex format doesn't exist").c_str());
        return false;
    }
    return true;
}

VERTEX_BUILTIN(F_VertexCreateBufferFromBuffer)
{
    ZVSetReal(result, -1.0);
    IBuffer* binary = nullptr;
    VertexFormat* format = nullptr;
    if (!FromBufferArguments("vertex_create_buffer_from_buffer", count, arguments, 2, &binary, &format)) return;
    const int32_t used = std::clamp(binary->m_UsedSize, 0, std::max(binary->m_Size, 0));
    const int32_t vertices = format->stride > 0 ? used / format->stride : 0;
    ZVSetReal(result, VertexBuffer_CreateFromMemory(format, binary->m_pData, used, VERTEX_BUFFER_MIN_SIZE, vertices));
}

// A number argument by its whole value, NaN and the infinities included.
double NumberOf(const RValue& value)
{
    switch (value.Kind())
    {
    case VALUE_INT32:
        return value.v32;
    case VALUE_INT64:
        return static_cast<double>(value.v64);
    default:
        return value.val;
    }
}

// count bytes of the binary buffer from offset: around its end for a wrap buffer, else up to its end from an
// offset clamped onto one of its bytes (an offset past the end reads the last byte). The offset is the
// argument's whole part however large, a 64-bit integer by its exact value: NaN and the infinities read from
// the start of a wrap buffer, and are clamped as their sign says on any other.
void CopyFromBinary(uint8_t* out, int32_t count, const IBuffer* binary, const RValue& offsetArgument)
{
    const int32_t size = binary->m_Size;
    if (size <= 0 || binary->m_pData == nullptr || count <= 0) return;
    const double offset = NumberOf(offsetArgument);
    if (binary->m_Type == BUFFER_WRAP)
    {
        const double turn = std::isfinite(offset) ? std::fmod(std::trunc(offset), double(size)) : 0.0;
        int32_t at = offsetArgument.Kind() == VALUE_INT64 ? static_cast<int32_t>(offsetArgument.v64 % size)
                                                          : static_cast<int32_t>(turn);
        if (at < 0) at += size;
        int32_t done = 0;
        while (done < count)
        {
            const int32_t n = std::min(count - done, size - at);
            std::memcpy(out + done, binary->m_pData + at, size_t(n));
            done += n;
            at = 0;
        }
        return;
    }
    const int32_t at = Real_ClampInt32(offset, 0, size - 1);
    std::memcpy(out, binary->m_pData + at, size_t(std::min(count, size - at)));
}

VERTEX_BUILTIN(F_VertexCreateBufferFromBufferExt)
{
    const char* name = "vertex_create_buffer_from_buffer_ext";
    ZVSetReal(result, -1.0);
    IBuffer* binary = nullptr;
    VertexFormat* format = nullptr;
    if (!FromBufferArguments(name, count, arguments, 4, &binary, &format)) return;
    // A count beyond the 32-bit range is as many as can be asked for, not the lowest integer.
    const int32_t vertices = Real_ClampInt32(NumberOf(arguments[3]), 0, INT32_MAX);
    const int64_t bytes = int64_t{vertices} * format->stride;
    if (bytes > INT32_MAX)
    {
        Fatal((std::string(name) + ": could not create vertex buffer").c_str());
        return;
    }
    const int32_t index = VertexBuffer_CreateFromMemory(format, nullptr, static_cast<int32_t>(bytes), 0, vertices);
    CopyFromBinary(VertexBuffer_Find(index)->m_pData, static_cast<int32_t>(bytes), binary, arguments[2]);
    ZVSetReal(result, index);
}

struct WriterPair
{
    const char* name;
    TRoutine checked;
    TRoutine unchecked;
};

const WriterPair kWriters[] = {
    {"vertex_position", F_VertexPosition, F_VertexPositionFast},
    {"vertex_position_3d", F_VertexPosition3D, F_VertexPosition3DFast},
    {"vertex_colour", F_VertexColour, F_VertexColourFast},
    {"vertex_argb", F_VertexArgb, F_VertexArgbFast},
    {"vertex_texcoord", F_VertexTexcoord, F_VertexTexcoordFast},
    {"vertex_normal", F_VertexNormal, F_VertexNormalFast},
    {"vertex_float1", F_VertexFloat1, F_VertexFloat1Fast},
    {"vertex_float2", F_VertexFloat2, F_VertexFloat2Fast},
    {"vertex_float3", F_VertexFloat3, F_VertexFloat3Fast},
    {"vertex_float4", F_VertexFloat4, F_VertexFloat4Fast},
    {"vertex_ubyte4", F_VertexUbyte4, F_VertexUbyte4Fast},
    {"vertex_submit", F_VertexSubmit, F_VertexSubmitFast},
    {"vertex_freeze", F_VertexFreeze, F_VertexFreezeFast},
};
} // namespace

void VertexBuffer_InitFunctions()
{
    Function_Add("vertex_create_buffer", F_VertexCreateBuffer, 0, false);
    Function_Add("vertex_create_buffer_ext", F_VertexCreateBufferExt, 1, false);
    Function_Add("vertex_delete_buffer", F_VertexDeleteBuffer, 1, false);
    Function_Add("vertex_begin", F_VertexBegin, 2, false);
    Function_Add("vertex_end", F_VertexEnd, 1, false);
    Function_Add("vertex_position", F_VertexPosition, 3, false);
    Function_Add("vertex_position_3d", F_VertexPosition3D, 4, false);
    Function_Add("vertex_colour", F_VertexColour, 3, false);
    Function_Add("vertex_argb", F_VertexArgb, 2, false);
    Function_Add("vertex_texcoord", F_VertexTexcoord, 3, false);
    Function_Add("vertex_normal", F_VertexNormal, 4, false);
    Function_Add("vertex_float1", F_VertexFloat1, 2, false);
    Function_Add("vertex_float2", F_VertexFloat2, 3, false);
    Function_Add("vertex_float3", F_VertexFloat3, 4, false);
    Function_Add("vertex_float4", F_VertexFloat4, 5, false);
    Function_Add("vertex_ubyte4", F_VertexUbyte4, 5, false);
    Function_Add("vertex_submit", F_VertexSubmit, 3, false);
    Function_Add("vertex_freeze", F_VertexFreeze, 1, false);
    Function_Add("vertex_get_number", F_VertexGetNumber, 1, false);
    Function_Add("vertex_get_buffer_size", F_VertexGetBufferSize, 1, false);
    Function_Add("vertex_create_buffer_from_buffer", F_VertexCreateBufferFromBuffer, 2, false);
    Function_Add("vertex_create_buffer_from_buffer_ext", F_VertexCreateBufferFromBufferExt, 4, false);
}

void VertexBuffer_SetWriterMode(bool checked)
{
    for (const WriterPair& writer : kWriters)
        Function_Replace(writer.name, checked ? writer.checked : writer.unchecked);
}
