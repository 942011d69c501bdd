// The memory stream and its inflation through zlib.
#include "Files/Runtime/CStream.h"

#include "Files/Runtime/LoadSave.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <zlib.h>

namespace
{
// Holds a block of bytes with one position that reads and writes share, and builds hex text, file
// loading, byte unscrambling and zlib inflation on it. m_Size is the size of the block, not the
// count of bytes written, so the position marks where written data ends. Write grows the block
// through Reserve, while Read is bounded by Left. With m_NotOwned set the block belongs to another
// stream and is neither grown nor freed. ZDecompressStream joins these parts: a borrowed view
// feeds Stream_Inflate, which writes into a new stream.
const char* const kFile = "Files/IO/CStream";
// Addresses are 32 bits wide in the stream's records.
constexpr int64_t kMaxSize = std::numeric_limits<int32_t>::max();

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

voidpf ZAlloc(voidpf, uInt items, uInt size)
{
    return MemoryManager::Alloc(size_t(items) * size, kFile, __LINE__, false);
}

void ZFree(voidpf, voidpf address)
{
    MemoryManager::Free(address);
}
} // namespace

CStream::CStream(int32_t initialSize)
{
    if (initialSize <= 0) return;
    m_pData = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(initialSize), kFile, __LINE__, false));
    // The full size counts from the start, so Left and a seek from the end include bytes nobody
    // has written yet.
    m_Size = initialSize;
}

CStream::~CStream()
{
    Free();
}

// Leaves m_Position and m_NotOwned as they are, so code that installs another block must set the
// ownership flag itself.
void CStream::Free()
{
    if (!m_NotOwned) MemoryManager::Free(m_pData);
    m_pData = nullptr;
    m_Size = 0;
}

// Origin 0 counts from the start, 1 from the position and 2 from the end: offset -4 from the end
// of 10 bytes gives 6. The result is not clamped to the stream; Left and Write deal with a
// position outside it.
int64_t CStream::Seek(int64_t offset, int32_t origin)
{
    // A sum past the 64-bit range stays at its end, as far outside the stream as it can be.
    const auto plus = [](int64_t base, int64_t offset)
    {
        int64_t sum = 0;
        if (!__builtin_add_overflow(base, offset, &sum)) return sum;
        // A sum can overflow only when both parts have the same sign, so the sign of the offset
        // tells which end was passed.
        return offset < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    };
    switch (origin)
    {
    case 0:
        m_Position = offset;
        break;
    case 1:
        m_Position = plus(m_Position, offset);
        break;
    case 2:
        m_Position = plus(m_Size, offset);
        break;
    default:
        break;
    }
    return m_Position;
}

int64_t CStream::Left() const
{
    return m_Position >= 0 && m_Position < m_Size ? m_Size - m_Position : 0;
}

// Makes room up to the exclusive offset end. A block of 100 bytes asked for 101 grows to 200, and
// asked for 500 grows to 500. A borrowed block passes while end lies within it, but cannot grow.
bool CStream::Reserve(int64_t end)
{
    if (end <= m_Size) return true;
    if (m_NotOwned || end > kMaxSize) return false;
    const int64_t size = std::min(std::max(2 * m_Size, end), kMaxSize);
    void* grown = MemoryManager::Realloc(m_pData, size_t(size), kFile, __LINE__, false);
    if (grown == nullptr) return false;
    m_pData = static_cast<uint8_t*>(grown);
    m_Size = size;
    return true;
}

// Gives what is there when the stream runs short: 8 bytes asked with 3 left returns 3.
int32_t CStream::Read(void* memory, int32_t count)
{
    if (count <= 0) return 0;
    ZV_ASSERT(memory != nullptr, "a read of bytes has somewhere to put them");
    const int32_t n = int32_t(std::min<int64_t>(count, Left()));
    if (n <= 0) return 0;
    std::memcpy(memory, m_pData + m_Position, size_t(n));
    m_Position += n;
    return n;
}

// All or nothing, unlike Read: the result is count, or 0 with the position unmoved.
int32_t CStream::Write(const void* memory, int32_t count)
{
    if (count <= 0) return 0;
    ZV_ASSERT(memory != nullptr, "a write of bytes has bytes to write");
    // Subtracting from the limit avoids an overflow, since Seek can leave the position at the
    // 64-bit maximum.
    if (m_Position < 0 || m_Position > kMaxSize - count) return 0;
    if (!Reserve(m_Position + count)) return 0;
    std::memcpy(m_pData + m_Position, memory, size_t(count));
    m_Position += count;
    return count;
}

// Low byte first whatever the machine's order: 258 is written as 2, 1, 0, 0.
void CStream::WriteInteger(int32_t value)
{
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(uint32_t(value) >> (8 * i));
    Write(bytes, 4);
}

void CStream::WriteReal(double value)
{
    Write(&value, 8);
}

// Writes the length and then the characters without a terminator, so "abc" takes 7 bytes. Null and
// empty text both become a length of 0, which ReadString returns as null.
void CStream::WriteString(const char* text)
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    WriteInteger(int32_t(std::min<size_t>(length, size_t(kMaxSize))));
    if (length > 0) Write(text, int32_t(std::min<size_t>(length, size_t(kMaxSize))));
}

int32_t CStream::ReadInteger()
{
    uint8_t bytes[4] = {};
    if (Left() < 4)
    {
        // The end cuts the value short: the bytes that remain are passed over and the value is absent.
        m_Position += Left();
        return 0;
    }
    Read(bytes, 4);
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                   uint32_t(bytes[3]) << 24);
}

double CStream::ReadReal()
{
    if (Left() < 8)
    {
        m_Position += Left();
        return 0;
    }
    double value = 0;
    Read(&value, 8);
    return value;
}

char* CStream::ReadString()
{
    const int32_t length = ReadInteger();
    if (length <= 0) return nullptr;
    // Cutting the length to the bytes left comes before the allocation, so a damaged length cannot
    // ask for a huge block.
    const int32_t n = int32_t(std::min<int64_t>(length, Left()));
    char* text = static_cast<char*>(MemoryManager::Alloc(size_t(n) + 1, kFile, __LINE__, true));
    Read(text, n);
    return text;
}

// Converts the bytes before the position, not the whole block, and leaves the position alone.
// count receives the number of bytes, which is half the number of digits.
char* CStream::ToHex(int32_t* count) const
{
    const int64_t n = std::min(m_Position, m_Size);
    if (count != nullptr) *count = n > 0 ? int32_t(n) : 0;
    if (n <= 0) return nullptr;
    static const char kDigits[] = "0123456789ABCDEF";
    char* text = static_cast<char*>(MemoryManager::Alloc(size_t(n) * 2 + 1, kFile, __LINE__, false));
    for (int64_t i = 0; i < n; ++i)
    {
        text[2 * i] = kDigits[m_pData[i] >> 4];
        text[2 * i + 1] = kDigits[m_pData[i] & 15];
    }
    text[2 * n] = 0;
    return text;
}

// Counts the valid pairs first to size the block, then fills it. A pair with a bad digit is
// dropped whole and so is an odd last character: "4G1F" gives the single byte 0x1F. Null or empty
// text leaves the stream unchanged. The position ends at 0, so ToHex gives null until it is moved.
void CStream::FromHex(const char* text)
{
    if (text == nullptr || text[0] == 0) return;
    const size_t length = std::strlen(text);
    int64_t pairs = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        if (HexValue(text[i]) >= 0 && HexValue(text[i + 1]) >= 0) ++pairs;
    Free();
    m_NotOwned = 0;
    pairs = std::min(pairs, kMaxSize);
    if (pairs > 0) m_pData = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(pairs), kFile, __LINE__, false));
    m_Size = pairs;
    m_Position = 0;
    int64_t at = 0;
    for (size_t i = 0; i + 1 < length && at < pairs; i += 2)
    {
        const int high = HexValue(text[i]), low = HexValue(text[i + 1]);
        if (high >= 0 && low >= 0) m_pData[at++] = uint8_t(high << 4 | low);
    }
}

// A file in the save area wins over one of the same name in the bundle. The old content is gone
// even when neither exists.
void CStream::LoadFile(const char* name, int32_t skip)
{
    Free();
    int32_t size = 0;
    void* bytes = nullptr;
    if (LoadSave_SaveFileExists(name))
        bytes = LoadSave_ReadSaveFile(name, &size);
    else if (LoadSave_BundleFileExists(name))
        bytes = LoadSave_ReadBundleFile(name, &size);
    if (bytes == nullptr) return;
    m_NotOwned = 0;
    const int32_t from = std::clamp(skip, 0, size);
    // With nothing to skip the loaded buffer itself becomes the block; otherwise the tail is
    // copied, because Free needs the address where a block starts.
    if (from == 0)
    {
        m_pData = static_cast<uint8_t*>(bytes);
        m_Size = size;
        return;
    }
    m_Size = size - from;
    if (m_Size > 0)
    {
        m_pData = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(m_Size), kFile, __LINE__, false));
        std::memcpy(m_pData, static_cast<uint8_t*>(bytes) + from, size_t(m_Size));
    }
    MemoryManager::Free(bytes);
}

int32_t CStream::CopyFrom(CStream* source, int32_t count, bool reference)
{
    ZV_ASSERT(source != nullptr, "a copy names the stream it copies from");
    // In reference mode, Free would release the very block the view is to point into.
    if (source == this) return 0;
    // A count of 0 copies the whole source from its start and ignores the reference flag.
    if (count == 0)
    {
        source->m_Position = 0;
        const int32_t whole = int32_t(source->Left());
        if (whole > 0 && Write(source->m_pData, whole) == 0) return 0;
        source->m_Position = source->m_Size;
        return whole;
    }
    const int32_t n = int32_t(std::min<int64_t>(std::max(count, 0), source->Left()));
    if (reference)
    {
        Free();
        // The view points into the source's block, so it holds good only until the source frees or
        // regrows it.
        m_NotOwned = 1;
        m_pData = n > 0 ? source->m_pData + source->m_Position : nullptr;
        m_Size = n;
        m_Position = n;
        source->m_Position += n;
        return n;
    }
    if (n <= 0 || Write(source->m_pData + source->m_Position, n) == 0) return 0;
    source->m_Position += n;
    return n;
}

// Shuffles the values 0 to 255 by swaps, so each occurs exactly once and the table can be
// inverted. The same seed gives the same table.
void Stream_ScrambleTable(int32_t seed, uint8_t table[256])
{
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(i);
    uint32_t state = uint32_t(seed);
    for (int i = 255; i > 0; --i)
    {
        state = state * 1103515245u + 12345u;
        const int j = int((state >> 16) % uint32_t(i + 1));
        std::swap(table[i], table[j]);
    }
}

// Works in place without moving the position; on a borrowed block it changes the owner's bytes. If
// forward[5] is 9, inverse[9] is 5. A count of 0 or less runs to the end.
void CStream::Unscramble(int32_t seed, int32_t start, int32_t count)
{
    uint8_t forward[256], inverse[256];
    Stream_ScrambleTable(seed, forward);
    for (int i = 0; i < 256; ++i)
        inverse[forward[i]] = uint8_t(i);
    if (start < 0 || start >= m_Size) return;
    const int64_t end = count <= 0 ? m_Size : std::min<int64_t>(m_Size, int64_t(start) + count);
    for (int64_t i = start; i < end; ++i)
        m_pData[i] = inverse[m_pData[i]];
}

static_assert(STREAM_INFLATE_PAST_LIMIT == Z_MEM_ERROR, "the limit is reported as zlib reports memory");

// Returns Z_OK only when the zlib stream reaches its end, and -1 when the destination refuses a
// write. After a failure the destination may hold part of the output.
int32_t Stream_Inflate(CStream* source, CStream* destination, int64_t limit)
{
    z_stream z = {};
    z.zalloc = ZAlloc;
    z.zfree = ZFree;
    if (inflateInit(&z) != Z_OK) return Z_MEM_ERROR;
    constexpr int32_t kChunk = 16384;
    uint8_t input[kChunk];
    uint8_t output[kChunk];
    int64_t produced = 0;
    int32_t result = Z_DATA_ERROR;
    for (;;)
    {
        const int32_t taken = source->Read(input, kChunk);
        if (taken == 0) break; // the source ended before the zlib stream did
        z.next_in = input;
        z.avail_in = uInt(taken);
        int status = Z_OK;
        do
        {
            z.next_out = output;
            z.avail_out = kChunk;
            status = inflate(&z, Z_NO_FLUSH);
            // No dictionary is ever supplied, and this status would pass the error test below.
            if (status == Z_NEED_DICT) status = Z_DATA_ERROR;
            if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR)
            {
                inflateEnd(&z);
                return status;
            }
            const int32_t have = kChunk - int32_t(z.avail_out);
            // Past the limit only the bytes up to it are kept, and nothing more is inflated.
            const int32_t kept = int32_t(std::min<int64_t>(have, std::max<int64_t>(limit - produced, 0)));
            // Counts the surplus too. With a limit of 20000, the first full buffer keeps 16384
            // bytes and the second 3616, and then the limit is reported.
            produced += have;
            if (kept > 0 && destination->Write(output, kept) != kept)
            {
                inflateEnd(&z);
                return -1;
            }
            if (produced > limit)
            {
                inflateEnd(&z);
                return STREAM_INFLATE_PAST_LIMIT;
            }
        } while (z.avail_out == 0 && status != Z_STREAM_END);
        if (status == Z_STREAM_END)
        {
            // Input read past the end of the zlib stream goes back to the source.
            source->m_Position -= z.avail_in;
            result = Z_OK;
            break;
        }
    }
    inflateEnd(&z);
    return result;
}

// Expects a length followed by that many compressed bytes. The caller owns the result; null means
// a bad length or failed inflation.
CStream* ZDecompressStream(CStream* source)
{
    const int32_t length = source->ReadInteger();
    CStream view;
    // Borrowing avoids a copy and moves the source past the block even if inflation fails. The
    // view is left at its end, hence the rewind.
    if (length > 0) view.CopyFrom(source, length, true);
    view.SetPosition(0);
    RunnerConsole.Output("ZDecompressStream %d\n", length);
    auto inflated = std::make_unique<CStream>();
    if (length <= 0 || Stream_Inflate(&view, inflated.get()) != Z_OK) return nullptr;
    RunnerConsole.Output("Done ZDecompressStream\n");
    // Growth doubles the block; the stream ends where the inflated bytes end.
    inflated->m_Size = inflated->GetPosition();
    // Must follow the size assignment, which takes its value from the position.
    inflated->SetPosition(0);
    return inflated.release();
}
