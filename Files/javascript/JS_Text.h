// Text and number tools of the script runtime: UTF-8 reading, the UTF-16 form that String objects keep,
// white space, text buffers, literal matching and digits in a radix. Script positions count UTF-16 units.
#pragma once

#include "Files/Base/RValue.h"

#include <cstddef>
#include <cstdint>

class ZVObjectBase;

// A native object that a script property owns: stored as a pointer value with FLAG_OWNS_PTR, so releasing
// the property deletes it.
class COwnedObject : public CInstanceBase
{
public:
    ~COwnedObject() override = default;
};

struct Utf8Reader
{
    const unsigned char* m_pStart;
    const unsigned char* m_pPosition;
    int32_t m_Length;

    void Init(const char* text);
    // Reads from text without measuring what follows (m_Length stays 0): for one character of a long text.
    void StartAt(const char* text);
    // The next code point; 0 at the terminating zero, and at every call after it.
    uint32_t Next();
};

class C_UTF16String : public COwnedObject
{
public:
    explicit C_UTF16String(const char* utf8);
    ~C_UTF16String() override;
    C_UTF16String(const C_UTF16String&) = delete;
    C_UTF16String& operator=(const C_UTF16String&) = delete;

    // The first index at or after start where other's units occur; -1 when none.
    int32_t IndexOf(const C_UTF16String* other, int32_t start) const;

    uint16_t* m_pUnits;
    int32_t m_Count;
};

// Units [start, start + count) written back as UTF-8; surrogate pairs join, lone surrogates stand alone.
void JS_UTF16ToString(const C_UTF16String* text, RValue* out, int32_t start, int32_t count);
// The UTF-16 code unit at an index of a string value; 0 past the end.
uint16_t JS_UTF16CodeUnitAt(const RValue* text, int32_t index);

// Writes one code point as UTF-8 (a lone surrogate in its three-byte form); returns the bytes written (1-4).
int32_t JS_WriteUtf8(uint32_t codePoint, char* out);

// A growing text buffer for results whose size only the input bounds.
struct JS_FixedTextBuffer
{
    char* m_pBuffer = nullptr;
    size_t m_Length = 0;
    size_t m_Capacity = 0;

    JS_FixedTextBuffer() = default;
    JS_FixedTextBuffer(const JS_FixedTextBuffer&) = delete;
    JS_FixedTextBuffer& operator=(const JS_FixedTextBuffer&) = delete;
    ~JS_FixedTextBuffer();

    void Init();
    void Append(const char* text);
    void Append(const char* bytes, size_t count);
    void AppendChar(char c);
    const char* Text() const { return m_pBuffer != nullptr ? m_pBuffer : ""; }
};

// Whether the literal R occurs in S at byte position q; *end receives q + length of R.
bool JS_MatchLiteralAt(const char* s, size_t sLength, size_t q, const char* r, size_t rLength, size_t* end);

int32_t JS_DigitValue(uint32_t c, int32_t radix);
bool JS_IsDigitChar(uint32_t c, int32_t radix);

// Digits of x >= 0 (its integer part) in a radix of 2 to 36, most significant first; capacity >= 1100.
void JS_IntegerToRadix(double x, int32_t radix, char* out, size_t capacity);
// Digits of a fraction 0 <= f < 1 in a radix; the empty text for 0. Stops when the buffer is full.
void JS_FractionToRadix(double f, int32_t radix, char* out, size_t capacity);

// "[object " + the object's own class + "]".
void JS_Object_ToString(RValue* out, ZVObjectBase* object);
bool JS_SignBitClear(double d);

// Whether a built-in variable lives on the global object rather than on every instance.
bool Variable_IsBuiltInName(const char* name);

class CInstance;
// Math.random: the C library's generator, 0 to 1 inclusive.
void JS_Math_random(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
