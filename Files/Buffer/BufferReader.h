// Typed reads of a saved stream that stop at the first failure: every later read fails too, so a reader of
// a short or damaged stream checks ok once, after a block, instead of after every value.
#pragma once

#include "Files/Base/RValue.h"
#include "Files/Buffer/IBuffer.h"

#include <cmath>
#include <cstdint>

struct CBufferReader
{
    IBuffer* buffer;
    bool ok = true;

    double Item(int32_t type)
    {
        RValue value{};
        if (!ok || buffer->Read(type, &value) != 0 || value.Kind() != VALUE_REAL)
        {
            ok = false;
            return 0.0;
        }
        return value.val;
    }
    int32_t S32() { return int32_t(std::trunc(Item(BUFFER_S32))); }
    uint32_t U32() { return uint32_t(static_cast<int64_t>(Item(BUFFER_U32))); }
    float F32() { return float(Item(BUFFER_F32)); }
    double F64() { return Item(BUFFER_F64); }
    bool Flag() { return Item(BUFFER_S32) != 0.0; }
    // A new text in engine memory, or null (and the reader failed).
    char* Text()
    {
        if (!ok) return nullptr;
        char* text = buffer->ReadString();
        if (text == nullptr) ok = false;
        return text;
    }
    int64_t Remaining() const { return int64_t(buffer->m_Size) - int64_t(buffer->m_Position); }
};
