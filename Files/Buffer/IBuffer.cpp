// Typed binary items in a buffer: little-endian bytes at an aligned position, growing or wrapping by type.
#include "Files/Buffer/IBuffer.h"

#include "Platform/MemoryManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
const char* const kFile = "Files/Buffer/IBuffer";

uint8_t* AlignUp(uint8_t* p, int32_t alignment)
{
    const uintptr_t a = static_cast<uintptr_t>(alignment);
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + a - 1) & ~(a - 1));
}

void SetReal(RValue* value, double d)
{
    value->kind = VALUE_REAL;
    value->flags = 0;
    value->val = d;
}

} // namespace

int32_t Buffer_Alignment(int32_t requested)
{
    const uint32_t bits = static_cast<uint32_t>(requested) & 511u;
    if (bits <= 1) return 1;
    return static_cast<int32_t>(std::bit_ceil(bits));
}

int32_t Buffer_TypeSize(int32_t type)
{
    return BufferItem_Size(type);
}

IBuffer::IBuffer(int32_t size, int32_t type, int32_t alignment)
    : m_pRawData(nullptr), m_RawSize(0), m_pData(nullptr), m_Size(size < 0 ? 0 : size),
      m_Alignment(Buffer_Alignment(alignment)), m_Type(type), m_Position(0), m_UsedSize(0), m_WrapOffset(0),
      m_UseCount(0), m_Scratch{}, m_OwnsMemory(true)
{
    // The block holds the data and room for the alignment in 32 bits: a size that leaves no room for it makes an
    // empty buffer, which refuses every item, as a write past a fixed buffer's end is refused.
    if (m_Size > INT32_MAX - m_Alignment) m_Size = 0;
    m_RawSize = m_Size + m_Alignment;
    m_pRawData = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(m_RawSize), kFile, __LINE__, true));
    m_pData = AlignUp(m_pRawData, m_Alignment);
    m_UsedSize = m_Size;
    RValue_SetUndefined(&m_Scratch);
}

IBuffer::IBuffer(void* memory, int32_t size, int32_t type, int32_t alignment, bool ownsMemory)
    : m_pRawData(static_cast<uint8_t*>(memory)), m_RawSize(size), m_pData(static_cast<uint8_t*>(memory)),
      m_Size(size < 0 ? 0 : size), m_Alignment(Buffer_Alignment(alignment)), m_Type(type), m_Position(0),
      m_UsedSize(size < 0 ? 0 : size), m_WrapOffset(0), m_UseCount(0), m_Scratch{}, m_OwnsMemory(ownsMemory)
{
    RValue_SetUndefined(&m_Scratch);
}

IBuffer::IBuffer()
    : m_pRawData(nullptr), m_RawSize(0), m_pData(nullptr), m_Size(0), m_Alignment(1), m_Type(BUFFER_GROW),
      m_Position(0), m_UsedSize(0), m_WrapOffset(0), m_UseCount(0), m_Scratch{}, m_OwnsMemory(true)
{
    RValue_SetUndefined(&m_Scratch);
}

IBuffer::~IBuffer()
{
    if (RValue_CanOwn(&m_Scratch)) RValueRelease(&m_Scratch);
    if (m_OwnsMemory) MemoryManager::Free(m_pRawData);
}

void IBuffer::AlignPosition()
{
    if (m_Alignment == 1) return;
    const int64_t a = m_Alignment;
    int64_t aligned = ((static_cast<int64_t>(m_Position) + m_WrapOffset + a - 1) / a) * a - m_WrapOffset;
    // A wrap buffer takes the aligned place back into itself; any other buffer keeps a place past the last
    // 32-bit one at that one, which is past its end, so the item is refused rather than put before the data.
    if (m_Type == BUFFER_WRAP && m_Size > 0) aligned = Wrapped(aligned);
    m_Position = static_cast<int32_t>(std::min<int64_t>(aligned, INT32_MAX));
}

int64_t IBuffer::Wrapped(int64_t position)
{
    if (position < m_Size) return position;
    // Each time round the buffer moves the alignment grid's phase on by the size.
    const int64_t turns = position / m_Size;
    m_WrapOffset = static_cast<int32_t>((m_WrapOffset + (turns % m_Alignment) * (m_Size % m_Alignment)) % m_Alignment);
    return position - turns * m_Size;
}

void IBuffer::WrapPosition()
{
    if (m_Type != BUFFER_WRAP || m_Size <= 0) return;
    m_Position = static_cast<int32_t>(Wrapped(m_Position));
}

void IBuffer::NoteUsed(int32_t end)
{
    int32_t used = end > m_UsedSize ? end : m_UsedSize;
    m_UsedSize = used < m_Size ? used : m_Size;
}

void IBuffer::PutBytes(const uint8_t* bytes, int32_t count)
{
    // An item that fits before the end is one copy; only an item that wraps goes byte by byte.
    if (m_Position >= 0 && int64_t(m_Position) + count <= m_Size)
    {
        std::memcpy(m_pData + m_Position, bytes, size_t(count));
        m_Position += count;
        if (m_Position > m_UsedSize) NoteUsed(m_Position);
        if (m_Position >= m_Size) WrapPosition();
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        m_pData[m_Position] = bytes[i];
        m_Position += 1;
        NoteUsed(m_Position);
        WrapPosition();
    }
}

void IBuffer::GetBytes(uint8_t* bytes, int32_t count)
{
    if (m_Position >= 0 && int64_t(m_Position) + count <= m_Size)
    {
        std::memcpy(bytes, m_pData + m_Position, size_t(count));
        m_Position += count;
        if (m_Position >= m_Size) WrapPosition();
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        bytes[i] = m_pData[m_Position];
        m_Position += 1;
        WrapPosition();
    }
}

int32_t IBuffer::WriteItem(int32_t type, const RValue* value)
{
    if (m_Alignment != 1) AlignPosition();
    if (m_Type == BUFFER_WRAP) WrapPosition();
    if (m_Position >= m_Size && m_Type != BUFFER_GROW) return -2;

    // A number that fits before the end goes straight into place.
    int32_t count = BufferItem_Size(type);
    if (count > 0 && m_Position >= 0 && int64_t(m_Position) + count <= m_Size)
    {
        if (!BufferItem_Encode(type, value, m_pData + m_Position)) return -1;
        m_Position += count;
        if (m_Position > m_UsedSize) NoteUsed(m_Position);
        if (m_Position >= m_Size) WrapPosition();
        return 0;
    }

    uint8_t bytes[8] = {};
    const uint8_t* source = bytes;
    if (type == BUFFER_STRING || type == BUFFER_TEXT)
    {
        const char* text = RValueStringPtr(value);
        if (value->Kind() != VALUE_STRING) return -1;
        const size_t length = text != nullptr ? std::strlen(text) : 0;
        if (length > static_cast<size_t>(INT32_MAX - 1)) return -2;
        count = static_cast<int32_t>(length) + (type == BUFFER_STRING ? 1 : 0);
        source = reinterpret_cast<const uint8_t*>(text != nullptr ? text : "");
    }
    else if (!BufferItem_Encode(type, value, bytes))
        return -1;

    if (static_cast<int64_t>(m_Position) + count > m_Size)
    {
        if (m_Type == BUFFER_GROW)
        {
            const int64_t needed = static_cast<int64_t>(m_Position) + count;
            int64_t newSize = m_Size > 0 ? m_Size : 1;
            while (newSize < needed)
                newSize *= 2;
            if (newSize > INT32_MAX) return -2;
            // Resize refuses a size past its own limit: the item then has no room, as in a fixed buffer.
            Resize(static_cast<int32_t>(newSize));
            if (m_Size < needed) return -2;
        }
        else if (m_Type != BUFFER_WRAP)
        {
            return -2;
        }
    }
    PutBytes(source, count);
    return 0;
}

int32_t IBuffer::ReadItem(int32_t type, RValue* value)
{
    if (RValue_IsCounted(value->kind)) RValueRelease(value);
    SetReal(value, 0.0);
    if (m_Alignment != 1) AlignPosition();
    if (m_Type == BUFFER_WRAP) WrapPosition();
    if (m_Position >= m_Size || m_Position < 0)
    {
        value->val = -3;
        return -1;
    }
    if ((type == BUFFER_STRING || type == BUFFER_TEXT) && m_Type == BUFFER_WRAP)
    {
        // A text goes on at offset 0 after the end, as it was written; with no terminator in a whole turn, that
        // turn is the text.
        int32_t length = 0;
        while (length < m_Size && m_pData[(int64_t(m_Position) + length) % m_Size] != 0)
            ++length;
        auto* record = new RefString(length);
        const int32_t first = std::min(length, m_Size - m_Position);
        std::memcpy(record->m_pText, m_pData + m_Position, static_cast<size_t>(first));
        std::memcpy(record->m_pText + first, m_pData, static_cast<size_t>(length - first));
        record->m_pText[length] = '\0';
        value->kind = VALUE_STRING;
        value->pRefString = record;
        m_Position = static_cast<int32_t>(Wrapped(int64_t(m_Position) + length + 1));
        return 0;
    }
    if (type == BUFFER_STRING || type == BUFFER_TEXT)
    {
        const int32_t limit = m_UsedSize < m_Size ? m_UsedSize : m_Size;
        int32_t end = m_Position;
        while (end < limit && m_pData[end] != 0)
            ++end;
        const int32_t length = end - m_Position;
        auto* record = new RefString(length);
        std::memcpy(record->m_pText, m_pData + m_Position, static_cast<size_t>(length));
        record->m_pText[length] = '\0';
        value->kind = VALUE_STRING;
        value->pRefString = record;
        m_Position += length + 1;
        return 0;
    }
    const int32_t count = BufferItem_Size(type);
    if (static_cast<int64_t>(m_Position) + count > m_Size && m_Type != BUFFER_WRAP)
    {
        value->val = -3;
        return -1;
    }
    if (int64_t(m_Position) + count <= m_Size)
    {
        const bool known = BufferItem_Decode(type, m_pData + m_Position, value);
        m_Position += count;
        if (m_Position >= m_Size) WrapPosition();
        return known ? 0 : -1;
    }
    uint8_t bytes[8] = {};
    GetBytes(bytes, count);
    return BufferItem_Decode(type, bytes, value) ? 0 : -1;
}

int32_t IBuffer::Seek(int32_t base, int32_t offset)
{
    switch (base)
    {
    case 0:
        m_Position = offset < 0 ? 0 : offset;
        m_WrapOffset = 0;
        break;
    case 1:
    {
        int64_t position = static_cast<int64_t>(m_Position) + offset;
        if (m_Type == BUFFER_WRAP && m_Size > 0)
        {
            // All the turns round the buffer at once: a seek across the 32-bit range of a buffer of a few
            // bytes is billions of turns. Each turn back moves the alignment grid's phase back by the size.
            if (position < 0)
            {
                const int64_t turns = (-position + m_Size - 1) / m_Size;
                const int64_t back = (turns % m_Alignment) * (m_Size % m_Alignment);
                m_WrapOffset = static_cast<int32_t>(((m_WrapOffset - back) % m_Alignment + m_Alignment) % m_Alignment);
                position += turns * m_Size;
            }
            position = Wrapped(position);
        }
        else if (position < 0)
        {
            position = 0;
        }
        m_Position = position > INT32_MAX ? INT32_MAX : static_cast<int32_t>(position);
        break;
    }
    case 2:
    {
        const int32_t back = offset < 0 ? 0 : offset;
        m_Position = m_Size - (back < m_Size ? back : m_Size);
        m_WrapOffset = 0;
        break;
    }
    default:
        break;
    }
    return m_Position;
}

void IBuffer::Resize(int32_t newSize)
{
    if (newSize < 0 || newSize > INT32_MAX - 1024) return;
    const int32_t rawSize = newSize + m_Alignment;
    auto* raw = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(rawSize), kFile, __LINE__, true));
    uint8_t* data = AlignUp(raw, m_Alignment);
    const int32_t keep = m_Size < newSize ? m_Size : newSize;
    if (keep > 0) std::memcpy(data, m_pData, static_cast<size_t>(keep));
    if (m_OwnsMemory) MemoryManager::Free(m_pRawData);
    m_pRawData = raw;
    m_RawSize = rawSize;
    m_pData = data;
    m_OwnsMemory = true;
    m_Size = newSize;
    if (m_Position >= newSize)
    {
        m_Position = 0;
        m_WrapOffset = 0;
    }
    NoteUsed(m_Position);
}

int32_t IBuffer::WriteString(const char* text)
{
    ZVSetString(&m_Scratch, text != nullptr ? text : "\x04");
    const int32_t answer = Write(BUFFER_STRING, &m_Scratch);
    RValueRelease(&m_Scratch);
    RValue_SetUndefined(&m_Scratch);
    return answer;
}

char* IBuffer::ReadString()
{
    char* text = nullptr;
    if (Read(BUFFER_STRING, &m_Scratch) == 0 && m_Scratch.Kind() == VALUE_STRING)
        text = ZVStrDup(RValueStringPtr(&m_Scratch));
    if (RValue_CanOwn(&m_Scratch)) RValueRelease(&m_Scratch);
    RValue_SetUndefined(&m_Scratch);
    return text;
}
