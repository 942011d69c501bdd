// CStream: the engine's growable byte stream in memory, with little-endian integers, reals and
// length-prefixed strings, upper-case hexadecimal text, whole files and zlib inflation.
#pragma once

#include <cstdint>

class CStream
{
public:
    // A size above 0 allocates that many bytes (contents undefined).
    explicit CStream(int32_t initialSize = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // Frees owned memory; the size becomes 0.
    void Free();
    uint8_t* GetMemory() const { return m_pData; }
    int64_t GetSize() const { return m_Size; }
    int64_t GetPosition() const { return m_Position; }
    void SetPosition(int64_t position) { m_Position = position; }
    // Origin 0 from the start, 1 from the position, 2 from the end; any other origin leaves the position.
    // Nothing is clamped (reads and writes check the position instead), except that a sum past the 64-bit
    // range stays at its end.
    int64_t Seek(int64_t offset, int32_t origin);

    // Bytes copied: at most what is left behind the position.
    int32_t Read(void* memory, int32_t count);
    // count, or 0 when nothing could be written (null memory, count 0 or less, a view that would have to
    // grow, a position before the start, or no memory). Writing never shrinks the stream.
    int32_t Write(const void* memory, int32_t count);
    void WriteInteger(int32_t value);
    void WriteReal(double value);
    // The byte length (0 for null), then the bytes without a terminator.
    void WriteString(const char* text);
    // Bytes that the end cuts short read as absent: 0, and a null text.
    int32_t ReadInteger();
    double ReadReal();
    // New engine text, or null for a length of 0 or less; never longer than the bytes left.
    char* ReadString();

    // The bytes from 0 to the position as upper-case hexadecimal, in new engine memory; null (count 0)
    // when the position is 0 or less.
    char* ToHex(int32_t* count) const;
    // Replaces the contents by the bytes of the hexadecimal pairs at even offsets; pairs holding a
    // character that is no hexadecimal digit are skipped. Position 0.
    void FromHex(const char* text);
    // The file (save area first, then the bundle) from byte skip on; nothing when it is in neither.
    void LoadFile(const char* name, int32_t skip);
    // count 0 appends the whole source; with reference, becomes a view of the next count bytes of the
    // source (which must outlive the view); otherwise appends them. The count is clipped to what is left
    // in the source; answers the bytes taken.
    int32_t CopyFrom(CStream* source, int32_t count, bool reference);
    // Maps each byte of the range (count 0 or less: to the end) through the inverse of the seed's
    // permutation.
    void Unscramble(int32_t seed, int32_t start, int32_t count);

    int32_t m_NotOwned = 0;
    uint8_t* m_pData = nullptr;
    int64_t m_Size = 0;
    int64_t m_Position = 0;

private:
    bool Reserve(int64_t end);
    // Bytes left behind the position; 0 when the position lies outside the stream.
    int64_t Left() const;
};

// The permutation behind the script scrambling: the identity shuffled by a fixed sequence of swaps drawn
// from the seed. The writer of scrambled data maps each byte b to table[b].
void Stream_ScrambleTable(int32_t seed, uint8_t table[256]);

constexpr int64_t STREAM_INFLATE_LIMIT = int64_t(256) << 20;
constexpr int32_t STREAM_INFLATE_PAST_LIMIT = -4;
// Inflates the source from its position into the destination: 0 at the end of the zlib stream, -3 for
// truncated or damaged data or a dictionary, -1 when the destination cannot grow, and -4 when the output
// passes the limit (STREAM_INFLATE_PAST_LIMIT, zlib's memory error): the destination then holds the first
// limit bytes and the rest is not inflated.
int32_t Stream_Inflate(CStream* source, CStream* destination, int64_t limit = STREAM_INFLATE_LIMIT);
// Reads a 32-bit length and inflates that many following bytes into a new stream at position 0; null for a
// damaged block (the caller reports it).
CStream* ZDecompressStream(CStream* source);
