// The named map of values that every object base owns: 64 buckets of nodes keyed by a variable id, a name
// or any value, with one process-wide free list of nodes.
#pragma once

#include "Files/Base/RValue.h"

#include <cstdint>

constexpr int32_t VARIABLE_LIST_BUCKETS = 64;

struct RVariable
{
    RVariable* m_pNext;      // next node of the bucket
    RVariable* m_pPrev;      // the node before it in the bucket (null at the head)
    RVariable* m_pOrderNext; // next node of the order list; the free list's link while the node is free
    RVariable* m_pOrderPrev; // the node before it in the order list (null at the head), so a removal is direct
    RValue m_Key;
    RValue m_Value;
    uint32_t m_Hash;
};

class CVariableList
{
public:
    CVariableList();
    virtual ~CVariableList();
    CVariableList(const CVariableList&) = delete;
    CVariableList& operator=(const CVariableList&) = delete;

    RVariable* m_pBuckets[VARIABLE_LIST_BUCKETS];
    RVariable* m_pOrder;
    int32_t m_Count;
};

// Walks a list bucket by bucket, each chain from its most recently inserted node.
struct VariableListIterator
{
    RVariable* m_pNode;
    int32_t m_Bucket;
    int32_t m_EndBucket;
    const CVariableList* m_pList;

    // Positions the iterator on the first node of the list (m_pNode null for an empty list).
    void Begin(const CVariableList* list);
    VariableListIterator* Next();
};

void VariableMap_Insert(CVariableList* map, RVariable* node);
RVariable* VariableMap_FindById(const CVariableList* map, int32_t id);
bool VariableMap_HasId(const CVariableList* map, int32_t id);
RVariable* VariableMap_FindByName(const CVariableList* map, const char* name);
RVariable* VariableMap_FindByValue(const CVariableList* map, const RValue* key);

RVariable* VariableMap_NewIdNode(int32_t id);
RVariable* VariableMap_NewNameNode(const char* name);
RVariable* VariableMap_NewValueNode(const RValue* key);
RVariable* VariableMap_NewKeyValueNode(const RValue* key, const RValue* value);

// Unlinks the node and hands it to the free list: the caller must not free it again.
void VariableMap_Remove(CVariableList* map, RVariable* node);
void VariableMap_FreeNode(RVariable* node);
void VariableMap_FreeAll(CVariableList* map);
void VariableMap_Clear(CVariableList* map);

void VariableMap_CopyFrom(CVariableList* map, const CVariableList* source);
// Nodes waiting on the free list (for tests and memory reports).
int32_t VariableMap_FreeNodeCount();
