#include "Files/Support/DS_TextForms.h"

#include "Files/Base/RValue_Convert.h"
#include "Files/Support/DS_Grid.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Files/Support/DS_Sequences.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>

namespace
{
constexpr char kHex[] = "0123456789ABCDEF";

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Gathers a text in engine memory piece by piece; null once the text would pass the longest string, whose
// length is counted in 32 bits.
struct LimitedText
{
    TextBuilder text;
    char piece[4096 + 1];
    size_t used = 0;

    void Push(char c)
    {
        piece[used++] = c;
        if (used == sizeof piece - 1) Flush();
    }
    void Flush()
    {
        piece[used] = 0;
        used = 0;
        text.Append(piece);
    }
    char* Take()
    {
        Flush();
        if (text.m_cut) return nullptr;
        char* out = text.m_pBuffer;
        text.m_pBuffer = nullptr;
        text.m_capacity = text.m_length = 0;
        if (out == nullptr)
        {
            out = static_cast<char*>(MemoryManager::Alloc(1, __FILE__, __LINE__, false));
            out[0] = 0;
        }
        return out;
    }
};

char* NewText(const std::string& text)
{
    LimitedText out;
    for (char c : text)
        out.Push(c);
    return out.Take();
}

void SetReal(RValue* value, double real)
{
    value->val = real;
    value->flags = 0;
    value->kind = VALUE_REAL;
}

const char* StringText(const RValue* v)
{
    return v->pRefString != nullptr && v->pRefString->m_pText != nullptr ? v->pRefString->m_pText : "";
}
} // namespace

bool DsTextWriter::Room(size_t n)
{
    // Two digits a byte: past half the longest string the text could not be given, and an array shared at
    // every level of its nesting would be walked and written out whole before that was found.
    if (!cut && uint64_t(bytes.size()) + n > uint64_t(Text_LengthLimit()) / 2) cut = true;
    return !cut;
}

void DsTextWriter::Integer(int32_t value)
{
    if (!Room(4)) return;
    const auto u = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(u >> shift));
}

void DsTextWriter::Real(double value)
{
    if (!Room(8)) return;
    const auto u = std::bit_cast<uint64_t>(value);
    for (int shift = 0; shift < 64; shift += 8)
        bytes.push_back(uint8_t(u >> shift));
}

void DsTextWriter::Value(const RValue* value)
{
    if (cut) return;
    // A reader takes no array this deep: it is left out, as an undefined value.
    if (value->kind == VALUE_ARRAY && arrays.size() >= size_t(DS_TEXT_MAX_DEPTH))
    {
        Integer(int32_t(VALUE_UNDEFINED));
        return;
    }
    // A whole number or a truth value goes as the real it is worth: the form gives these kinds no payload, so
    // written as their kind word alone they would read back as 0, and true as false.
    switch (value->kind)
    {
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        Integer(int32_t(VALUE_REAL));
        Real(RValue_NumberWorth(value));
        return;
    default: break;
    }
    Integer(int32_t(value->kind));
    switch (value->kind)
    {
    case VALUE_REAL: Real(value->val); break;
    case VALUE_STRING:
    {
        const char* text = StringText(value);
        const size_t length = std::strlen(text);
        Integer(int32_t(length));
        if (Room(length)) bytes.insert(bytes.end(), text, text + length);
        break;
    }
    case VALUE_ARRAY:
    {
        const RefArray* array = value->pRefArray;
        if (array == nullptr || array->pRows == nullptr || std::find(arrays.begin(), arrays.end(), array) != arrays.end())
        {
            Integer(0);
            break;
        }
        arrays.push_back(array);
        Integer(array->rowCount);
        for (int32_t r = 0; r < array->rowCount && !cut; ++r)
        {
            const RefArrayRow& row = array->pRows[r];
            Integer(row.length);
            for (int32_t i = 0; i < row.length && !cut; ++i)
                Value(&row.pData[i]);
        }
        arrays.pop_back();
        break;
    }
    default: break;
    }
}

char* DsTextWriter::ToHex() const
{
    if (cut) return nullptr;
    LimitedText text;
    for (uint8_t b : bytes)
    {
        text.Push(kHex[b >> 4]);
        text.Push(kHex[b & 15]);
        if (text.text.m_cut) return nullptr;
    }
    return text.Take();
}

void DS_WriteValue(DsTextWriter* writer, const RValue* value)
{
    writer->Value(value);
}

DsTextReader::DsTextReader(const char* text)
{
    if (text == nullptr) return;
    // Pairs of two hexadecimal digits at even offsets count; that many pairs are decoded from the start.
    const size_t length = std::strlen(text);
    size_t pairs = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        if (HexDigit(text[i]) >= 0 && HexDigit(text[i + 1]) >= 0) ++pairs;
    bytes.resize(pairs);
    for (size_t i = 0; i < pairs; ++i)
    {
        const int hi = HexDigit(text[2 * i]);
        const int lo = HexDigit(text[2 * i + 1]);
        bytes[i] = uint8_t(((hi < 0 ? 0 : hi) << 4) | (lo < 0 ? 0 : lo));
    }
}

int32_t DsTextReader::Integer()
{
    if (failed || Left() < 4)
    {
        failed = true;
        return 0;
    }
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(bytes[position + size_t(i)]) << (8 * i);
    position += 4;
    return int32_t(u);
}

double DsTextReader::Real()
{
    if (failed || Left() < 8)
    {
        failed = true;
        return 0.0;
    }
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= uint64_t(bytes[position + size_t(i)]) << (8 * i);
    position += 8;
    return std::bit_cast<double>(u);
}

int32_t DsTextReader::Count(size_t minimumBytes)
{
    const int32_t n = Integer();
    if (failed) return 0;
    const size_t spare = Left() > owed ? Left() - owed : 0;
    if (n < 0 || size_t(n) > spare / (minimumBytes > 0 ? minimumBytes : 1))
    {
        failed = true;
        return 0;
    }
    return n;
}

void DsTextReader::Value(RValue* value, bool legacy, int32_t depth)
{
    RValue_SetUndefined(value);
    const auto kind = uint32_t(Integer());
    if (failed) return;
    if (legacy)
    {
        Real();
        const int32_t length = Count(1);
        if (failed) return;
        std::string text(reinterpret_cast<const char*>(bytes.data() + position), size_t(length));
        position += size_t(length);
        if (length == 0)
        {
            value->kind = VALUE_STRING;
            value->flags = 0;
            value->pRefString = new RefString(static_cast<const char*>(nullptr));
        }
        else
            ZVSetString(value, text.c_str());
        return;
    }
    switch (kind)
    {
    case VALUE_REAL: SetReal(value, Real()); return;
    case VALUE_STRING:
    {
        const int32_t length = Count(1);
        if (failed) return;
        std::string text(reinterpret_cast<const char*>(bytes.data() + position), size_t(length));
        position += size_t(length);
        if (length == 0)
        {
            value->kind = VALUE_STRING;
            value->flags = 0;
            value->pRefString = new RefString(static_cast<const char*>(nullptr));
        }
        else
            ZVSetString(value, text.c_str());
        return;
    }
    case VALUE_ARRAY:
    {
        if (depth >= DS_TEXT_MAX_DEPTH)
        {
            failed = true;
            return;
        }
        const int32_t rows = Count(4);
        if (failed) return;
        value->flags = 0;
        value->kind = VALUE_ARRAY;
        RefArray* array = RefArray_Create(value);
        value->pRefArray = array;
        if (rows == 0) return;
        array->pRows = static_cast<RefArrayRow*>(
            MemoryManager::Alloc(sizeof(RefArrayRow) * size_t(rows), __FILE__, __LINE__, true));
        array->rowCount = rows;
        // Each row not yet begun owes its count, each element not yet begun its kind word.
        const size_t outer = owed;
        owed += size_t(rows) * 4;
        for (int32_t r = 0; r < rows && !failed; ++r)
        {
            owed -= 4;
            const int32_t n = Count(4);
            if (failed || n == 0) continue;
            RefArrayRow& row = array->pRows[r];
            row.pData =
                static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * size_t(n), __FILE__, __LINE__, true));
            row.length = n;
            owed += size_t(n) * 4;
            for (int32_t i = 0; i < n && !failed; ++i)
            {
                owed -= 4;
                Value(&row.pData[i], false, depth + 1);
            }
        }
        owed = outer;
        return;
    }
    default:
        // No payload follows. Marks and flag bits are dropped: a mark read back would own a structure that
        // the text never named. Kinds this runtime does not know read as undefined.
        if ((kind & KIND_MASK) <= VALUE_KIND14 && (kind & KIND_MASK) != VALUE_STRING &&
            (kind & KIND_MASK) != VALUE_ARRAY)
        {
            value->kind = kind & KIND_MASK;
            value->v64 = 0;
        }
        return;
    }
}

// Lists, stacks, queues, priority queues and grids.

char* CDS_List::ToText() const
{
    DsTextWriter w;
    w.Integer(DS_TEXT_LIST);
    w.Integer(m_Count);
    for (int32_t i = 0; i < m_Count; ++i)
        w.Value(&m_pItems[i]);
    return w.ToHex();
}

bool CDS_List::FromText(const char* text, bool legacy)
{
    DsTextReader r(text);
    if (r.Integer() != DS_TEXT_LIST) return false;
    const int32_t count = r.Count(4);
    CDS_List read;
    // Whatever was read is released if the text fails part way.
    read.m_Holding = true;
    if (count > 0)
    {
        read.m_pItems =
            static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * size_t(count), __FILE__, __LINE__, true));
        read.m_Capacity = read.m_Allocated = count;
    }
    for (int32_t i = 0; i < count && !r.failed; ++i)
    {
        r.Value(&read.m_pItems[i], legacy);
        read.m_Count = i + 1;
    }
    if (r.failed) return false;
    // Only a whole text replaces the list; clearing destroys the nested children of the old values.
    Clear();
    std::swap(m_pItems, read.m_pItems);
    std::swap(m_Capacity, read.m_Capacity);
    std::swap(m_Allocated, read.m_Allocated);
    std::swap(m_Count, read.m_Count);
    Rescan();
    return true;
}

char* CDS_Stack::ToText() const
{
    DsTextWriter w;
    w.Integer(DS_TEXT_STACK);
    w.Integer(m_Count);
    for (int32_t i = 0; i < m_Count; ++i)
        w.Value(&m_pItems[i]);
    return w.ToHex();
}

bool CDS_Stack::FromText(const char* text, bool legacy)
{
    DsTextReader r(text);
    if (r.Integer() != DS_TEXT_STACK) return false;
    const int32_t count = r.Count(4);
    CDS_Stack read;
    if (count > 0)
    {
        read.m_pItems =
            static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * size_t(count), __FILE__, __LINE__, true));
        read.m_Capacity = count;
        read.m_Count = count;
    }
    for (int32_t i = 0; i < count && !r.failed; ++i)
        r.Value(&read.m_pItems[i], legacy);
    if (r.failed) return false;
    // The text may have given arrays.
    read.m_MayHoldArrays = true;
    std::swap(m_pItems, read.m_pItems);
    std::swap(m_Capacity, read.m_Capacity);
    std::swap(m_Count, read.m_Count);
    std::swap(m_MayHoldArrays, read.m_MayHoldArrays);
    return true;
}

char* CDS_Queue::ToText() const
{
    DsTextWriter w;
    w.Integer(DS_TEXT_QUEUE);
    w.Integer(m_End);
    w.Integer(m_Head);
    w.Integer(m_Capacity);
    for (int32_t i = 0; i < m_Capacity; ++i)
        w.Value(&m_pItems[i]);
    return w.ToHex();
}

bool CDS_Queue::FromText(const char* text, bool legacy)
{
    DsTextReader r(text);
    if (r.Integer() != DS_TEXT_QUEUE) return false;
    const int32_t end = r.Integer();
    const int32_t head = r.Integer();
    const int32_t slots = r.Count(4);
    if (r.failed || head < 0 || head > end || end > slots) return false;
    CDS_Queue read;
    if (slots > 0)
    {
        read.m_pItems =
            static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * size_t(slots), __FILE__, __LINE__, true));
        read.m_Capacity = slots;
    }
    for (int32_t i = 0; i < slots && !r.failed; ++i)
        r.Value(&read.m_pItems[i], legacy);
    if (r.failed) return false;
    read.m_End = end;
    read.m_Head = head;
    std::swap(m_pItems, read.m_pItems);
    std::swap(m_Capacity, read.m_Capacity);
    std::swap(m_End, read.m_End);
    std::swap(m_Head, read.m_Head);
    read.m_MayHoldArrays = true;
    std::swap(m_MayHoldArrays, read.m_MayHoldArrays);
    // The old slots, now in read, are released by its destructor.
    return true;
}

char* CDS_Priority::ToText() const
{
    DsTextWriter w;
    w.Integer(DS_TEXT_PRIORITY);
    w.Integer(m_Count);
    for (int32_t i = 0; i < m_Count; ++i)
        w.Value(&m_pPriorities[i]);
    for (int32_t i = 0; i < m_Count; ++i)
        w.Value(&m_pValues[i]);
    return w.ToHex();
}

bool CDS_Priority::FromText(const char* text, bool legacy)
{
    DsTextReader r(text);
    if (r.Integer() != DS_TEXT_PRIORITY) return false;
    const int32_t count = r.Count(8);
    CDS_Priority read;
    if (count > 0)
    {
        read.m_pValues =
            static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * size_t(count), __FILE__, __LINE__, true));
        read.m_pPriorities =
            static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * size_t(count), __FILE__, __LINE__, true));
        read.m_ValueCapacity = count;
        read.m_PriorityCapacity = count;
        read.m_Count = count;
    }
    for (int32_t i = 0; i < count && !r.failed; ++i)
        r.Value(&read.m_pPriorities[i], legacy);
    for (int32_t i = 0; i < count && !r.failed; ++i)
        r.Value(&read.m_pValues[i], legacy);
    if (r.failed) return false;
    std::swap(m_pValues, read.m_pValues);
    std::swap(m_pPriorities, read.m_pPriorities);
    std::swap(m_ValueCapacity, read.m_ValueCapacity);
    std::swap(m_PriorityCapacity, read.m_PriorityCapacity);
    std::swap(m_Count, read.m_Count);
    read.m_MayHoldArrays = true;
    std::swap(m_MayHoldArrays, read.m_MayHoldArrays);
    return true;
}

char* CDS_Grid::ToText() const
{
    DsTextWriter w;
    w.Integer(DS_TEXT_GRID);
    w.Integer(m_Width);
    w.Integer(m_Height);
    // A side of 0 leaves no cells, however long the other side is.
    if (m_pCells != nullptr)
        for (int32_t x = 0; x < m_Width; ++x)
            for (int32_t y = 0; y < m_Height; ++y)
                w.Value(GetCell(x, y));
    return w.ToHex();
}

bool CDS_Grid::FromText(const char* text, bool legacy)
{
    DsTextReader r(text);
    if (r.Integer() != DS_TEXT_GRID) return false;
    const int32_t width = r.Integer();
    const int32_t height = r.Integer();
    if (r.failed || !DS_GridSizeValid(width, height)) return false;
    const int64_t cells = int64_t(width) * int64_t(height);
    if (cells > int64_t(r.Left() / 4)) return false;
    CDS_Grid read(width, height);
    for (int32_t x = 0; cells > 0 && x < width && !r.failed; ++x)
        for (int32_t y = 0; y < height && !r.failed; ++y)
        {
            RValue* cell = read.GetCell(x, y);
            r.Value(cell, legacy);
        }
    if (r.failed) return false;
    std::swap(m_pCells, read.m_pCells);
    std::swap(m_Width, read.m_Width);
    std::swap(m_Height, read.m_Height);
    return true;
}

// The map's own form: typed key and value fields in hexadecimal.

namespace
{
// A string by its kind alone: one that carries a nesting mark is still a text, and its payload is the address
// of its record, which no text may hold.
bool IsString(const RValue* v)
{
    return v->Kind() == VALUE_STRING;
}

// Appends a field's digits; false, with nothing of a text appended, once they would take the text past the
// longest string.
bool AppendField(std::string* text, const RValue* v)
{
    if (IsString(v))
    {
        const char* s = StringText(v);
        if (uint64_t(text->size()) + 2 * uint64_t(std::strlen(s)) > uint64_t(Text_LengthLimit())) return false;
        for (const char* p = s; *p != 0; ++p)
        {
            const auto b = uint8_t(*p);
            text->push_back(kHex[b >> 4]);
            text->push_back(kHex[b & 15]);
        }
        return true;
    }
    // A number is written as its real, which is how the field reads back. The payload of any other kind is the
    // address of a record or object, or nothing at all: written, it gave a text that differs from run to run
    // and read back as a stray tiny real, so it is written as 0.
    uint64_t bits = 0;
    switch (v->Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT32:
    case VALUE_INT64: bits = std::bit_cast<uint64_t>(RValue_NumberWorth(v)); break;
    default: break;
    }
    // Most significant byte first, stopping once the rest is zero.
    for (int byte = 7; byte >= 0 && bits != 0; --byte)
    {
        const auto b = uint8_t(bits >> 56);
        text->push_back(kHex[b >> 4]);
        text->push_back(kHex[b & 15]);
        bits <<= 8;
    }
    return true;
}

// One field from p up to the next ':', ',' or the end. False when it holds anything but pairs of digits.
bool ReadField(const char** p, bool isString, RValue* out)
{
    const char* start = *p;
    const char* end = start;
    while (*end != 0 && *end != ':' && *end != ',')
        ++end;
    const size_t digits = size_t(end - start);
    for (const char* c = start; c < end; ++c)
        if (HexDigit(*c) < 0) return false;
    *p = end;
    if (isString)
    {
        std::string text;
        for (size_t i = 0; i + 1 < digits; i += 2)
            text.push_back(char((HexDigit(start[i]) << 4) | HexDigit(start[i + 1])));
        // A text cut at a zero byte reads as far as that byte, as every engine text does.
        ZVSetString(out, text.c_str());
        return true;
    }
    if (digits > 16 || digits % 2 != 0) return false;
    uint64_t bits = 0;
    for (size_t i = 0; i < digits; i += 2)
        bits |= uint64_t((HexDigit(start[i]) << 4) | HexDigit(start[i + 1])) << (56 - 4 * i);
    SetReal(out, std::bit_cast<double>(bits));
    return true;
}
} // namespace

char* CDS_Map::ToText() const
{
    std::string text;
    bool first = true;
    ZV_ASSERT(m_pTable != nullptr, "a map holds its table from construction until it is destroyed");
    for (int32_t i = 0; i <= m_pTable->m_Mask; ++i)
        for (HashNode<DsMapEntry>* node = m_pTable->m_pBuckets[i].m_pFirst; node != nullptr; node = node->m_pNext)
        {
            const DsMapEntry* e = node->m_pValue;
            if (!first) text.push_back(',');
            first = false;
            text.push_back(
                char('0' + (IsString(&e->m_Key) ? 1 : 0) + (IsString(&e->m_Value) ? 2 : 0)));
            text.push_back(':');
            // A text past the longest string is refused whole: one shared text under every key is held once, but
            // written out again for each of them.
            if (!AppendField(&text, &e->m_Key)) return nullptr;
            text.push_back(':');
            if (!AppendField(&text, &e->m_Value)) return nullptr;
        }
    return NewText(text);
}

bool CDS_Map::FromText(const char* text)
{
    ZV_ASSERT(m_pTable != nullptr, "a map holds its table from construction until it is destroyed");
    CDS_Map read(m_pTable->m_Mask + 1);
    const char* p = text != nullptr ? text : "";
    bool ok = true;
    while (*p != 0)
    {
        const int digit = *p - '0';
        if (digit < 0 || digit > 3 || p[1] != ':')
        {
            ok = false;
            break;
        }
        p += 2;
        RValue key, value;
        RValue_SetUndefined(&key);
        RValue_SetUndefined(&value);
        bool entry = ReadField(&p, (digit & 1) != 0, &key) && *p == ':';
        if (entry)
        {
            ++p;
            entry = ReadField(&p, (digit & 2) != 0, &value) && (*p == ',' || *p == 0);
        }
        // A key named again (a whole number and a real of the same worth are written alike, and a text cut
        // at a zero byte may meet another) keeps its first value, as adding it would: two entries of one key
        // would each lead the game's walk by ds_map_find_next back to the first, and the walk never ends.
        if (entry) read.Add(&key, &value);
        RValueRelease(&key);
        RValueRelease(&value);
        if (!entry)
        {
            ok = false;
            break;
        }
        if (*p == ',') ++p;
    }
    if (!ok) return false;
    // Only a whole text replaces the entries; the old values' children are not destroyed.
    RemoveAll(false);
    std::swap(m_pTable, read.m_pTable);
    std::swap(m_pIndex, read.m_pIndex);
    std::swap(m_IndexMask, read.m_IndexMask);
    return true;
}
