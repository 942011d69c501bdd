// Release, reference-counting copy, strings and two-dimensional copy-on-write arrays of the dynamic value.
#include "Files/Base/RValue.h"

#include "Files/Base/ZVError.h"
#include "Platform/MemoryManager.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

ArrayIndexError g_ArrayIndexError = {};
void (*g_pArrayHandleForget)(RefArray* record) = nullptr;

namespace
{
// The element handed out when an index error returns to its caller: a real 0 that nothing owns.
RValue s_missingElement = {};

// Drops the value's reference to its array record; true when that was the last one and the record is to go.
inline bool DropArrayReference(RValue* value)
{
    RefArray* record = value->pRefArray;
    record->refCount -= 1;
    if (record->pOwner == value) record->pOwner = nullptr;
    if (record->refCount > 0) return false;
    if (record->debugHandle != 0) g_pArrayHandleForget(record);
    return true;
}

// Frees a record whose last reference has gone, and every record inside it whose last reference it held.
// Game code can nest arrays as deep as it likes, so nested records are walked with a list of their own, not
// the call stack: every element is released in index order, a nested array wholly before the next element,
// and each record's memory goes after its elements, as a recursive release would do.
void FreeArrayRecord(RefArray* top)
{
    struct Level
    {
        RefArray* record;
        int32_t row;
        int32_t column;
    };
    constexpr int kInlineLevels = 16;
    Level inlineLevels[kInlineLevels];
    std::vector<Level> deeper;
    Level* levels = inlineLevels;
    int32_t capacity = kInlineLevels;
    int32_t depth = 1;
    levels[0] = {top, 0, 0};
    while (depth > 0)
    {
        Level& level = levels[depth - 1];
        RefArray* record = level.record;
        RefArray* nested = nullptr;
        while (level.row < record->rowCount && nested == nullptr)
        {
            RefArrayRow& row = record->pRows[level.row];
            while (level.column < row.length)
            {
                RValue* element = &row.pData[level.column++];
                if (element->Kind() == VALUE_ARRAY && element->pRefArray != nullptr)
                {
                    RefArray* inner = element->pRefArray;
                    const bool last = DropArrayReference(element);
                    RValue_SetUndefined(element);
                    if (last)
                    {
                        nested = inner;
                        break;
                    }
                    continue;
                }
                RValue_Free(element);
            }
            if (nested != nullptr) break;
            MemoryManager::Free(row.pData);
            row.pData = nullptr;
            level.row += 1;
            level.column = 0;
        }
        if (nested == nullptr)
        {
            MemoryManager::Free(record->pRows);
            record->pRows = nullptr;
            MemoryManager::Free(record);
            depth -= 1;
            continue;
        }
        if (depth == capacity)
        {
            if (deeper.empty()) deeper.assign(inlineLevels, inlineLevels + kInlineLevels);
            deeper.resize(deeper.size() * 2);
            levels = deeper.data();
            capacity = int32_t(deeper.size());
        }
        levels[depth++] = {nested, 0, 0};
    }
}

// The same release for the few levels nearly every array has, on the call stack, which is quicker; what
// lies deeper goes to the work list.
constexpr int kStackLevels = 64;
void FreeArrayRecordNear(RefArray* record, int level)
{
    for (int32_t r = 0; r < record->rowCount; ++r)
    {
        RefArrayRow& row = record->pRows[r];
        for (int32_t c = 0; c < row.length; ++c)
        {
            RValue* element = &row.pData[c];
            if (element->Kind() == VALUE_ARRAY && element->pRefArray != nullptr)
            {
                RefArray* inner = element->pRefArray;
                if (DropArrayReference(element))
                {
                    if (level + 1 < kStackLevels)
                        FreeArrayRecordNear(inner, level + 1);
                    else
                        FreeArrayRecord(inner);
                }
                RValue_SetUndefined(element);
                continue;
            }
            RValue_Free(element);
        }
        MemoryManager::Free(row.pData);
        row.pData = nullptr;
    }
    MemoryManager::Free(record->pRows);
    record->pRows = nullptr;
    MemoryManager::Free(record);
}

void ReleaseArrayRecord(RValue* value)
{
    if (!DropArrayReference(value)) return;
    FreeArrayRecordNear(value->pRefArray, 0);
    value->pRefArray = nullptr;
}

// Steps 3 and 4 of assignment: kind word, flags and payload, counting a reference of a string or array.
// The payload is copied whole for every kind, so that no copy keeps a stale pointer of its former content.
inline void CopyCounted(RValue* destination, const RValue* source)
{
    destination->kind = source->kind;
    destination->flags = source->flags;
    destination->v64 = source->v64;
    const uint32_t kind = source->Kind();
    // One value owns a ptr's object; a copy that owned it too would destroy it a second time. Nor is a copy an
    // entry that the runtime made: wherever it is stored, no call runs it.
    if (kind == VALUE_PTR)
        destination->flags &= ~(FLAG_OWNS_PTR | FLAG_NATIVE_ENTRY);
    else
        RValue_AddReference(source, destination);
}

// Moves a counted copy made in a temporary into its final place, carrying the ownership of an array
// that the temporary took.
inline void MoveCounted(RValue* destination, RValue* temporary)
{
    destination->kind = temporary->kind;
    destination->flags = temporary->flags;
    destination->v64 = temporary->v64;
    if (temporary->Kind() == VALUE_ARRAY && temporary->pRefArray != nullptr &&
        (temporary->pRefArray->pOwner == temporary || temporary->pRefArray->pOwner == nullptr))
        temporary->pRefArray->pOwner = destination;
}

void SplitIndex(int32_t index, int32_t* row, int32_t* column)
{
    *row = index / ARRAY_ROW_STRIDE;
    *column = index % ARRAY_ROW_STRIDE;
}

// Grows the row table to hold the row and the row to hold the column; negative indices grow nothing (a
// negative column lies in no row: index -1 does not bring row 0 into being).
void GrowFor(RefArray* record, int32_t row, int32_t column)
{
    if (row < 0 || column < 0) return;
    if (row >= record->rowCount)
    {
        MemoryManager::SetLength(&record->pRows, static_cast<size_t>(row + 1) * sizeof(RefArrayRow), __FILE__,
                                 __LINE__);
        record->rowCount = row + 1;
    }
    RefArrayRow& target = record->pRows[row];
    if (column >= target.length)
    {
        const uintptr_t before = reinterpret_cast<uintptr_t>(target.pData);
        MemoryManager::SetLength(&target.pData, static_cast<size_t>(column + 1) * sizeof(RValue), __FILE__, __LINE__);
        if (before != 0 && reinterpret_cast<uintptr_t>(target.pData) != before)
            RValue_MoveOwners(reinterpret_cast<const RValue*>(before), target.pData, target.length);
        target.length = column + 1;
    }
}

// Gives the value a record that it may write in place.
void MakeWritable(RValue* value)
{
    RefArray* record = value->pRefArray;
    if (record->pOwner == value || record->refCount == 1) return;
    record->refCount -= 1;
    value->pRefArray = RefArray_Copy(record, value);
}
} // namespace

void RValue_MoveOwners(const RValue* from, RValue* to, int32_t count)
{
    if (count <= 0 || from == to) return;
    // Addresses only: the old block may have been freed. Walking away from the side the values moved
    // towards, no owner set to a new place is taken again for an old one further on.
    const auto old = reinterpret_cast<uintptr_t>(from);
    const auto follow = [&](int32_t i) {
        RValue& moved = to[i];
        if (moved.Kind() != VALUE_ARRAY || moved.pRefArray == nullptr) return;
        if (reinterpret_cast<uintptr_t>(moved.pRefArray->pOwner) == old + uintptr_t(i) * sizeof(RValue))
            moved.pRefArray->pOwner = &moved;
    };
    if (reinterpret_cast<uintptr_t>(to) > old)
        for (int32_t i = count - 1; i >= 0; --i)
            follow(i);
    else
        for (int32_t i = 0; i < count; ++i)
            follow(i);
}

RefString::RefString(const char* text) : m_pText(nullptr), m_refCount(1), m_length(0)
{
    m_pText = ZVStrDupLen(text, &m_length);
}

RefString::RefString(int32_t n) : m_pText(nullptr), m_refCount(1), m_length(n)
{
    m_pText = static_cast<char*>(ZVAlloc(static_cast<size_t>(n) + 1));
}

RefString::~RefString()
{
    // A record deleted with its text still attached gives the text back; RefStringRelease detaches it
    // before deleting.
    if (m_pText != nullptr) ZVFree(m_pText);
    m_pText = nullptr;
    m_length = 0;
}

void RefStringRelease(RefString* record)
{
    record->m_refCount -= 1;
    if (record->m_refCount > 0) return;
    ZVFree(record->m_pText);
    record->m_pText = nullptr;
    record->m_length = 0;
    delete record;
}

void RefStringReleaseVM(RefString* record)
{
    if (record != nullptr) RefStringRelease(record);
}

void RValueRelease_Counted(RValue* value)
{
    switch (value->Kind())
    {
    case VALUE_STRING:
        if (value->pRefString != nullptr) RefStringRelease(value->pRefString);
        value->pRefString = nullptr;
        break;
    case VALUE_ARRAY:
        if (value->pRefArray != nullptr) ReleaseArrayRecord(value);
        break;
    case VALUE_PTR:
        if ((value->flags & FLAG_OWNS_PTR) != 0 && value->pOwned != nullptr)
        {
            delete value->pOwned;
            // The object is gone: a second release of this value must not destroy it again.
            value->pOwned = nullptr;
        }
        break;
    default:
        break;
    }
}

RValue* RValueAssign_Slow(RValue* destination, const RValue* source)
{
    if (destination == source) return destination;
    // Count the source's reference before releasing the destination: the source may live inside the
    // array that the destination is about to free (a = a[0]).
    RValue copy;
    CopyCounted(&copy, source);
    if (RValue_CanOwn(destination)) RValueRelease(destination);
    MoveCounted(destination, &copy);
    return destination;
}

bool ZVSetString(RValue* value, const char* text)
{
    // The record is made before the release: the text may belong to the value's own string.
    auto* record = new RefString(text);
    if (RValue_CanOwn(value)) RValueRelease(value);
    value->flags = 0;
    value->kind = VALUE_STRING;
    value->pRefString = record;
    return true;
}

bool ZVCreateString(RValue* value, const char* text)
{
    value->kind = VALUE_STRING;
    value->pRefString = new RefString(text);
    return true;
}

bool ZVSetStringFromRecord(RValue* value, const RefString* record)
{
    return ZVSetString(value, record != nullptr ? record->m_pText : nullptr);
}

bool ZVSetSharedString(RValue* value, const char* text)
{
    // Never destroyed: the records stay reachable through it to the very end of the process, past the
    // destructors of statics that run at exit.
    static auto& s_shared = *new std::unordered_map<std::string_view, RefString*>;
    // Past this many texts the set is not the small fixed one it was meant for: the rest are strings of their own.
    constexpr size_t kMostShared = 4096;
    if (text == nullptr) text = "";
    auto found = s_shared.find(text);
    if (found == s_shared.end())
    {
        if (s_shared.size() >= kMostShared) return ZVSetString(value, text);
        // The table's own reference keeps the record, and so the key's text, for the process.
        auto* record = new RefString(text);
        found = s_shared.emplace(std::string_view(record->m_pText, size_t(record->m_length)), record).first;
    }
    RValue shared;
    shared.flags = 0;
    shared.kind = VALUE_STRING;
    shared.pRefString = found->second;
    RValueAssign(value, &shared);
    return true;
}

const char* RValueStringPtr(const RValue* value)
{
    if (value->Kind() != VALUE_STRING || value->pRefString == nullptr) return nullptr;
    return value->pRefString->m_pText;
}

char* ZVStrDup(const char* text)
{
    if (text == nullptr) return nullptr;
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(ZVAlloc(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

char* ZVStrDupLen(const char* text, int32_t* length)
{
    if (text == nullptr)
    {
        *length = 0;
        return nullptr;
    }
    const size_t size = std::strlen(text);
    auto* copy = static_cast<char*>(ZVAlloc(size + 1));
    std::memcpy(copy, text, size + 1);
    *length = static_cast<int32_t>(size);
    return copy;
}

char* ZVStrCat(const char* a, const char* b)
{
    if (a == nullptr) return ZVStrDup(b);
    if (b == nullptr) return ZVStrDup(a);
    const size_t lengthA = std::strlen(a);
    const size_t lengthB = std::strlen(b);
    auto* joined = static_cast<char*>(ZVAlloc(lengthA + lengthB + 1));
    std::memcpy(joined, a, lengthA);
    std::memcpy(joined + lengthA, b, lengthB + 1);
    return joined;
}

int32_t StrNLen(const char* bytes, int32_t n)
{
    int32_t count = 0;
    while (count < n && bytes[count] != '\0')
        ++count;
    return count;
}

RefArray* RefArray_Create(RValue* owner)
{
    auto* record = static_cast<RefArray*>(MemoryManager::Alloc(sizeof(RefArray), __FILE__, __LINE__, true));
    record->refCount = 1;
    record->pOwner = owner;
    return record;
}

RefArray* RefArray_Copy(const RefArray* record, RValue* owner)
{
    if (record == nullptr) return nullptr;
    RefArray* copy = RefArray_Create(owner);
    copy->rowCount = record->rowCount;
    if (record->rowCount > 0)
        copy->pRows = static_cast<RefArrayRow*>(MemoryManager::Alloc(
            static_cast<size_t>(record->rowCount) * sizeof(RefArrayRow), __FILE__, __LINE__, true));
    for (int32_t r = 0; r < record->rowCount; ++r)
    {
        const RefArrayRow& from = record->pRows[r];
        RefArrayRow& to = copy->pRows[r];
        to.length = from.length;
        if (from.length <= 0) continue;
        to.pData = static_cast<RValue*>(
            MemoryManager::Alloc(static_cast<size_t>(from.length) * sizeof(RValue), __FILE__, __LINE__, true));
        for (int32_t c = 0; c < from.length; ++c)
            CopyCounted(&to.pData[c], &from.pData[c]);
    }
    return copy;
}

RValue* RValueArrayRead_Slow(RValue* value, int32_t index)
{
    if (value->Kind() != VALUE_ARRAY || value->pRefArray == nullptr)
    {
        ZVError("trying to index variable that is not an array");
        s_missingElement = RValue{};
        return &s_missingElement;
    }
    RefArray* record = value->pRefArray;
    if (record->pOwner == nullptr) record->pOwner = value;
    int32_t row, column;
    SplitIndex(index, &row, &column);
    if (row < 0 || row >= record->rowCount)
    {
        ZVError("first index out of bounds request %d maximum size is %d", row, record->rowCount);
    }
    else if (column < 0 || column >= record->pRows[row].length)
    {
        ZVError("second index out of bounds request %d,%d maximum size is %d", row, column, record->pRows[row].length);
    }
    else
    {
        return &record->pRows[row].pData[column];
    }
    s_missingElement = RValue{};
    return &s_missingElement;
}

RValue* RValueArrayElementForWrite_Slow(RValue* value, int32_t index)
{
    int32_t row, column;
    SplitIndex(index, &row, &column);
    if (value->Kind() != VALUE_ARRAY || value->pRefArray == nullptr)
    {
        if (RValue_CanOwn(value)) RValueRelease(value);
        value->flags = 0;
        value->kind = VALUE_ARRAY;
        value->pRefArray = RefArray_Create(value);
    }
    else
    {
        MakeWritable(value);
    }
    RefArray* record = value->pRefArray;
    GrowFor(record, row, column);
    if (row < 0 || column < 0) return nullptr;
    return &record->pRows[row].pData[column];
}

void RefArray_SetElement(RValue* arrayValue, const RValue* newValue, int32_t index)
{
    int32_t row, column;
    SplitIndex(index, &row, &column);
    RefArray* record = arrayValue->Kind() == VALUE_ARRAY ? arrayValue->pRefArray : nullptr;
    if (record == nullptr)
    {
        g_ArrayIndexError = {true, row, column, 0, -1};
        return;
    }
    // Take the new value's reference first: it may be an element of this array, whose block can move.
    RValue copy;
    CopyCounted(&copy, newValue);
    GrowFor(record, row, column);
    if (row < 0 || column < 0)
    {
        const int32_t elementCount = row >= 0 && row < record->rowCount ? record->pRows[row].length : -1;
        g_ArrayIndexError = {true, row, column, record->rowCount, elementCount};
        if (RValue_CanOwn(&copy)) RValueRelease(&copy);
        return;
    }
    RValue* element = &record->pRows[row].pData[column];
    if (RValue_CanOwn(element)) RValueRelease(element);
    MoveCounted(element, &copy);
}
