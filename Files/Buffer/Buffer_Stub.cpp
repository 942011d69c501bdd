// Stand-in for the buffer table until the buffer built-ins land: buffers by index in a plain array.
#include "Files/Buffer/IBuffer.h"

#include <cstddef>
#include <vector>

namespace
{
std::vector<IBuffer*> s_Buffers;
}

IBuffer* Buffer_GetFromIndex(int32_t index)
{
    if (index < 0 || size_t(index) >= s_Buffers.size()) return nullptr;
    return s_Buffers[size_t(index)];
}

int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment)
{
    auto* buffer = new IBuffer(size, type, alignment);
    for (size_t i = 0; i < s_Buffers.size(); ++i)
    {
        if (s_Buffers[i] != nullptr) continue;
        s_Buffers[i] = buffer;
        return int32_t(i);
    }
    s_Buffers.push_back(buffer);
    return int32_t(s_Buffers.size() - 1);
}

void Buffer_Delete(int32_t index)
{
    IBuffer* buffer = Buffer_GetFromIndex(index);
    if (buffer == nullptr) return;
    delete buffer;
    s_Buffers[size_t(index)] = nullptr;
}
