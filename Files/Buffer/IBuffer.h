// The binary buffer: a block of bytes with a position through which typed items are written and read,
// with alignment, growing and wrapping.
#pragma once

#include "Files/Base/RValue.h"

#include <cmath>
#include <cstdint>
#include <cstring>

enum BufferKind : int32_t
{
    BUFFER_FIXED = 0,
    BUFFER_GROW = 1,
    BUFFER_WRAP = 2,
    BUFFER_FAST = 3,
    BUFFER_VERTEX = 4,
};

// Item types, by the codes of the game's buffer constants.
enum BufferItem : int32_t
{
    BUFFER_U8 = 1,
    BUFFER_S8 = 2,
    BUFFER_U16 = 3,
    BUFFER_S16 = 4,
    BUFFER_U32 = 5,
    BUFFER_S32 = 6,
    BUFFER_F16 = 7,
    BUFFER_F32 = 8,
    BUFFER_F64 = 9,
    BUFFER_BOOL = 10,
    BUFFER_STRING = 11,
    BUFFER_U64 = 12,
    BUFFER_TEXT = 13,
};

// Bytes of an item of the type; 0 for strings, texts and unknown codes.
int32_t Buffer_TypeSize(int32_t type);
// The alignment a buffer asked for with this one takes: the smallest power of two at least its low 9 bits
// (300 gives 512, 512 and 1024 give 1).
int32_t Buffer_Alignment(int32_t requested);

// The numeric items, inline for the buffer's fast paths and shared with its general ones. Bytes of an item of
// the type; 0 for strings, texts and unknown codes.
// Truncation toward zero that saturates instead of overflowing; NaN gives 0.
inline int64_t BufferItem_Truncate(double d)
{
    // NaN fails both tests and takes the slow road with the limits.
    if (d > -9223372036854775808.0 && d < 9223372036854775807.0) [[likely]]
        return static_cast<int64_t>(d);
    if (std::isnan(d)) return 0;
    return d > 0 ? INT64_MAX : INT64_MIN;
}

inline double BufferItem_Real(const RValue* value)
{
    if (value->Kind() == VALUE_REAL) [[likely]]
        return value->val;
    switch (value->Kind())
    {
    case VALUE_INT32:
        return value->v32;
    case VALUE_INT64:
        return static_cast<double>(value->v64);
    default:
        return value->val;
    }
}

// The value as a whole number for the integer items: a 64-bit integer by its own bits, which a real past 2^53
// would round, anything else truncated.
inline int64_t BufferItem_Whole(const RValue* value)
{
    if (value->Kind() == VALUE_INT64) [[unlikely]]
        return value->v64;
    return BufferItem_Truncate(BufferItem_Real(value));
}

inline int32_t BufferItem_Size(int32_t type)
{
    // By type code: u8 s8 u16 s16 u32 s32 f16 f32 f64 bool string u64 text.
    static constexpr int8_t kSizes[14] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0};
    return uint32_t(type) < 14 ? kSizes[type] : 0;
}

// The value as the item's little-endian bytes; false for a type that is no number.
[[gnu::always_inline]] inline bool BufferItem_Encode(int32_t type, const RValue* value, uint8_t* out)
{
    const double d = BufferItem_Real(value);
    switch (type)
    {
    case BUFFER_U8:
    case BUFFER_S8:
        *out = static_cast<uint8_t>(BufferItem_Whole(value));
        return true;
    case BUFFER_U16:
    case BUFFER_S16:
    {
        const uint16_t v = static_cast<uint16_t>(BufferItem_Whole(value));
        std::memcpy(out, &v, 2);
        return true;
    }
    case BUFFER_U32:
    case BUFFER_S32:
    {
        const uint32_t v = static_cast<uint32_t>(BufferItem_Whole(value));
        std::memcpy(out, &v, 4);
        return true;
    }
    case BUFFER_F32:
    {
        const float f = static_cast<float>(d);
        std::memcpy(out, &f, 4);
        return true;
    }
    case BUFFER_F64:
        std::memcpy(out, &d, 8);
        return true;
    case BUFFER_BOOL:
        *out = d > 0.5 ? 1 : 0;
        return true;
    case BUFFER_U64:
    {
        // A 32-bit integer's payload is its low four bytes: it goes out widened, never with the other four.
        const int64_t v = value->Kind() == VALUE_INT32 ? int64_t(value->v32) : value->v64;
        std::memcpy(out, &v, 8);
        return true;
    }
    default:
        return false;
    }
}

// The item's bytes into the value's payload (a real already); false for a type that is no number.
[[gnu::always_inline]] inline bool BufferItem_Decode(int32_t type, const uint8_t* bytes, RValue* value)
{
    switch (type)
    {
    case BUFFER_U8:
    case BUFFER_BOOL:
        value->val = bytes[0];
        return true;
    case BUFFER_S8:
        value->val = static_cast<int8_t>(bytes[0]);
        return true;
    case BUFFER_U16:
    {
        uint16_t v;
        std::memcpy(&v, bytes, 2);
        value->val = v;
        return true;
    }
    case BUFFER_S16:
    {
        int16_t v;
        std::memcpy(&v, bytes, 2);
        value->val = v;
        return true;
    }
    case BUFFER_U32:
    {
        uint32_t v;
        std::memcpy(&v, bytes, 4);
        value->val = v;
        return true;
    }
    case BUFFER_S32:
    {
        int32_t v;
        std::memcpy(&v, bytes, 4);
        value->val = v;
        return true;
    }
    case BUFFER_F32:
    {
        float f;
        std::memcpy(&f, bytes, 4);
        value->val = f;
        return true;
    }
    case BUFFER_F64:
        std::memcpy(&value->val, bytes, 8);
        return true;
    case BUFFER_U64:
        std::memcpy(&value->v64, bytes, 8);
        return true;
    default:
        return false;
    }
}

class IBuffer
{
public:
    IBuffer(int32_t size, int32_t type, int32_t alignment);
    IBuffer(void* memory, int32_t size, int32_t type, int32_t alignment, bool ownsMemory);
    IBuffer();
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // 0 when written; -1 for a type that cannot be written, -2 when a buffer that cannot grow is full.
    int32_t Write(int32_t type, const RValue* value)
    {
        // A real as a number that fits before the end of an unaligned buffer goes straight into place.
        const int32_t count = BufferItem_Size(type);
        if (m_Alignment == 1 && m_Type != BUFFER_WRAP && m_Type != BUFFER_FAST && value->kind == VALUE_REAL &&
            count > 0 && m_Position >= 0 && int64_t(m_Position) + count <= m_Size) [[likely]]
        {
            if (!BufferItem_Encode(type, value, m_pData + m_Position)) return -1;
            m_Position += count;
            if (m_Position > m_UsedSize) m_UsedSize = m_Position;
            return 0;
        }
        return WriteOther(type, value);
    }
    // The value becomes a real (or a string for types 11 and 13); 0 when read, -1 when nothing can be read.
    int32_t Read(int32_t type, RValue* value)
    {
        const int32_t count = BufferItem_Size(type);
        if (m_Alignment == 1 && m_Type != BUFFER_WRAP && m_Type != BUFFER_FAST && !RValue_IsCounted(value->kind) &&
            count > 0 && m_Position >= 0 && int64_t(m_Position) + count <= m_Size) [[likely]]
        {
            value->kind = VALUE_REAL;
            value->flags = 0;
            value->val = 0.0;
            const bool known = BufferItem_Decode(type, m_pData + m_Position, value);
            m_Position += count;
            return known ? 0 : -1;
        }
        return ReadOther(type, value);
    }
    // The general forms of Write and Read: alignment, wrapping, growing, strings and texts.
    virtual int32_t WriteItem(int32_t type, const RValue* value);
    virtual int32_t ReadItem(int32_t type, RValue* value);
    virtual int32_t Seek(int32_t base, int32_t offset);
    // Typed access at an offset that leaves the position alone; out-of-range access does nothing.
    virtual void Peek(int32_t offset, int32_t type, RValue* value);
    virtual void Poke(int32_t offset, int32_t type, const RValue* value);
    // The range (clipped to the buffer; size -1 to the end) as a whole file in the save area.
    virtual bool Save(const char* fileName, int32_t offset, int32_t size);
    // The file (save area first, then bundle) from sourceOffset, size bytes (-1 all), into the buffer at
    // destinationOffset; a grow buffer or one of size 0 grows to fit.
    virtual bool Load(const char* fileName, int32_t sourceOffset, int32_t size, int32_t destinationOffset);
    // False, the value left alone, when the text would be too long for a string.
    virtual bool Base64Encode(RValue* out, int32_t offset, int32_t size);
    virtual bool Base64Decode(const char* text, int32_t destinationOffset, int32_t size);
    virtual void MD5(RValue* out, int32_t offset, int32_t size);
    virtual void SHA1(RValue* out, int32_t offset, int32_t size);
    // A negative size is refused.
    virtual void Resize(int32_t newSize);
    virtual void Copy(int32_t sourceOffset, int32_t size, IBuffer* destination, int32_t destinationOffset);
    virtual void Fill(int32_t offset, int32_t size, int32_t type, const RValue* value, int32_t stride, bool zeroGaps);
    virtual void GetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t modulo);
    virtual void SetSurface(int32_t surface, int32_t offset, int32_t modulo);

    // A new engine-memory copy of a range; false (and nothing made) for an empty buffer.
    bool ExtractRange(uint8_t** out, int32_t* outSize, int32_t offset, int32_t size, bool wraps);
    bool InsertData(const void* memory, int32_t length, int32_t sourceOffset, int32_t count, int32_t destinationOffset);
    // Raw bytes at the position, without alignment; the position advances.
    int32_t WriteBytes(const void* memory, int32_t elementSize, int32_t count);
    int32_t ReadBytes(void* memory, int32_t elementSize, int32_t count);

    // A null text is written as the one-byte text 0x04.
    int32_t WriteString(const char* text);
    // A new engine-memory copy of the string at the position, or null when none can be read.
    char* ReadString();

    uint8_t* m_pRawData;
    int32_t m_RawSize;
    uint8_t* m_pData;
    int32_t m_Size;
    int32_t m_Alignment;
    int32_t m_Type;
    int32_t m_Position;
    int32_t m_UsedSize;
    int32_t m_WrapOffset;
    int32_t m_UseCount;
    RValue m_Scratch;
    bool m_OwnsMemory;

protected:
    void NoteUsed(int32_t end);

private:
    // Out of the way of the fast paths, so that a caller's loop keeps its values in registers around them.
    // noexcept as well: a call that may throw gives every caller with a local destructor an exception edge,
    // and across such an edge a loop's doubles are kept in memory instead of registers.
    [[gnu::cold, gnu::noinline]] int32_t WriteOther(int32_t type, const RValue* value) noexcept
    {
        return WriteItem(type, value);
    }
    [[gnu::cold, gnu::noinline]] int32_t ReadOther(int32_t type, RValue* value) noexcept
    {
        return ReadItem(type, value);
    }
    void AlignPosition();
    void WrapPosition();
    // position reduced into a wrap buffer of size above 0, with the wrap offset moved on to match.
    int64_t Wrapped(int64_t position);
    void PutBytes(const uint8_t* bytes, int32_t count);
    void GetBytes(uint8_t* bytes, int32_t count);
};

class Buffer_Standard : public IBuffer
{
public:
    using IBuffer::IBuffer;
    ~Buffer_Standard() override = default;
};

// Byte streams: only type 1, no alignment, wrapping or growing.
class Buffer_Fast : public IBuffer
{
public:
    using IBuffer::IBuffer;
    ~Buffer_Fast() override = default;
    int32_t WriteItem(int32_t type, const RValue* value) override;
    int32_t ReadItem(int32_t type, RValue* value) override;
    void Peek(int32_t offset, int32_t type, RValue* value) override;
    void Poke(int32_t offset, int32_t type, const RValue* value) override;
};

// Copies bytes from memory into the buffer (its position unchanged); the destination offset after the
// copy, or -1.
int32_t Buffer_CopyMemory(IBuffer* buffer, const void* source, int32_t sourceLength, int32_t sourceOffset,
                          int32_t count, int32_t destinationOffset, bool grow, bool destinationWraps,
                          bool sourceWraps);

// The MD5 (or SHA-1) of a range as lowercase hexadecimal text in out; a buffer of size 0 leaves out alone.
void Buffer_Digest(IBuffer* buffer, RValue* out, int32_t offset, int32_t size, bool sha1);

// A value's serialised form: the kind as a signed 32-bit item, then the content of reals, strings and arrays.
void RValue_Serialise(const RValue* value, IBuffer* buffer);
// Reads one value written by RValue_Serialise. Counts and lengths are checked against the bytes left in
// the buffer: a short or corrupt stream answers false and leaves the value undefined.
bool RValue_Deserialise(RValue* value, IBuffer* buffer);

// The buffer table of the buffer built-ins: buffers by index.
IBuffer* Buffer_GetFromIndex(int32_t index);
int32_t Buffer_AllocSlot();
// A new buffer in the first free slot; its index. A type above 4 reports the error and leaves the slot empty.
int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment);
void Buffer_Delete(int32_t index);
// A fixed buffer of alignment 1 over the memory.
int32_t Buffer_CreateFromMemory(void* memory, int32_t size, bool ownsMemory);
// Puts an existing buffer into a free slot; its index.
int32_t Buffer_Store(IBuffer* buffer);
// Deletes every buffer (end of run and tests).
void Buffer_DeleteAll();
// A buffer named by its index and the number of buffers its slot has held before: work that finishes later
// keeps a handle, which never names a buffer that came into the slot after its own was deleted.
// An empty or invalid index gives BUFFER_NO_HANDLE.
constexpr uint64_t BUFFER_NO_HANDLE = ~uint64_t(0);
uint64_t Buffer_Handle(int32_t index);
// The buffer the handle names, or null when it was deleted (or never existed).
IBuffer* Buffer_GetFromHandle(uint64_t handle);
// The handle's index (meaningful only while Buffer_GetFromHandle finds the buffer).
inline int32_t Buffer_HandleIndex(uint64_t handle)
{
    return int32_t(uint32_t(handle));
}
