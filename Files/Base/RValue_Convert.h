// Whole-value operations: conversions, equality and hashing and the text form.
#pragma once

#include "Files/Base/RValue.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// The comparison epsilon shared by every comparison of reals; math_set_epsilon changes it, and each game starts
// with the default.
constexpr double MATH_EPSILON_DEFAULT = 1e-10;
extern double g_MathEpsilon;

// Conversions; a kind they cannot convert is reported with the current built-in's name and gives 0.
double RValue_ToReal(const RValue* value);
int64_t RValue_ToInt64(const RValue* value);
intptr_t RValue_ToPointer(const RValue* value);
// The real that a whole number (32- or 64-bit) or a truth value stands for, and a real's own value: for the forms
// that write these kinds as reals.
inline double RValue_NumberWorth(const RValue* value)
{
    switch (value->Kind())
    {
    case VALUE_INT32: return double(value->v32);
    case VALUE_INT64: return double(value->v64);
    default: return value->val;
    }
}

// A text read as a number, as every conversion and built-in that takes a text for a real reads it: a sign, decimal
// digits with or without a point, an exponent. A hexadecimal number is its leading 0, and of words only "inf",
// "infinity" and "nan" (any case, signed), which the text form writes, read as what they name, and only standing
// alone: "infantry" and "nancy" are no number. Text_ReadDecimal reads the number at the very start of the size
// bytes into *value and answers its length, 0 (and a value of 0) when none starts there; Text_ToReal reads the
// number after the blanks at the start of a zero-terminated text, 0 for none or a null text.
size_t Text_ReadDecimal(const char* text, size_t size, double* value);
double Text_ToReal(const char* text);

bool RValue_Equal_Slow(const RValue* a, const RValue* b);

// Two reals are equal within the epsilon; an infinity equals itself, though its difference from itself is no
// number.
inline bool RValue_RealsEqual(double a, double b)
{
    return std::fabs(a - b) <= g_MathEpsilon || a == b;
}

// Two plain reals, the common pair, compare inline; every other pair goes the slow path.
inline bool RValue_Equal(const RValue* a, const RValue* b)
{
    // Two tests of one kind word each: each fuses with its branch, where an OR of both words would not.
    if (__builtin_expect(a->kind != VALUE_REAL || b->kind != VALUE_REAL, 0)) return RValue_Equal_Slow(a, b);
    return RValue_RealsEqual(a->val, b->val);
}
uint32_t RValue_Hash(const RValue* value);

// Text form into a growable engine-memory buffer: the write position, the buffer start and the capacity
// move with the text (the buffer may be null with capacity 0 to start).
void RValueAppendText(char** writePosition, char** bufferStart, int32_t* capacity, const RValue* value);
void Text_AppendGrow(char** writePosition, char** bufferStart, int32_t* capacity, const char* text);
// The text form of a real: a whole number without decimals, any other to two places, NaN as "NaN". The buffer
// holds the longest of them (the widest finite value to two places).
constexpr size_t REAL_TEXT_SIZE = 512;
const char* Real_Text(double value, char (&buffer)[REAL_TEXT_SIZE]);
// Moves the text form's visit counter on to the given count, as a long run does (tests).
void Text_SetVisitCounter(uint32_t counter);
// The longest text the text form and TextBuilder build, one below what a 32-bit length counts: a piece that would
// carry a text past it is left out, and the TextBuilder it goes into is marked cut. Set lower by tests.
constexpr int64_t TEXT_LENGTH_LIMIT = INT32_MAX - 1;
void Text_SetLengthLimit(int64_t bytes);
int64_t Text_LengthLimit();
// The text form of an object is what its script "toString" method answers, put in result (which an object
// without a callable one leaves unset); set once at start-up (Run_InstallBaseHooks). Unset, an object gives
// no text.
class ZVObjectBase;
extern void (*g_pObjectToString)(ZVObjectBase* object, RValue* result);

// A growable zero-terminated text in engine memory.
struct TextBuilder
{
    char* m_pBuffer = nullptr;
    int32_t m_capacity = 0;
    int32_t m_length = 0;
    // A piece was left out: the text would have passed the length limit.
    bool m_cut = false;

    TextBuilder() = default;
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;
    ~TextBuilder();

    void Append(const char* text);
    void AppendValue(const RValue* value);
    // Room for n more bytes and the terminating zero; the answer points at the end of the text, and the
    // caller moves m_length past what it writes there.
    char* Reserve(int32_t n);
    void Free();
    const char* Text() const { return m_pBuffer != nullptr ? m_pBuffer : ""; }
};
