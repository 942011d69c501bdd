// Calls the vertex-format, vertex-buffer and buffer built-ins by name as compiled code does, and reads the
// runtime error each call reported (its message and whether it was fatal).
#pragma once

#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Buffer.h"
#include "Files/Graphics_API/VertexBuffer.h"
#include "Files/Graphics_API/VertexFormat.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace VertexCalls
{

inline void Register()
{
    static const bool done = [] {
        VertexFormat_InitFunctions();
        VertexBuffer_InitFunctions();
        Function_Buffer_Init();
        return true;
    }();
    (void)done;
}

inline double Call(const char* name, std::vector<RValue> args = {})
{
    Register();
    return Fixture::CallBuiltin(name, std::move(args)).real;
}

inline RValue R(double d)
{
    return Fixture::Arg(d);
}

// What the last call reported; cleared for the next one.
struct Report
{
    std::string text;
    bool fatal;
};

inline Report TakeReport()
{
    Report r{Fixture::LastError(), g_ErrorAborting};
    Fixture::ClearLastError();
    g_ErrorAborting = false;
    RoomRequest = ROOM_REQUEST_NONE;
    return r;
}

inline ::testing::AssertionResult Reports(const Report& r, const std::string& message, bool fatal)
{
    if (r.text.find(message) == std::string::npos)
        return ::testing::AssertionFailure() << "expected \"" << message << "\", the report is \"" << r.text << "\"";
    if (r.fatal != fatal)
        return ::testing::AssertionFailure() << "\"" << message << "\" was " << (r.fatal ? "" : "not ") << "fatal";
    return ::testing::AssertionSuccess();
}

// A format built through the built-ins from (type, usage) pairs; its id.
inline int32_t MakeFormat(const std::vector<std::pair<int32_t, int32_t>>& elements)
{
    Call("vertex_format_begin");
    for (const auto& [type, usage] : elements)
        Call("vertex_format_add_custom", {R(type), R(usage)});
    return int32_t(Call("vertex_format_end"));
}

// Where every vertex test starts: empty tables, checked writers, no report pending and no dialogs.
inline void StartClean()
{
    Register();
    g_HeadlessNoDialogs = true;
    VertexFormat_Reset();
    VertexBuffer_DeleteAll();
    VertexBuffer_SetWriterMode(true);
    TakeReport();
}

// Drops what the test made and puts back what StartClean changed.
inline void CleanUp()
{
    VertexBuffer_SetWriterMode(true);
    VertexBuffer_DeleteAll();
    VertexFormat_Reset();
    Buffer_DeleteAll();
    TakeReport();
    g_HeadlessNoDialogs = false;
}

class VertexTest : public ::testing::Test
{
protected:
    void SetUp() override { StartClean(); }
    void TearDown() override { CleanUp(); }

    static std::vector<uint8_t> Bytes(int32_t buffer, int32_t offset, int32_t count)
    {
        const CVertexBuffer* b = VertexBuffer_Find(buffer);
        if (b == nullptr || b->m_pData == nullptr) return {};
        return std::vector<uint8_t>(b->m_pData + offset, b->m_pData + offset + count);
    }
};

template <typename... T> std::vector<uint8_t> Floats(T... values)
{
    std::vector<uint8_t> out;
    for (float f : {float(values)...})
    {
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

inline std::vector<uint8_t> Word(uint32_t w)
{
    return {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
}

inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace VertexCalls
