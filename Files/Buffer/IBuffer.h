// The binary buffer: a block of bytes with a position through which typed items are written and read,
// with alignment, growing and wrapping.
#pragma once

#include "Files/Code/RValue.h"

#include <cstdint>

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
    virtual int32_t Write(int32_t type, const RValue* value);
    // The value becomes a real (or a string for types 11 and 13); 0 when read, -1 when nothing can be read.
    virtual int32_t Read(int32_t type, RValue* value);
    virtual int32_t Seek(int32_t base, int32_t offset);
    virtual void Resize(int32_t newSize);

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

private:
    void AlignPosition();
    void WrapPosition();
    void NoteUsed(int32_t end);
    void PutBytes(const uint8_t* bytes, int32_t count);
    void GetBytes(uint8_t* bytes, int32_t count);
};

// The buffer table of the buffer built-ins: buffers by index.
IBuffer* Buffer_GetFromIndex(int32_t index);
// A new buffer of the kind (1 grows) in the first free slot; its index.
int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment);
void Buffer_Delete(int32_t index);
