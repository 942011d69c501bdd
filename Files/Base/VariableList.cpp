// The named map of values: buckets, nodes recycled through one process-wide free list, lookups and copying.
#include "Files/Base/VariableList.h"

#include "Files/Base/RValue_Convert.h"
#include "Platform/Assert.h"
#include "Platform/Crc32.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace
{
constexpr uint32_t kBucketMask = VARIABLE_LIST_BUCKETS - 1;

RVariable* s_pFreeNodes = nullptr;
int32_t s_FreeNodeCount = 0;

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
            static_cast<RVariable*>(MemoryManager::Alloc(sizeof(RVariable), "Files/Base/VariableList", __LINE__, true));
    }
    node->m_pNext = nullptr;
    node->m_pPrev = nullptr;
    node->m_pOrderNext = nullptr;
    node->m_pOrderPrev = nullptr;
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
    node->m_pPrev = nullptr;
    if (*bucket != nullptr) (*bucket)->m_pPrev = node;
    *bucket = node;
    node->m_pOrderNext = map->m_pOrder;
    node->m_pOrderPrev = nullptr;
    if (map->m_pOrder != nullptr) map->m_pOrder->m_pOrderPrev = node;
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
    // Only a node linked into this map's bucket is taken out: a free node links to itself, a node of no
    // bucket has no node before it nor heads its bucket.
    RVariable** bucket = &map->m_pBuckets[node->m_Hash & kBucketMask];
    if (node->m_pNext == node) return;
    if (node->m_pPrev != nullptr ? node->m_pPrev->m_pNext != node : *bucket != node) return;
    if (node->m_pPrev != nullptr) node->m_pPrev->m_pNext = node->m_pNext;
    else *bucket = node->m_pNext;
    if (node->m_pNext != nullptr) node->m_pNext->m_pPrev = node->m_pPrev;
    // Unlinked through its own links: a walk of the chain and of the order list from their heads made
    // deleting every property of a large object cost the square of its size.
    if (node->m_pOrderPrev != nullptr) node->m_pOrderPrev->m_pOrderNext = node->m_pOrderNext;
    else map->m_pOrder = node->m_pOrderNext;
    if (node->m_pOrderNext != nullptr) node->m_pOrderNext->m_pOrderPrev = node->m_pOrderPrev;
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
    RValue_Free(&node->m_Key);
    RValue_Free(&node->m_Value);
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

int32_t VariableMap_FreeNodeCount()
{
    return s_FreeNodeCount;
}
