// Checked access to the loaded game-data container: every offset, count and reference that a chunk
// reader follows goes through these, so a corrupt container gives an error instead of a stray read.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// The container in memory, as the loader holds it for the whole run.
struct ContainerView
{
    uint8_t* base = nullptr;
    uint32_t size = 0;
};
extern ContainerView g_Container;

inline uint32_t Container_ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v; // the build targets little-endian hosts only, as the container is little-endian
}
inline int32_t Container_ReadI32(const uint8_t* p)
{
    return static_cast<int32_t>(Container_ReadU32(p));
}
inline int16_t Container_ReadI16(const uint8_t* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline float Container_ReadF32(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint64_t Container_ReadU64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The bytes [offset, offset + length) of the container, or null when any of them lies outside it.
// Offset 0 stands for none and gives null too.
uint8_t* Container_At(uint32_t offset, uint32_t length);
// Whether [p, p + length) lies inside the container.
bool Container_Holds(const void* p, uint64_t length);
// The zero-terminated text at a container offset; null for 0 or when the text is not terminated
// inside the container.
const char* Container_Text(uint32_t offset);
// A reference list {count, count offsets} at 'data' with 'available' bytes; returns the count, or -1
// when the list does not fit.
int32_t Container_ListCount(const uint8_t* data, uint64_t available);

// What one chunk reader may read and make for the container it reads. Records that lie apart add up to no more
// than the container's bytes; a reader charges each record as often as it reads it, and each table slot or
// element it makes, so records shared over and over, or numbers that ask for tables far larger than the bytes
// that describe them, run the allowance out instead of making the reader allocate or walk without end. The
// allowance is a few times the bytes it is made for, with a floor for small containers.
class ContainerAllowance
{
  public:
    explicit ContainerAllowance(uint64_t bytes);
    // False, after a corrupt-container error naming 'what', once the charges pass the allowance.
    bool Charge(uint64_t units, const char* what);
    // The same without the error, for readers that leave what does not fit unread; a charge refused takes nothing.
    bool Take(uint64_t units);
    bool Spent() const { return m_Left == 0; }

  private:
    uint64_t m_Left;
};

// A text from the container made fit for a message: control bytes and stray bytes that are not UTF-8 are
// written as \xNN, so a name cannot garble a console or a terminal.
std::string Container_Escaped(const char* text);
// Reports a corrupt container on the runner console ("Corrupt game data: ...") and makes the
// current loading pass fail. Chunk readers of every module use it. The names the message quotes are
// escaped with the rest of it.
void Container_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Runner console output of the loader (start-up and loading lines).
void LoadGame_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool Container_HasError();
// The text of the first error since the pass began, or null.
const char* Container_FirstError();
void Container_ClearError();

// The loader's state: what its passes found in the container.
struct LoadGameState
{
    uint32_t codeCount;         // entries of the code table (link record, or the CODE chunk)
    bool codePresent;           // a CODE chunk of non-zero size was met
    const uint8_t* pCodeList;   // CODE reference list (after its count)
    int32_t stringCount;        // STRG
    const uint8_t* pStringList; // STRG reference list (after its count)
    uint8_t* pVariData;         // VARI chunk data and its size in 32-bit words
    int32_t variWords;
    int32_t headerKind; // 800, or 700 after a GEN7 or GENL chunk in the full pass
    bool headerSeen;    // a header chunk was read in this pass
};
extern LoadGameState g_LoadGame;

// STRG: the text of string index i, or null when i is out of range.
const char* LoadGame_String(int32_t index, int32_t* length);

// Debug data: each table pointer is the chunk data after its first word, which is kept as its count.
struct DebugData
{
    const uint8_t* pDBGI;
    uint32_t dbgiCount;
    const uint8_t* pSCPT;
    uint32_t scptCount;
    const uint8_t* pINST;
    uint32_t instCount;
    const uint8_t* pFile; // the debug-data container that the DBGI and SCPT offsets point into
    uint32_t fileSize;
    uint32_t textEnd; // past the file's last zero byte: a text that starts before it ends inside the file
};
extern DebugData g_DebugData;
