// Buffer operations beyond typed writes and reads: peek and poke, ranges, files, Base64, copies, fills and
// the byte-stream buffer.
#include "Files/Buffer/IBuffer.h"

#include "Files/Runtime/LoadSave.h"
#include "Platform/Assert.h"
#include "Platform/Base64.h"
#include "Platform/MemoryManager.h"
#include "Platform/TextUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const char* const kFile = "Files/Buffer/IBuffer_Ops";
constexpr int64_t kTurnBlockBytes = 64 * 1024;

// The bytes of a value as a buffer stores it; false for types that cannot be stored this way. Texts point
// into the value (with the terminator for type 11).
bool FormBytes(int32_t type, const RValue* value, uint8_t bytes[8], const uint8_t** source, int32_t* count)
{
    *source = bytes;
    *count = Buffer_TypeSize(type);
    switch (type)
    {
    case BUFFER_STRING:
    case BUFFER_TEXT:
    {
        if (value->Kind() != VALUE_STRING) return false;
        const char* text = RValueStringPtr(value);
        if (text == nullptr) text = "";
        const size_t length = std::strlen(text);
        if (length > size_t(INT32_MAX - 1)) return false;
        *source = reinterpret_cast<const uint8_t*>(text);
        *count = int32_t(length) + (type == BUFFER_STRING ? 1 : 0);
        return true;
    }
    default:
        return BufferItem_Encode(type, value, bytes);
    }
}

void SetReal(RValue* value, double d)
{
    if (RValue_CanOwn(value)) RValueRelease(value);
    value->kind = VALUE_REAL;
    value->flags = 0;
    value->val = d;
}

// The bytes of a range that lie in a buffer of bufferSize bytes: one past the end is empty, where holding the
// offset at the last byte would take that byte, and one begun before the start ends where it ends.
int32_t ClippedRange(int32_t bufferSize, int32_t offset, int32_t size, int32_t* start)
{
    *start = int32_t(std::clamp<int64_t>(offset, 0, bufferSize));
    const int64_t end = size < 0 ? bufferSize : std::min<int64_t>(int64_t(offset) + size, bufferSize);
    return int32_t(std::max<int64_t>(end - *start, 0));
}

int32_t Modulo(int64_t value, int32_t size)
{
    int64_t r = value % size;
    return int32_t(r < 0 ? r + size : r);
}
} // namespace

void IBuffer::Peek(int32_t offset, int32_t type, RValue* value)
{
    SetReal(value, 0.0);
    const int32_t count = Buffer_TypeSize(type);
    if (offset < 0 || count == 0 || m_Size <= 0) return;
    uint8_t bytes[8] = {};
    if (m_Type == BUFFER_WRAP)
    {
        for (int32_t i = 0; i < count; ++i)
            bytes[i] = m_pData[Modulo(int64_t(offset) + i, m_Size)];
    }
    else
    {
        if (int64_t(offset) > int64_t(m_Size) - count) return;
        std::memcpy(bytes, m_pData + offset, size_t(count));
    }
    // A peek answers a real: the bits of a 64-bit integer are not one.
    if (type != BUFFER_U64) BufferItem_Decode(type, bytes, value);
}

void IBuffer::Poke(int32_t offset, int32_t type, const RValue* value)
{
    if (offset < 0 || m_Size <= 0 || type == BUFFER_U64) return;
    uint8_t bytes[8] = {};
    const uint8_t* source;
    int32_t count;
    if (!FormBytes(type, value, bytes, &source, &count) || count <= 0) return;
    if (m_Type == BUFFER_WRAP)
    {
        const int32_t start = Modulo(offset, m_Size);
        for (int32_t i = 0; i < count; ++i)
            m_pData[Modulo(int64_t(start) + i, m_Size)] = source[i];
        NoteUsed(int32_t(std::min<int64_t>(int64_t(start) + count, m_Size)));
        return;
    }
    if (int64_t(offset) + count > m_Size) return;
    std::memcpy(m_pData + offset, source, size_t(count));
    NoteUsed(offset + count);
}

bool IBuffer::ExtractRange(uint8_t** out, int32_t* outSize, int32_t offset, int32_t size, bool wraps)
{
    *out = nullptr;
    *outSize = 0;
    if (m_Size <= 0) return false;
    int32_t start;
    int32_t length;
    if (wraps)
    {
        start = Modulo(offset, m_Size);
        length = size < 0 ? m_Size : size;
    }
    else
        length = ClippedRange(m_Size, offset, size, &start);
    auto* copy = static_cast<uint8_t*>(MemoryManager::Alloc(length > 0 ? size_t(length) : 1, kFile, __LINE__, true));
    if (wraps)
    {
        for (int32_t done = 0; done < length;)
        {
            const int32_t at = Modulo(int64_t(start) + done, m_Size);
            const int32_t piece = std::min(length - done, m_Size - at);
            std::memcpy(copy + done, m_pData + at, size_t(piece));
            done += piece;
        }
    }
    else if (length > 0)
    {
        std::memcpy(copy, m_pData + start, size_t(length));
    }
    *out = copy;
    *outSize = length;
    return true;
}

int32_t Buffer_CopyMemory(IBuffer* buffer, const void* sourceMemory, int32_t sourceLength, int32_t sourceOffset,
                          int32_t count, int32_t destinationOffset, bool grow, bool destinationWraps,
                          bool sourceWraps)
{
    if (buffer == nullptr || sourceMemory == nullptr || sourceLength <= 0) return -1;
    const auto* source = static_cast<const uint8_t*>(sourceMemory);
    if (count < 0) count = sourceLength;
    if (sourceWraps)
    {
        // A range past the end continues at 0, as often as the count asks.
        sourceOffset = Modulo(sourceOffset, sourceLength);
        if (int64_t(sourceOffset) + count <= sourceLength) sourceWraps = false;
    }
    else
    {
        // An offset at or past the end names no byte of the source: nothing is copied, not its last byte.
        if (sourceOffset < 0) sourceOffset = 0;
        if (sourceOffset > sourceLength) sourceOffset = sourceLength;
        if (count > sourceLength - sourceOffset) count = sourceLength - sourceOffset;
    }
    if (!grow)
    {
        if (buffer->m_Size <= 0) return -1;
        if (destinationWraps)
            destinationOffset = Modulo(destinationOffset, buffer->m_Size);
        else
        {
            if (destinationOffset < 0) destinationOffset = 0;
            if (destinationOffset >= buffer->m_Size) return -1;
            if (count > buffer->m_Size - destinationOffset) count = buffer->m_Size - destinationOffset;
        }
    }
    else
    {
        if (destinationOffset < 0) destinationOffset = 0;
        if (int64_t(destinationOffset) + count > buffer->m_Size)
        {
            if (int64_t(destinationOffset) + count > INT32_MAX - 1024) return -1;
            buffer->Resize(destinationOffset + count);
        }
        if (destinationWraps && buffer->m_Size > 0) destinationOffset = Modulo(destinationOffset, buffer->m_Size);
    }
    if (buffer->m_Size <= 0) return destinationOffset;
    // Round a wrap destination more than once, every byte is written again on the next turn, so only the last
    // turn stays: the copy starts there, and a copy of the 32-bit range into a buffer of a few bytes ends at once.
    if (destinationWraps && count > buffer->m_Size)
    {
        const int32_t skip = count - buffer->m_Size;
        destinationOffset = Modulo(int64_t(destinationOffset) + skip, buffer->m_Size);
        sourceOffset = sourceWraps ? Modulo(int64_t(sourceOffset) + skip, sourceLength) : sourceOffset + skip;
        count = buffer->m_Size;
    }
    // A small source gone round many times is read from a block of its whole turns from the offset on: the
    // block repeats as the source does, so the copy goes in pieces of the block, not of a few bytes each.
    std::vector<uint8_t> turns;
    if (sourceWraps && sourceLength < kTurnBlockBytes && count > sourceLength)
    {
        const int64_t wanted = (int64_t(count) + sourceLength - 1) / sourceLength * sourceLength;
        turns.resize(size_t(std::min<int64_t>(wanted, kTurnBlockBytes / sourceLength * sourceLength)));
        for (size_t i = 0; i < turns.size(); ++i)
            turns[i] = source[(sourceOffset + int64_t(i)) % sourceLength];
        source = turns.data();
        sourceLength = int32_t(turns.size());
        sourceOffset = 0;
    }

    const bool wrapsAtAll = destinationWraps || sourceWraps;
    int32_t remaining = count;
    while (remaining > 0)
    {
        int32_t piece = remaining;
        if (wrapsAtAll)
        {
            piece = std::min(piece, buffer->m_Size - destinationOffset);
            piece = std::min(piece, sourceLength - sourceOffset);
        }
        std::memmove(buffer->m_pData + destinationOffset, source + sourceOffset, size_t(piece));
        remaining -= piece;
        destinationOffset += piece;
        sourceOffset += piece;
        const int32_t end = destinationOffset;
        int32_t used = std::max(end, buffer->m_UsedSize);
        buffer->m_UsedSize = std::min(used, buffer->m_Size);
        if (destinationWraps && destinationOffset >= buffer->m_Size) destinationOffset = 0;
        if (sourceWraps && sourceOffset >= sourceLength) sourceOffset = 0;
    }
    return destinationOffset;
}

bool IBuffer::InsertData(const void* memory, int32_t length, int32_t sourceOffset, int32_t count,
                         int32_t destinationOffset)
{
    return Buffer_CopyMemory(this, memory, length, sourceOffset, count, destinationOffset,
                             m_Type == BUFFER_GROW || m_Size == 0, m_Type == BUFFER_WRAP, false) >= 0;
}

int32_t IBuffer::WriteBytes(const void* memory, int32_t elementSize, int32_t count)
{
    const int64_t total64 = int64_t(elementSize) * count;
    if (total64 <= 0 || memory == nullptr || total64 > INT32_MAX - 1024) return 0;
    int32_t total = int32_t(total64);
    const auto* bytes = static_cast<const uint8_t*>(memory);
    if (m_Type == BUFFER_GROW)
    {
        if (m_Position < 0) m_Position = 0;
        if (int64_t(m_Position) + total > m_Size)
        {
            if (int64_t(m_Position) + total > INT32_MAX - 1024) return 0;
            Resize(m_Position + total);
        }
    }
    if (m_Type == BUFFER_WRAP)
    {
        if (m_Size <= 0) return 0;
        int32_t at = Modulo(m_Position, m_Size);
        for (int32_t done = 0; done < total;)
        {
            const int32_t piece = std::min(total - done, m_Size - at);
            std::memcpy(m_pData + at, bytes + done, size_t(piece));
            done += piece;
            at += piece;
            NoteUsed(at);
            if (at >= m_Size) at = 0;
        }
        m_Position = at;
        return total;
    }
    if (m_Position < 0 || m_Position >= m_Size) return 0;
    total = std::min(total, m_Size - m_Position);
    std::memcpy(m_pData + m_Position, bytes, size_t(total));
    m_Position += total;
    NoteUsed(m_Position);
    return total;
}

int32_t IBuffer::ReadBytes(void* memory, int32_t elementSize, int32_t count)
{
    const int64_t total64 = int64_t(elementSize) * count;
    if (total64 <= 0 || memory == nullptr || m_Size <= 0) return 0;
    auto* bytes = static_cast<uint8_t*>(memory);
    if (m_Type == BUFFER_WRAP)
    {
        const int32_t total = int32_t(std::min<int64_t>(total64, INT32_MAX));
        int32_t at = Modulo(m_Position, m_Size);
        for (int32_t done = 0; done < total;)
        {
            const int32_t piece = std::min(total - done, m_Size - at);
            std::memcpy(bytes + done, m_pData + at, size_t(piece));
            done += piece;
            at += piece;
            if (at >= m_Size) at = 0;
        }
        m_Position = at;
        return total;
    }
    if (m_Position < 0 || m_Position >= m_Size) return 0;
    const int32_t total = int32_t(std::min<int64_t>(total64, m_Size - m_Position));
    std::memcpy(bytes, m_pData + m_Position, size_t(total));
    m_Position += total;
    return total;
}

bool IBuffer::Save(const char* fileName, int32_t offset, int32_t size)
{
    if (fileName == nullptr) return false;
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    ExtractRange(&bytes, &length, offset, size, false);
    const bool saved = LoadSave_WriteFile(fileName, bytes, length);
    MemoryManager::Free(bytes);
    return saved;
}

bool IBuffer::Load(const char* fileName, int32_t sourceOffset, int32_t size, int32_t destinationOffset)
{
    if (fileName == nullptr || IsWebAddress(fileName)) return false;
    int32_t length = 0;
    void* bytes = LoadSave_ReadFile(fileName, &length);
    if (bytes == nullptr) return false;
    InsertData(bytes, length, sourceOffset, size, destinationOffset);
    MemoryManager::Free(bytes);
    return true;
}

bool IBuffer::Base64Encode(RValue* out, int32_t offset, int32_t size)
{
    ZV_ASSERT(out != nullptr, "the encoded text has somewhere to go");
    // A string counts its characters in 32 bits: the text of a range over 1.5 GiB is refused before any copy.
    int32_t start = 0;
    if (m_Size > 0 && (int64_t(ClippedRange(m_Size, offset, size, &start)) + 2) / 3 * 4 > INT32_MAX) return false;
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    ExtractRange(&bytes, &length, offset, size, false);
    auto* text = static_cast<char*>(MemoryManager::Alloc(size_t(4) * size_t(length) / 3 + 4, kFile, __LINE__, true));
    Base64_Encode(bytes != nullptr ? bytes : reinterpret_cast<const uint8_t*>(""), length, text);
    if (RValue_CanOwn(out)) RValueRelease(out);
    ZVCreateString(out, text);
    MemoryManager::Free(text);
    MemoryManager::Free(bytes);
    return true;
}

bool IBuffer::Base64Decode(const char* text, int32_t destinationOffset, int32_t size)
{
    if (text == nullptr) return false;
    const size_t textLength = std::strlen(text);
    if (textLength > size_t(INT32_MAX / 3)) return false;
    const int32_t blockLength = int32_t(3 * textLength / 4) + 4;
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(blockLength), kFile, __LINE__, true));
    Base64_Decode(text, blockLength, block, false);
    InsertData(block, blockLength, 0, size, destinationOffset);
    MemoryManager::Free(block);
    return true;
}

void IBuffer::Copy(int32_t sourceOffset, int32_t size, IBuffer* destination, int32_t destinationOffset)
{
    ZV_ASSERT(destination != nullptr, "a copy names the buffer it goes to");
    Buffer_CopyMemory(destination, m_pData, m_Size, sourceOffset, size, destinationOffset,
                      destination->m_Type == BUFFER_GROW || destination->m_Size == 0,
                      destination->m_Type == BUFFER_WRAP, m_Type == BUFFER_WRAP);
}

void IBuffer::Fill(int32_t offset, int32_t size, int32_t type, const RValue* value, int32_t stride, bool zeroGaps)
{
    ZV_ASSERT(value != nullptr, "a fill has a value to fill with");
    if (m_Size <= 0 || type == BUFFER_U64) return;
    uint8_t bytes[8] = {};
    const uint8_t* source;
    int32_t valueLength;
    if (!FormBytes(type, value, bytes, &source, &valueLength) || valueLength <= 0) return;
    if (size < 0) size = m_Size;
    const bool wraps = m_Type == BUFFER_WRAP;
    if (wraps)
        offset = Modulo(offset, m_Size);
    else
    {
        if (offset < 0 || offset >= m_Size) return;
        size = std::min(size, m_Size - offset);
    }
    const int64_t end = int64_t(offset) + size;
    const int64_t a = m_Alignment;
    auto alignUp = [a](int64_t p) { return (p + a - 1) / a * a; };
    auto put = [&](int64_t at, uint8_t byte) { m_pData[wraps ? Modulo(at, m_Size) : int32_t(at)] = byte; };

    int64_t position = offset;
    int64_t nextValue = stride > 0 ? offset : alignUp(offset);
    // Round a wrap buffer more than once, every byte is written again on the next turn, so only the last turn
    // stays. Values repeat every period bytes: the walk starts at the last value place that leaves a whole turn
    // to go, and a fill of billions of bytes round a small buffer ends at once with the same bytes.
    if (wraps && zeroGaps && end - nextValue > m_Size)
    {
        const int64_t period = stride > 0 ? stride : alignUp(valueLength);
        nextValue += (end - m_Size - nextValue) / period * period;
        position = nextValue;
    }
    while (position < end)
    {
        if (position == nextValue)
        {
            int64_t length = valueLength;
            if (stride > 0 && length > stride) length = stride;
            if (position + length > end)
            {
                // Too little room for one more value: the rest is a gap.
                nextValue = end;
                continue;
            }
            for (int64_t i = 0; i < length; ++i)
                put(position + i, source[i]);
            position += length;
            nextValue = stride > 0 ? nextValue + stride : alignUp(position);
            continue;
        }
        const int64_t gapEnd = std::min(nextValue > position ? nextValue : end, end);
        if (zeroGaps)
            for (int64_t p = position; p < gapEnd; ++p)
                put(p, 0);
        position = gapEnd;
    }
    // Only bytes the fill wrote count as used: a fill of none leaves the mark where it was.
    if (end > offset) NoteUsed(int32_t(std::min<int64_t>(wraps && end > m_Size ? m_Size : end, m_Size)));
}

void IBuffer::MD5(RValue* out, int32_t offset, int32_t size)
{
    Buffer_Digest(this, out, offset, size, false);
}

void IBuffer::SHA1(RValue* out, int32_t offset, int32_t size)
{
    Buffer_Digest(this, out, offset, size, true);
}

int32_t Buffer_Fast::WriteItem(int32_t type, const RValue* value)
{
    if (type != BUFFER_U8) return -4;
    if (m_Position < 0 || m_Position >= m_Size) return -2;
    m_pData[m_Position++] = uint8_t(BufferItem_Whole(value));
    return 0;
}

int32_t Buffer_Fast::ReadItem(int32_t type, RValue* value)
{
    SetReal(value, 0.0);
    if (type != BUFFER_U8) return -4;
    if (m_Position < 0 || m_Position >= m_Size) return -2;
    value->val = m_pData[m_Position++];
    return 0;
}

void Buffer_Fast::Peek(int32_t offset, int32_t type, RValue* value)
{
    SetReal(value, 0.0);
    if (type == BUFFER_U8 && offset >= 0 && offset < m_Size) value->val = m_pData[offset];
}

void Buffer_Fast::Poke(int32_t offset, int32_t type, const RValue* value)
{
    if (type == BUFFER_U8 && offset >= 0 && offset < m_Size) m_pData[offset] = uint8_t(BufferItem_Whole(value));
}
