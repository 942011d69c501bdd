// The named map of values: buckets, nodes recycled through one process-wide free list, lookups, copying and
// the saved form.
#include "Files/Code/VariableList.h"

#include "Files/Base/Options.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Platform/Console.h"
#include "Platform/Crc32.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace
{
constexpr uint32_t kBucketMask = VARIABLE_LIST_BUCKETS - 1;

RVariable* s_pFreeNodes = nullptr;
int32_t s_FreeNodeCount = 0;

// The least bytes one saved entry takes: an empty name's terminator and the value's kind word.
constexpr int32_t kMinSavedEntryBytes = 1 + 4;

inline void ReleaseCell(RValue* cell)
{
    if (RValue_CanOwn(cell)) RValueRelease(cell);
    RValue_SetUndefined(cell);
}

inline void SetReal(RValue* value, double real)
{
    value->val = real;
    value->flags = 0;
    value->kind = VALUE_REAL;
}

RVariable* AllocNode()
{
    RVariable* node = s_pFreeNodes;
    if (node != nullptr)
    {
        s_pFreeNodes = node->m_pOrderNext;
        --s_FreeNodeCount;
    }
    else
    {
        node =
            static_cast<RVariable*>(MemoryManager::Alloc(sizeof(RVariable), "Files/Code/VariableList", __LINE__, true));
    }
    node->m_pNext = nullptr;
    node->m_pOrderNext = nullptr;
    RValue_SetUndefined(&node->m_Key);
    RValue_SetUndefined(&node->m_Value);
    node->m_Hash = 0;
    return node;
}

// A free node's bucket link points at itself, which no node in a map can do without looping its bucket: a
// second free of the same node would hand it out twice and tie two maps into one cycle.
void PushFree(RVariable* node)
{
    node->m_pNext = node;
    node->m_pOrderNext = s_pFreeNodes;
    s_pFreeNodes = node;
    ++s_FreeNodeCount;
}

inline bool KeyIsId(const RVariable* node, int32_t id)
{
    // A name or value key's payload is a pointer whose low word could equal an id: compare only int32 keys.
    return node->m_Key.Kind() == VALUE_INT32 && node->m_Key.v32 == id;
}

// What a reader may still consume; a saved count beyond it can only come from a short or corrupt stream.
inline int32_t BytesLeft(const IBuffer* buffer)
{
    int32_t left = buffer->m_Size - buffer->m_Position;
    return left > 0 ? left : 0;
}

inline RValue MakeReal(double real)
{
    RValue value;
    SetReal(&value, real);
    return value;
}
} // namespace

CVariableList::CVariableList() : m_pBuckets{}, m_pOrder(nullptr), m_Count(0) {}

CVariableList::~CVariableList()
{
    VariableMap_Clear(this);
}

void VariableListIterator::Begin(const CVariableList* list)
{
    m_pList = list;
    m_pNode = nullptr;
    m_Bucket = -1;
    m_EndBucket = VARIABLE_LIST_BUCKETS;
    Next();
}

VariableListIterator* VariableListIterator::Next()
{
    if (m_pNode != nullptr && m_pNode->m_pNext != nullptr)
    {
        m_pNode = m_pNode->m_pNext;
        return this;
    }
    m_pNode = nullptr;
    while (++m_Bucket < m_EndBucket)
    {
        if (m_pList->m_pBuckets[m_Bucket] != nullptr)
        {
            m_pNode = m_pList->m_pBuckets[m_Bucket];
            return this;
        }
    }
    m_Bucket = m_EndBucket;
    return this;
}

void VariableMap_Insert(CVariableList* map, RVariable* node)
{
    RVariable** bucket = &map->m_pBuckets[node->m_Hash & kBucketMask];
    node->m_pNext = *bucket;
    *bucket = node;
    node->m_pOrderNext = map->m_pOrder;
    map->m_pOrder = node;
    ++map->m_Count;
}

RVariable* VariableMap_FindById(const CVariableList* map, int32_t id)
{
    for (RVariable* node = map->m_pBuckets[uint32_t(id) & kBucketMask]; node != nullptr; node = node->m_pNext)
        if (KeyIsId(node, id)) return node;
    return nullptr;
}

bool VariableMap_HasId(const CVariableList* map, int32_t id)
{
    return VariableMap_FindById(map, id) != nullptr;
}

RVariable* VariableMap_FindByName(const CVariableList* map, const char* name)
{
    if (name == nullptr) return nullptr;
    uint32_t hash = Crc32_String(name);
    for (RVariable* node = map->m_pBuckets[hash & kBucketMask]; node != nullptr; node = node->m_pNext)
    {
        if (node->m_Hash != hash || node->m_Key.Kind() != VALUE_STRING) continue;
        const char* text = RValueStringPtr(&node->m_Key);
        if (text != nullptr && std::strcmp(text, name) == 0) return node;
    }
    return nullptr;
}

RVariable* VariableMap_FindByValue(const CVariableList* map, const RValue* key)
{
    uint32_t hash = RValue_Hash(key);
    for (RVariable* node = map->m_pBuckets[hash & kBucketMask]; node != nullptr; node = node->m_pNext)
        if (node->m_Hash == hash && RValue_Equal(&node->m_Key, key)) return node;
    return nullptr;
}

bool VariableMap_GetById(CVariableList* map, int32_t id, int32_t arrayIndex, RValue* result)
{
    g_ArrayIndexError.set = false;
    g_VariableNotFound = false;
    RVariable* node = VariableMap_FindById(map, id);
    if (node != nullptr) return Variable_ReadSlot(result, &node->m_Value, arrayIndex);
    ReleaseCell(result);
    if (g_Options.missingVariablesFail)
    {
        SetReal(result, VARIABLE_MISSING_VALUE);
        return false;
    }
    SetReal(result, 0.0);
    return true;
}

void VariableMap_SetById(CVariableList* map, int32_t id, int32_t arrayIndex, const RValue* value)
{
    g_ArrayIndexError.set = false;
    RVariable* node = VariableMap_FindById(map, id);
    if (node == nullptr)
    {
        node = VariableMap_NewIdNode(id);
        VariableMap_Insert(map, node);
    }
    Variable_WriteSlot(&node->m_Value, value, arrayIndex);
}

RVariable* VariableMap_NewIdNode(int32_t id)
{
    RVariable* node = AllocNode();
    node->m_Key.v64 = 0;
    node->m_Key.v32 = id;
    node->m_Key.flags = 0;
    node->m_Key.kind = VALUE_INT32;
    SetReal(&node->m_Value, 0.0);
    node->m_Hash = uint32_t(id) & kBucketMask;
    return node;
}

RVariable* VariableMap_NewNameNode(const char* name)
{
    RVariable* node = AllocNode();
    ZVCreateString(&node->m_Key, name);
    SetReal(&node->m_Value, 0.0);
    node->m_Hash = Crc32_String(name);
    return node;
}

RVariable* VariableMap_NewValueNode(const RValue* key)
{
    RVariable* node = AllocNode();
    RValueAssign(&node->m_Key, key);
    node->m_Value.v64 = 0;
    node->m_Value.flags = 0;
    node->m_Value.kind = VALUE_UNSET;
    node->m_Hash = RValue_Hash(key);
    return node;
}

RVariable* VariableMap_NewKeyValueNode(const RValue* key, const RValue* value)
{
    RVariable* node = AllocNode();
    RValueAssign(&node->m_Key, key);
    RValueAssign(&node->m_Value, value);
    node->m_Hash = RValue_Hash(key);
    return node;
}

void VariableMap_Remove(CVariableList* map, RVariable* node)
{
    bool found = false;
    for (RVariable** link = &map->m_pBuckets[node->m_Hash & kBucketMask]; *link != nullptr; link = &(*link)->m_pNext)
    {
        if (*link == node)
        {
            *link = node->m_pNext;
            found = true;
            break;
        }
    }
    if (!found) return;
    for (RVariable** link = &map->m_pOrder; *link != nullptr; link = &(*link)->m_pOrderNext)
    {
        if (*link == node)
        {
            *link = node->m_pOrderNext;
            break;
        }
    }
    --map->m_Count;
    VariableMap_FreeNode(node);
}

void VariableMap_FreeNode(RVariable* node)
{
    if (node->m_pNext == node)
    {
        Assert_Fail("node->m_pNext != node", __FILE__, __LINE__, "a map node was freed twice");
        return;
    }
    ReleaseCell(&node->m_Key);
    ReleaseCell(&node->m_Value);
    PushFree(node);
}

void VariableMap_FreeAll(CVariableList* map)
{
    // The buckets are emptied as their nodes go to the free list, so that no bucket points at a free node.
    for (RVariable*& head : map->m_pBuckets)
    {
        RVariable* node = head;
        head = nullptr;
        while (node != nullptr)
        {
            RVariable* next = node->m_pNext;
            VariableMap_FreeNode(node);
            node = next;
        }
    }
    map->m_pOrder = nullptr;
    map->m_Count = 0;
}

void VariableMap_Clear(CVariableList* map)
{
    VariableMap_FreeAll(map);
    for (RVariable*& head : map->m_pBuckets)
        head = nullptr;
    map->m_pOrder = nullptr;
    map->m_Count = 0;
}

void VariableMap_CopyFrom(CVariableList* map, const CVariableList* source)
{
    if (map == source) return;
    VariableMap_Clear(map);
    for (RVariable* head : source->m_pBuckets)
    {
        for (RVariable* from = head; from != nullptr; from = from->m_pNext)
        {
            RVariable* node = AllocNode();
            RValueAssign(&node->m_Key, &from->m_Key);
            RValueAssign(&node->m_Value, &from->m_Value);
            node->m_Hash = from->m_Hash;
            VariableMap_Insert(map, node);
        }
    }
}

void VariableMap_Serialise(const CVariableList* map, IBuffer* buffer)
{
    RValue count = MakeReal(map->m_Count);
    buffer->Write(6, &count);
    for (RVariable* head : map->m_pBuckets)
    {
        for (RVariable* node = head; node != nullptr; node = node->m_pNext)
        {
            // A node keyed by name saves its own name: its payload is a string record, not an id.
            const char* name = node->m_Key.Kind() == VALUE_STRING
                                   ? RValueStringPtr(&node->m_Key)
                                   : Variable_GetName(nullptr, TARGET_SELF, node->m_Key.v32);
            buffer->WriteString(name != nullptr ? name : "");
            RValue_Serialise(&node->m_Value, buffer);
        }
    }
}

bool VariableMap_Deserialise(CVariableList* map, IBuffer* buffer)
{
    VariableMap_Clear(map);
    RValue count = MakeReal(0.0);
    if (buffer->Read(6, &count) != 0)
    {
        RunnerConsole.Output("Load game failed: variable list is truncated\n");
        return false;
    }
    double entries = count.val;
    if (!(entries >= 0.0) || entries * kMinSavedEntryBytes > double(BytesLeft(buffer)))
    {
        RunnerConsole.Output("Load game failed: variable list count %.0f does not fit the %d bytes left\n", entries,
                             BytesLeft(buffer));
        return false;
    }
    for (int32_t i = 0; i < int32_t(entries); ++i)
    {
        char* name = buffer->ReadString();
        if (name == nullptr)
        {
            RunnerConsole.Output("Load game failed: variable list entry %d has no name\n", i);
            return false;
        }
        int32_t id = UserVariable_Find(name);
        bool ok;
        if (id < 0)
        {
            RunnerConsole.Output("WARNING: Load game failed to find variable \"%s\"\n", name);
            RValue skipped = MakeReal(0.0);
            ok = RValue_Deserialise(&skipped, buffer);
            ReleaseCell(&skipped);
        }
        else
        {
            RVariable* node = VariableMap_NewIdNode(id);
            node->m_Hash = uint32_t(id);
            ok = RValue_Deserialise(&node->m_Value, buffer);
            if (ok)
                VariableMap_Insert(map, node);
            else
                VariableMap_FreeNode(node);
        }
        if (!ok)
        {
            RunnerConsole.Output("Load game failed: value of variable \"%s\" is truncated or corrupt\n", name);
            MemoryManager::Free(name);
            return false;
        }
        MemoryManager::Free(name);
    }
    return true;
}

int32_t VariableMap_FreeNodeCount()
{
    return s_FreeNodeCount;
}
