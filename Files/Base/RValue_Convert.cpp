// Whole-value operations: conversions, equality, hashing and the text form.
#include "Files/Base/RValue_Convert.h"

#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/ObjectBase.h"
#include "Files/Base/ZVError.h"
#include "Platform/Console.h"
#include "Platform/Crc32.h"
#include "Platform/MemoryManager.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

double g_MathEpsilon = MATH_EPSILON_DEFAULT;
void (*g_pObjectToString)(ZVObjectBase* object, RValue* result) = nullptr;

namespace
{
// Text form visit stamps: every array or object is printed at most once per top-level conversion.
uint32_t s_textCounter = 0;
uint32_t s_textTopStamp = 0;
int32_t s_textDepth = 0;
int64_t s_textLimit = TEXT_LENGTH_LIMIT;
bool s_textCut = false;

// A conversion inside a built-in names it; one made by the game's own code names none, rather than the
// built-in that ran last.
void ReportIncorrectType()
{
    if (g_BuiltinCallDepth > 0 && g_pCurrentFunction != nullptr)
        ZVError("%s argument incorrect type", g_pCurrentFunction->m_Name);
    else
        ZVError("argument incorrect type");
}

uint32_t Low32(const void* p)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// One array being written as text: its record, the row and the column of the element it is at (column -1:
// the row is not opened yet).
struct ArrayTextLevel
{
    RefArray* record;
    int32_t row;
    int32_t column;
};

// Whether a stamp was given in the conversion in progress. The counter goes round in a long run (one step
// for every value written as text), so a stamp is measured back from the counter rather than by its size:
// after the turn every stamp of the turn before would otherwise stay above the top stamp. The counter passes
// over 0, the stamp of a record or object never written, which a conversion across the turn would otherwise
// take for one of its own.
bool StampedInThisConversion(uint32_t stamp)
{
    return stamp != 0 && s_textCounter - stamp <= s_textCounter - s_textTopStamp;
}

void AppendObjectText(char** write, char** buffer, int32_t* capacity, ZVObjectBase* object)
{
    if (StampedInThisConversion(static_cast<uint32_t>(object->m_TextStamp))) return;
    object->m_TextStamp = static_cast<int32_t>(s_textCounter);
    RValue result;
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_UNSET;
    // A text that the method builds is cut by its own length alone, and cuts nothing of the text around it.
    const bool cut = s_textCut;
    s_textCut = false;
    if (g_pObjectToString != nullptr) g_pObjectToString(object, &result);
    s_textCut = cut;
    if (result.Kind() == VALUE_STRING) Text_AppendGrow(write, buffer, capacity, RValueStringPtr(&result));
    if (RValue_CanOwn(&result)) RValueRelease(&result);
}
} // namespace

size_t Text_ReadDecimal(const char* text, size_t size, double* value)
{
    const auto digit = [&](size_t i) { return i < size && text[i] >= '0' && text[i] <= '9'; };
    *value = 0.0;
    size_t i = 0;
    if (i < size && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t word = i;
    size_t digits = 0;
    while (digit(i))
        ++i, ++digits;
    if (i < size && text[i] == '.')
    {
        ++i;
        while (digit(i))
            ++i, ++digits;
    }
    if (digits == 0)
    {
        if (i != word) return 0; // a point alone
        i = 0;
        for (const char* name : {"infinity", "inf", "nan"})
        {
            const size_t n = std::strlen(name);
            if (size - word < n || strncasecmp(text + word, name, n) != 0) continue;
            const size_t end = word + n;
            const unsigned char next = end < size ? static_cast<unsigned char>(text[end]) : 0;
            if (std::isalnum(next) || next == '_') return 0;
            i = end;
            break;
        }
        if (i == 0) return 0;
    }
    else if (i < size && (text[i] == 'e' || text[i] == 'E'))
    {
        size_t j = i + 1;
        if (j < size && (text[j] == '+' || text[j] == '-')) ++j;
        if (digit(j))
        {
            while (digit(j))
                ++j;
            i = j;
        }
    }
    // Converted from a terminated copy of exactly the number's characters, so the library reads nothing past them.
    const std::string number(text, i);
    *value = std::strtod(number.c_str(), nullptr);
    return i;
}

double Text_ToReal(const char* text)
{
    if (text == nullptr) return 0.0;
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    double value = 0.0;
    Text_ReadDecimal(text, std::strlen(text), &value);
    return value;
}

double RValue_ToReal(const RValue* value)
{
    switch (value->Kind())
    {
    case VALUE_REAL:
        return value->val;
    case VALUE_STRING:
    {
        const char* text = RValueStringPtr(value);
        return Text_ToReal(text);
    }
    // A pointer fills the payload on this platform: it converts as its whole 64-bit value.
    case VALUE_PTR:
    case VALUE_INT64:
        return static_cast<double>(value->v64);
    case VALUE_INT32:
        return value->v32;
    default:
        ReportIncorrectType();
        return 0.0;
    }
}

int64_t RValue_ToInt64(const RValue* value)
{
    switch (value->Kind())
    {
    case VALUE_REAL:
        return Real_ToInt64(value->val);
    case VALUE_STRING:
    {
        const char* text = RValueStringPtr(value);
        return text != nullptr ? std::strtoll(text, nullptr, 10) : 0;
    }
    case VALUE_PTR:
    case VALUE_INT64:
        return value->v64;
    case VALUE_INT32:
        return value->v32;
    default:
        ReportIncorrectType();
        return 0;
    }
}

intptr_t RValue_ToPointer(const RValue* value)
{
    switch (value->Kind())
    {
    case VALUE_REAL:
        return static_cast<intptr_t>(Real_ToInt64(value->val));
    case VALUE_STRING:
    {
        const char* text = RValueStringPtr(value);
        return text != nullptr ? static_cast<intptr_t>(std::strtoll(text, nullptr, 16)) : 0;
    }
    // A 32-bit integer is taken as an unsigned 32-bit address.
    case VALUE_PTR:
    case VALUE_INT64:
        return static_cast<intptr_t>(value->v64);
    case VALUE_INT32:
        return static_cast<intptr_t>(static_cast<uint32_t>(value->v32));
    default:
        ReportIncorrectType();
        return 0;
    }
}

bool RValue_Equal_Slow(const RValue* a, const RValue* b)
{
    const uint32_t kind = a->Kind();
    if (kind != b->Kind()) return false;
    switch (kind)
    {
    case VALUE_REAL:
        return RValue_RealsEqual(a->val, b->val);
    case VALUE_STRING:
    {
        if (a->pRefString == b->pRefString) return true;
        if (a->pRefString == nullptr || b->pRefString == nullptr) return false;
        // A record without a text holds the empty text, as its text form and its hash have it.
        const char* x = a->pRefString->m_pText != nullptr ? a->pRefString->m_pText : "";
        const char* y = b->pRefString->m_pText != nullptr ? b->pRefString->m_pText : "";
        return std::strcmp(x, y) == 0;
    }
    case VALUE_UNDEFINED:
        return true;
    case VALUE_ARRAY:
        if (a->pRefArray == b->pRefArray) return true;
        return a->pRefArray != nullptr && b->pRefArray != nullptr && a->pRefArray->pRows == b->pRefArray->pRows;
    case VALUE_PTR:
    case VALUE_OBJECT:
        return a->ptr == b->ptr;
    case VALUE_INT32:
        return a->v32 == b->v32;
    case VALUE_INT64:
        return a->v64 == b->v64;
    default:
        return false;
    }
}

uint32_t RValue_Hash(const RValue* value)
{
    switch (value->Kind())
    {
    case VALUE_REAL:
        return static_cast<uint32_t>(Real_ToInt64(value->val));
    case VALUE_STRING:
        return value->pRefString != nullptr ? Crc32_String(value->pRefString->m_pText) : 0;
    case VALUE_ARRAY:
        return value->pRefArray != nullptr ? Low32(value->pRefArray->pRows) : 0;
    case VALUE_UNDEFINED:
        // Undefined carries no record; its payload is 0.
        return 0;
    default:
        return static_cast<uint32_t>(value->v64);
    }
}

void Text_AppendGrow(char** writePosition, char** bufferStart, int32_t* capacity, const char* text)
{
    if (text == nullptr) return;
    const size_t length = std::strlen(text);
    const int64_t used = *bufferStart != nullptr ? *writePosition - *bufferStart : 0;
    const int64_t needed = used + static_cast<int64_t>(length) + 1;
    // Within a text form, once a piece is left out so is everything after it.
    if (needed - 1 > s_textLimit || (s_textDepth > 0 && s_textCut))
    {
        s_textCut = true;
        return;
    }
    if (needed > *capacity)
    {
        int64_t grown = static_cast<int64_t>(*capacity) * 2;
        if (grown < needed + 1) grown = needed + 1;
        if (grown > INT32_MAX) grown = needed;
        // A text taken from this buffer is read from its new place once the block has moved.
        const uintptr_t from = reinterpret_cast<uintptr_t>(text) - reinterpret_cast<uintptr_t>(*bufferStart);
        const bool own = *bufferStart != nullptr && from < static_cast<uintptr_t>(*capacity);
        *bufferStart = static_cast<char*>(
            MemoryManager::Realloc(*bufferStart, static_cast<size_t>(grown), __FILE__, __LINE__, false));
        *capacity = static_cast<int32_t>(grown);
        *writePosition = *bufferStart + used;
        if (own) text = *bufferStart + from;
    }
    std::memmove(*writePosition, text, length + 1);
    *writePosition += length;
}

namespace
{
// Moves the counter on for one value; 0 is the stamp of a record or object never written, so the counter
// passes over it when it goes round.
void StepTextCounter()
{
    if (++s_textCounter == 0) s_textCounter = 1;
}

// The text form of every kind but an array.
void AppendScalarText(char** writePosition, char** bufferStart, int32_t* capacity, const RValue* value)
{
    char number[REAL_TEXT_SIZE];
    switch (value->Kind())
    {
    case VALUE_REAL:
        Text_AppendGrow(writePosition, bufferStart, capacity, Real_Text(value->val, number));
        break;
    case VALUE_STRING:
        Text_AppendGrow(writePosition, bufferStart, capacity, RValueStringPtr(value));
        break;
    case VALUE_PTR:
        std::snprintf(number, sizeof(number), "%p", value->ptr);
        Text_AppendGrow(writePosition, bufferStart, capacity, number);
        break;
    case VALUE_UNDEFINED:
        Text_AppendGrow(writePosition, bufferStart, capacity, "undefined");
        break;
    case VALUE_OBJECT:
        if (value->pObj == nullptr)
            Text_AppendGrow(writePosition, bufferStart, capacity, "null");
        else
            AppendObjectText(writePosition, bufferStart, capacity, value->pObj);
        break;
    case VALUE_INT32:
        std::snprintf(number, sizeof(number), "%d", value->v32);
        Text_AppendGrow(writePosition, bufferStart, capacity, number);
        break;
    case VALUE_INT64:
        std::snprintf(number, sizeof(number), "%lld", static_cast<long long>(value->v64));
        Text_AppendGrow(writePosition, bufferStart, capacity, number);
        break;
    case VALUE_BOOL:
        Text_AppendGrow(writePosition, bufferStart, capacity, value->val == 0.0 ? "0" : "1");
        break;
    default:
        break;
    }
}

// An array met in the conversion opens its braces; a record not yet written in it is stamped and becomes the
// next level of the walk, any other closes at once.
void OpenArrayText(char** writePosition, char** bufferStart, int32_t* capacity, RefArray* record,
                   std::vector<ArrayTextLevel>* levels)
{
    Text_AppendGrow(writePosition, bufferStart, capacity, "{ ");
    if (record != nullptr && !StampedInThisConversion(record->visitStamp))
    {
        record->visitStamp = s_textCounter;
        // The walk holds a reference of its own: an object's "toString" may release the array being written.
        record->refCount += 1;
        levels->push_back({record, 0, -1});
    }
    else
        Text_AppendGrow(writePosition, bufferStart, capacity, " }");
}

// Nested arrays are walked with a stack of levels of their own: game code nests arrays as deep as it likes (a
// list built as [value, rest]), deeper than the call stack would take. Each level reads its record's rows
// afresh at every step, as an object's "toString" may change the array being written.
void AppendArrayText(char** writePosition, char** bufferStart, int32_t* capacity, RefArray* record)
{
    std::vector<ArrayTextLevel> levels;
    OpenArrayText(writePosition, bufferStart, capacity, record, &levels);
    while (!levels.empty())
    {
        ArrayTextLevel& level = levels.back();
        if (level.row >= level.record->rowCount)
        {
            Text_AppendGrow(writePosition, bufferStart, capacity, " }");
            RValue walked;
            walked.flags = 0;
            walked.kind = VALUE_ARRAY;
            walked.pRefArray = level.record;
            levels.pop_back();
            RValueRelease(&walked);
            continue;
        }
        if (level.column < 0)
        {
            Text_AppendGrow(writePosition, bufferStart, capacity, "{ ");
            level.column = 0;
        }
        const RefArrayRow& row = level.record->pRows[level.row];
        if (level.column >= row.length)
        {
            Text_AppendGrow(writePosition, bufferStart, capacity, " }, ");
            level.row += 1;
            level.column = -1;
            continue;
        }
        if (level.column > 0) Text_AppendGrow(writePosition, bufferStart, capacity, ",");
        const RValue* element = &row.pData[level.column];
        level.column += 1;
        StepTextCounter();
        if (element->Kind() == VALUE_ARRAY)
            OpenArrayText(writePosition, bufferStart, capacity, element->pRefArray, &levels);
        else
            AppendScalarText(writePosition, bufferStart, capacity, element);
    }
}
} // namespace

void RValueAppendText(char** writePosition, char** bufferStart, int32_t* capacity, const RValue* value)
{
    StepTextCounter();
    if (s_textDepth == 0)
    {
        s_textTopStamp = s_textCounter;
        s_textCut = false;
    }
    s_textDepth += 1;
    if (value->Kind() == VALUE_ARRAY)
        AppendArrayText(writePosition, bufferStart, capacity, value->pRefArray);
    else
        AppendScalarText(writePosition, bufferStart, capacity, value);
    s_textDepth -= 1;
}

void Text_SetVisitCounter(uint32_t counter)
{
    s_textCounter = counter;
}

void Text_SetLengthLimit(int64_t bytes)
{
    s_textLimit = bytes;
}

int64_t Text_LengthLimit()
{
    return s_textLimit;
}

TextBuilder::~TextBuilder()
{
    MemoryManager::Free(m_pBuffer);
}

void TextBuilder::Append(const char* text)
{
    if (text == nullptr) return;
    const int64_t n = static_cast<int64_t>(std::strlen(text));
    if (m_length + n > s_textLimit)
    {
        m_cut = true;
        return;
    }
    if (static_cast<int64_t>(m_capacity) - m_length - 1 < n + 1)
    {
        int64_t grown = int64_t(m_capacity != 0 ? m_capacity : n + 1) * 3 / 2;
        if (grown - m_length - 1 < n + 1) grown = (m_length + n + 1) * 3 / 2;
        if (grown < m_length + n + 1 || grown > INT32_MAX) grown = m_length + n + 1;
        auto* block = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(grown), __FILE__, __LINE__, false));
        if (m_pBuffer != nullptr)
            std::memcpy(block, m_pBuffer, static_cast<size_t>(m_length) + 1);
        else
            block[0] = '\0';
        // The old block goes after the text is copied: the text may be this builder's own.
        std::memcpy(block + m_length, text, static_cast<size_t>(n) + 1);
        MemoryManager::Free(m_pBuffer);
        m_pBuffer = block;
        m_capacity = static_cast<int32_t>(grown);
    }
    else
        std::memmove(m_pBuffer + m_length, text, static_cast<size_t>(n) + 1);
    m_length += static_cast<int32_t>(n);
}

char* TextBuilder::Reserve(int32_t n)
{
    if (static_cast<int64_t>(m_capacity) - m_length - 1 < n)
    {
        int64_t grown = static_cast<int64_t>(m_capacity != 0 ? m_capacity : n) * 3 / 2;
        if (grown < static_cast<int64_t>(m_length) + n + 1) grown = (static_cast<int64_t>(m_length) + n + 1) * 3 / 2;
        if (grown > INT32_MAX) grown = static_cast<int64_t>(m_length) + n + 1;
        auto* block = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(grown), __FILE__, __LINE__, true));
        if (m_pBuffer != nullptr) std::memcpy(block, m_pBuffer, static_cast<size_t>(m_length) + 1);
        MemoryManager::Free(m_pBuffer);
        m_pBuffer = block;
        m_capacity = static_cast<int32_t>(grown);
    }
    return m_pBuffer + m_length;
}

void TextBuilder::Free()
{
    MemoryManager::Free(m_pBuffer);
    m_pBuffer = nullptr;
    m_capacity = 0;
    m_length = 0;
    m_cut = false;
}

void TextBuilder::AppendValue(const RValue* value)
{
    int32_t capacity = 256;
    char* buffer = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(capacity), __FILE__, __LINE__, false));
    buffer[0] = '\0';
    char* write = buffer;
    RValueAppendText(&write, &buffer, &capacity, value);
    if (s_textCut) m_cut = true;
    Append(buffer);
    MemoryManager::Free(buffer);
}

const char* Real_Text(double value, char (&buffer)[REAL_TEXT_SIZE])
{
    if (std::isnan(value)) return "NaN";
    const int64_t whole = Real_ToInt64(value);
    if (static_cast<double>(whole) == value)
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(whole));
    else
        std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}
