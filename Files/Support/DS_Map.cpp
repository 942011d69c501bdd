#include "Files/Support/DS_Map.h"

#include "Files/Base/RValue_Convert.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Value.h"
#include "Platform/Assert.h"
#include "Platform/Crc32.h"

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

DsIdTable<CDS_Map> g_DsMaps;

namespace
{
// A node and its entry share one block (the node first, so the table's own clearing frees the block).
struct EntryNode
{
    HashNode<DsMapEntry> node;
    DsMapEntry entry;
};

// Appended to the end of its bucket's chain, as HashMap::Insert does.
EntryNode* AppendNode(HashMap<DsMapEntry>* table, int32_t hash)
{
    auto* block = static_cast<EntryNode*>(MemoryManager::Alloc(sizeof(EntryNode), __FILE__, __LINE__, false));
    RValue_SetUndefined(&block->entry.m_Key);
    RValue_SetUndefined(&block->entry.m_Value);
    HashNode<DsMapEntry>* node = &block->node;
    HashBucket<DsMapEntry>& bucket = table->m_pBuckets[uint32_t(hash) & uint32_t(table->m_Mask)];
    node->m_pPrev = bucket.m_pLast;
    node->m_pNext = nullptr;
    node->m_Key = hash;
    node->m_pValue = &block->entry;
    if (bucket.m_pLast != nullptr)
        bucket.m_pLast->m_pNext = node;
    else
        bucket.m_pFirst = node;
    bucket.m_pLast = node;
    ++table->m_Count;
    return block;
}

// Every node of a map heads an EntryNode, so its entry is found without reading the node.
const DsMapEntry* EntryOf(const HashNode<DsMapEntry>* node)
{
    return &reinterpret_cast<const EntryNode*>(node)->entry;
}

// RValue_Equal, with a probe that shares the stored key's string record answered inline.
bool SameKey(const RValue* stored, const RValue* key)
{
    if (stored->kind == VALUE_STRING && key->kind == VALUE_STRING && stored->pRefString == key->pRefString)
        return true;
    return RValue_Equal(stored, key);
}

// Puts a node into the first free slot from its hash's home slot on, unless a node of its hash is there
// already: that one came first in their chain, and lookups start from it.
void Place(DsMapIndexSlot* index, uint32_t mask, uint32_t hash, HashNode<DsMapEntry>* node)
{
    uint32_t i = hash & mask;
    for (; index[i].node != nullptr; i = (i + 1) & mask)
        if (index[i].hash == hash) return;
    index[i].hash = hash;
    index[i].node = node;
}

DsMapIndexSlot* NewIndex(uint32_t slots)
{
    return static_cast<DsMapIndexSlot*>(MemoryManager::Alloc(sizeof(DsMapIndexSlot) * slots, __FILE__, __LINE__, true));
}

void FreeNode(HashNode<DsMapEntry>* node)
{
    DsMapEntry* entry = node->m_pValue;
    entry->m_Key.kind &= KIND_MASK;
    entry->m_Value.kind &= KIND_MASK;
    RValueRelease(&entry->m_Key);
    RValueRelease(&entry->m_Value);
    MemoryManager::Free(node);
}

// The rule of FindNext and FindPrevious, stricter than key equality and blind to the hash.
bool MatchesExactly(const RValue* key, const RValue* stored)
{
    if (key->kind != stored->Kind()) return false;
    switch (stored->Kind())
    {
    case VALUE_REAL: return key->val == stored->val;
    case VALUE_INT64: return key->v64 == stored->v64;
    case VALUE_STRING:
        return key->pRefString != nullptr && stored->pRefString != nullptr &&
               std::strcmp(key->pRefString->m_pText != nullptr ? key->pRefString->m_pText : "",
                           stored->pRefString->m_pText != nullptr ? stored->pRefString->m_pText : "") == 0;
    default: return false;
    }
}

int32_t RoundBuckets(int32_t buckets)
{
    if (buckets <= 0) return DS_MAP_DEFAULT_BUCKETS;
    int32_t count = 1;
    while (count < buckets && count < DS_MAP_MAX_BUCKETS)
        count <<= 1;
    return count;
}
} // namespace

uint32_t DsMap_KeyHash(const RValue* key)
{
    // A string by its kind alone: one that carries a nesting mark is still its text, not its record's address.
    if (key->Kind() == VALUE_STRING)
        return Crc32_String(key->pRefString != nullptr ? key->pRefString->m_pText : nullptr);
    return Crc32_Bytes(&key->v64, sizeof(key->v64));
}

CDS_Map::CDS_Map() : m_pTable(std::make_unique<HashMap<DsMapEntry>>(DS_MAP_DEFAULT_BUCKETS)) {}

CDS_Map::CDS_Map(int32_t buckets) : m_pTable(std::make_unique<HashMap<DsMapEntry>>(RoundBuckets(buckets))) {}

CDS_Map::~CDS_Map()
{
    Destroy();
}

HashNode<DsMapEntry>* CDS_Map::FindNode(const RValue* key, uint32_t hash) const
{
    // The index gives the first node of the hash; the later ones follow it in its chain.
    HashNode<DsMapEntry>* node = m_pIndex != nullptr ? IndexFirst(hash)
                                                     : m_pTable->m_pBuckets[hash & uint32_t(m_pTable->m_Mask)].m_pFirst;
    const auto hashKey = int32_t(hash);
    for (; node != nullptr; node = node->m_pNext)
    {
        if (node->m_Key == hashKey && SameKey(&EntryOf(node)->m_Key, key)) return node;
    }
    return nullptr;
}

DsMapEntry* CDS_Map::Link(uint32_t hash)
{
    EntryNode* block = AppendNode(m_pTable.get(), int32_t(hash));
    if (m_pIndex != nullptr)
        IndexInsert(hash, &block->node);
    else if (m_pTable->m_Count >= 8 && m_pTable->m_Count >= (m_pTable->m_Mask + 1) / 2)
        BuildIndex();
    return &block->entry;
}

void CDS_Map::BuildIndex()
{
    uint32_t slots = 16;
    while (slots < uint32_t(m_pTable->m_Count) * 2)
        slots <<= 1;
    m_pIndex = NewIndex(slots);
    m_IndexMask = slots - 1;
    // In chain order, so that the first node of each hash is the one placed.
    for (int32_t i = 0; i <= m_pTable->m_Mask; ++i)
        for (HashNode<DsMapEntry>* node = m_pTable->m_pBuckets[i].m_pFirst; node != nullptr; node = node->m_pNext)
            Place(m_pIndex, m_IndexMask, uint32_t(node->m_Key), node);
}

HashNode<DsMapEntry>* CDS_Map::IndexFirst(uint32_t hash) const
{
    for (uint32_t i = hash & m_IndexMask;; i = (i + 1) & m_IndexMask)
    {
        const DsMapIndexSlot& slot = m_pIndex[i];
        if (slot.node == nullptr || slot.hash == hash) return slot.node;
    }
}

void CDS_Map::IndexInsert(uint32_t hash, HashNode<DsMapEntry>* node)
{
    // The count already includes the node, and bounds the hashes the index holds.
    const uint32_t slots = m_IndexMask + 1;
    if (uint64_t(m_pTable->m_Count) * 4 > uint64_t(slots) * 3)
    {
        // Fourfold, so that a map filled one key at a time moves each node about once.
        DsMapIndexSlot* grown = NewIndex(slots * 4);
        const uint32_t mask = slots * 4 - 1;
        for (uint32_t k = 0; k < slots; ++k)
        {
            const DsMapIndexSlot& slot = m_pIndex[k];
            if (slot.node != nullptr) Place(grown, mask, slot.hash, slot.node);
        }
        MemoryManager::Free(m_pIndex);
        m_pIndex = grown;
        m_IndexMask = mask;
    }
    Place(m_pIndex, m_IndexMask, hash, node);
}

void CDS_Map::IndexRemove(uint32_t hash, const HashNode<DsMapEntry>* node)
{
    const uint32_t mask = m_IndexMask;
    uint32_t hole = hash & mask;
    while (m_pIndex[hole].node != nullptr && m_pIndex[hole].hash != hash)
        hole = (hole + 1) & mask;
    // A later node of the hash is not in the index; the first one's place goes to the next of its hash.
    if (m_pIndex[hole].node != node) return;
    for (HashNode<DsMapEntry>* next = node->m_pNext; next != nullptr; next = next->m_pNext)
        if (uint32_t(next->m_Key) == hash)
        {
            m_pIndex[hole].node = next;
            return;
        }
    // Later slots of the run move back into the hole unless that would put them before their home slot.
    for (uint32_t j = (hole + 1) & mask; m_pIndex[j].node != nullptr; j = (j + 1) & mask)
    {
        const uint32_t home = m_pIndex[j].hash & mask;
        if (((j - home) & mask) >= ((j - hole) & mask))
        {
            m_pIndex[hole] = m_pIndex[j];
            hole = j;
        }
    }
    m_pIndex[hole].hash = 0;
    m_pIndex[hole].node = nullptr;
}

void CDS_Map::DropIndex()
{
    MemoryManager::Free(m_pIndex);
    m_pIndex = nullptr;
    m_IndexMask = 0;
}

DsMapEntry* CDS_Map::Find(const RValue* key) const
{
    ZV_ASSERT(m_pTable != nullptr, "a map holds its table from construction until it is destroyed");
    HashNode<DsMapEntry>* node = FindNode(key, DsMap_KeyHash(key));
    return node != nullptr ? node->m_pValue : nullptr;
}

void CDS_Map::Append(uint32_t hash, const RValue* key, const RValue* value)
{
    DsMapEntry* entry = Link(hash);
    RValueAssign(&entry->m_Key, key);
    RValueAssign(&entry->m_Value, value);
}

bool CDS_Map::Add(const RValue* key, const RValue* value)
{
    ZV_ASSERT(m_pTable != nullptr, "a map holds its table from construction until it is destroyed");
    const uint32_t hash = DsMap_KeyHash(key);
    if (FindNode(key, hash) != nullptr) return false;
    Append(hash, key, value);
    return true;
}

const RValue* CDS_Map::FindCString(const char* key) const
{
    RValue k;
    RValue_SetUndefined(&k);
    ZVSetString(&k, key);
    const DsMapEntry* entry = Find(&k);
    RValueRelease(&k);
    return entry != nullptr ? &entry->m_Value : nullptr;
}

bool CDS_Map::AddCString(const char* key, double real, const char* string)
{
    RValue k;
    RValue_SetUndefined(&k);
    ZVSetString(&k, key);
    RValue v;
    v.flags = 0;
    v.kind = VALUE_REAL;
    v.val = real;
    if (string != nullptr) ZVSetString(&v, string);
    const bool added = Add(&k, &v);
    RValueRelease(&k);
    RValueRelease(&v);
    return added;
}

void CDS_Map::Set(const RValue* key, const RValue* value, RValue* previous)
{
    ZV_ASSERT(m_pTable != nullptr, "a map holds its table from construction until it is destroyed");
    const uint32_t hash = DsMap_KeyHash(key);
    HashNode<DsMapEntry>* node = FindNode(key, hash);
    if (node == nullptr)
    {
        if (previous != nullptr) RValueAssign(previous, value);
        Append(hash, key, value);
        return;
    }
    DsMapEntry* entry = node->m_pValue;
    if (previous != nullptr) RValueAssign(previous, &entry->m_Value);
    RValueAssign(&entry->m_Key, key);
    RValueAssign(&entry->m_Value, value);
}

bool CDS_Map::Replace(const RValue* key, const RValue* value)
{
    ZV_ASSERT(m_pTable != nullptr, "a map holds its table from construction until it is destroyed");
    const uint32_t hash = DsMap_KeyHash(key);
    if (HashNode<DsMapEntry>* node = FindNode(key, hash))
    {
        RValueAssign(&node->m_pValue->m_Value, value);
        return true;
    }
    Append(hash, key, value);
    return false;
}

bool CDS_Map::Delete(const RValue* key)
{
    ZV_ASSERT(m_pTable != nullptr, "a map holds its table from construction until it is destroyed");
    const uint32_t hash = DsMap_KeyHash(key);
    HashNode<DsMapEntry>* node = FindNode(key, hash);
    if (node == nullptr) return false;
    if (m_pIndex != nullptr) IndexRemove(hash, node);
    HashBucket<DsMapEntry>& bucket = m_pTable->m_pBuckets[hash & uint32_t(m_pTable->m_Mask)];
    if (node->m_pPrev != nullptr)
        node->m_pPrev->m_pNext = node->m_pNext;
    else
        bucket.m_pFirst = node->m_pNext;
    if (node->m_pNext != nullptr)
        node->m_pNext->m_pPrev = node->m_pPrev;
    else
        bucket.m_pLast = node->m_pPrev;
    FreeNode(node);
    --m_pTable->m_Count;
    return true;
}

DsMapEntry* CDS_Map::FindFirst() const
{
    ZV_ASSERT(m_pTable != nullptr, "a map holds its table from construction until it is destroyed");
    for (int32_t i = 0; i <= m_pTable->m_Mask; ++i)
        if (m_pTable->m_pBuckets[i].m_pFirst != nullptr) return m_pTable->m_pBuckets[i].m_pFirst->m_pValue;
    return nullptr;
}

DsMapEntry* CDS_Map::FindLast() const
{
    ZV_ASSERT(m_pTable != nullptr, "a map holds its table from construction until it is destroyed");
    for (int32_t i = m_pTable->m_Mask; i >= 0; --i)
        if (m_pTable->m_pBuckets[i].m_pLast != nullptr) return m_pTable->m_pBuckets[i].m_pLast->m_pValue;
    return nullptr;
}

HashNode<DsMapEntry>* CDS_Map::FindNodeExact(const RValue* key) const
{
    ZV_ASSERT(m_pTable != nullptr, "a map holds its table from construction until it is destroyed");
    if (m_pTable->m_Count == 0) return nullptr;
    // Only reals, int64 and strings can match; anything else would walk every bucket for nothing.
    if (key->kind != VALUE_REAL && key->kind != VALUE_INT64 && key->kind != VALUE_STRING) return nullptr;
    // An exact match has the same hash, except that -0 matches 0 (and 0 matches -0): look in both buckets.
    const uint32_t hash = DsMap_KeyHash(key);
    uint32_t buckets[2] = {hash & uint32_t(m_pTable->m_Mask), hash & uint32_t(m_pTable->m_Mask)};
    if (key->kind == VALUE_REAL && key->val == 0.0)
    {
        // A map may hold both zeros: each then matches its own entry, or a walk by FindNext that reaches the
        // later of them is led back to the one after the earlier, and never ends.
        for (HashNode<DsMapEntry>* node = m_pTable->m_pBuckets[buckets[0]].m_pFirst; node != nullptr;
             node = node->m_pNext)
            if (node->m_pValue->m_Key.Kind() == VALUE_REAL && node->m_pValue->m_Key.v64 == key->v64) return node;
        RValue other = *key;
        other.val = std::signbit(key->val) ? 0.0 : -0.0;
        buckets[1] = DsMap_KeyHash(&other) & uint32_t(m_pTable->m_Mask);
    }
    // The first match in iteration order: the lower bucket first.
    if (buckets[1] < buckets[0]) std::swap(buckets[0], buckets[1]);
    for (uint32_t b : buckets)
    {
        for (HashNode<DsMapEntry>* node = m_pTable->m_pBuckets[b].m_pFirst; node != nullptr; node = node->m_pNext)
            if (MatchesExactly(key, &node->m_pValue->m_Key)) return node;
    }
    return nullptr;
}

DsMapEntry* CDS_Map::FindNext(const RValue* key) const
{
    HashNode<DsMapEntry>* node = FindNodeExact(key);
    if (node == nullptr) return nullptr;
    if (node->m_pNext != nullptr) return node->m_pNext->m_pValue;
    const uint32_t hash = uint32_t(node->m_Key);
    for (int32_t i = int32_t(hash & uint32_t(m_pTable->m_Mask)) + 1; i <= m_pTable->m_Mask; ++i)
        if (m_pTable->m_pBuckets[i].m_pFirst != nullptr) return m_pTable->m_pBuckets[i].m_pFirst->m_pValue;
    return nullptr;
}

DsMapEntry* CDS_Map::FindPrevious(const RValue* key) const
{
    HashNode<DsMapEntry>* node = FindNodeExact(key);
    if (node == nullptr) return nullptr;
    if (node->m_pPrev != nullptr) return node->m_pPrev->m_pValue;
    const uint32_t hash = uint32_t(node->m_Key);
    for (int32_t i = int32_t(hash & uint32_t(m_pTable->m_Mask)) - 1; i >= 0; --i)
        if (m_pTable->m_pBuckets[i].m_pLast != nullptr) return m_pTable->m_pBuckets[i].m_pLast->m_pValue;
    return nullptr;
}

DsMapEntry* CDS_Map::EntryAfter(const DsMapEntry* entry) const
{
    ZV_ASSERT(m_pTable != nullptr, "a map holds its table from construction until it is destroyed");
    if (entry == nullptr) return nullptr;
    // Every entry is the second half of the block that its node heads.
    const auto* block =
        reinterpret_cast<const EntryNode*>(reinterpret_cast<const char*>(entry) - offsetof(EntryNode, entry));
    const HashNode<DsMapEntry>* node = &block->node;
    if (node->m_pNext != nullptr) return node->m_pNext->m_pValue;
    for (int32_t i = int32_t(uint32_t(node->m_Key) & uint32_t(m_pTable->m_Mask)) + 1; i <= m_pTable->m_Mask; ++i)
        if (m_pTable->m_pBuckets[i].m_pFirst != nullptr) return m_pTable->m_pBuckets[i].m_pFirst->m_pValue;
    return nullptr;
}

void CDS_Map::RemoveAll(bool destroyChildren)
{
    ZV_ASSERT(m_pTable != nullptr, "a map holds its table from construction until it is destroyed");
    DropIndex();
    // One walk, in iteration order: each entry's marked child goes before the entry itself. Destroying a child
    // never reaches back into this map (it is clearing, so a mark naming it is ignored), so the chains being
    // walked do not change under the walk.
    HashBucket<DsMapEntry>* const buckets = m_pTable->m_pBuckets;
    const int32_t last = m_pTable->m_Mask;
    for (int32_t i = 0; i <= last; ++i)
    {
        HashNode<DsMapEntry>* node = buckets[i].m_pFirst;
        if (node == nullptr) continue;
        buckets[i].m_pFirst = nullptr;
        buckets[i].m_pLast = nullptr;
        while (node != nullptr)
        {
            HashNode<DsMapEntry>* next = node->m_pNext;
            if (destroyChildren) DS_DestroyMarkedChild(&node->m_pValue->m_Value);
            FreeNode(node);
            node = next;
        }
    }
    m_pTable->m_Count = 0;
}

void CDS_Map::Clear()
{
    if (m_Clearing) return;
    m_Clearing = true;
    RemoveAll(true);
    m_Clearing = false;
}

void CDS_Map::Destroy()
{
    if (m_pTable == nullptr) return;
    Clear();
    DropIndex();
    m_pTable.reset();
}

void CDS_Map::Copy(const CDS_Map* source)
{
    ZV_ASSERT(m_pTable != nullptr, "a map holds its table from construction until it is destroyed");
    ZV_ASSERT(source != nullptr, "a map is copied only from a map that exists");
    if (source == this) return;
    RemoveAll(false);
    ZV_ASSERT(source->m_pTable != nullptr, "a map holds its table from construction until it is destroyed");
    const HashMap<DsMapEntry>* from = source->m_pTable.get();
    for (int32_t i = 0; i <= from->m_Mask; ++i)
    {
        for (HashNode<DsMapEntry>* node = from->m_pBuckets[i].m_pFirst; node != nullptr; node = node->m_pNext)
        {
            DsMapEntry* entry = Link(uint32_t(node->m_Key));
            DS_CopyUnmarked(&entry->m_Key, &node->m_pValue->m_Key);
            DS_CopyUnmarked(&entry->m_Value, &node->m_pValue->m_Value);
        }
    }
}

CDS_Map* DsMap_FromIndex(int32_t id)
{
    return g_DsMaps.Find(id);
}

int32_t DsMap_AllocSlot()
{
    return g_DsMaps.Allocate();
}

void DsMap_DestroyChild(int32_t id)
{
    CDS_Map* map = g_DsMaps.Find(id);
    if (map == nullptr || map->m_Clearing) return;
    g_DsMaps.Take(id);
    delete map;
}

void DsMap_Destroy(int32_t id)
{
    if (!g_DsMaps.InRange(id))
    {
        Error_ShowAction("Data structure with index does not exist.", false);
        return;
    }
    CDS_Map* map = g_DsMaps.Find(id);
    if (map == nullptr || map->m_Clearing) return;
    g_DsMaps.Take(id);
    delete map;
}

int32_t CreateDsMapFromPairs(int32_t count, ...)
{
    auto* map = new CDS_Map();
    va_list arguments;
    va_start(arguments, count);
    for (int32_t i = 0; i < count; ++i)
    {
        const char* key = va_arg(arguments, const char*);
        const double real = va_arg(arguments, double);
        const char* string = va_arg(arguments, const char*);
        map->AddCString(key, real, string);
    }
    va_end(arguments);
    const int32_t id = DsMap_AllocSlot();
    g_DsMaps.Store(id, map);
    return id;
}

namespace
{
bool AddUnchecked(int32_t map, const char* key, const RValue& value)
{
    CDS_Map* target = g_DsMaps.Find(map);
    if (target == nullptr) return false;
    RValue k;
    RValue_SetUndefined(&k);
    ZVSetString(&k, key);
    const bool added = target->Add(&k, &value);
    RValueRelease(&k);
    return added;
}
} // namespace

bool DsMap_AddRealUnchecked(int32_t map, const char* key, double value)
{
    RValue v = ZVReal(value);
    return AddUnchecked(map, key, v);
}

bool DsMap_AddStringUnchecked(int32_t map, const char* key, const char* value)
{
    RValue v;
    RValue_SetUndefined(&v);
    ZVSetString(&v, value);
    const bool added = AddUnchecked(map, key, v);
    RValueRelease(&v);
    return added;
}

namespace
{
uint64_t ChildKey(bool map, int32_t id)
{
    return uint64_t(map ? 1 : 0) << 32 | uint32_t(id);
}

DsNestedChild LiveChild(bool map, int32_t id)
{
    if (map)
    {
        const CDS_Map* found = g_DsMaps.Find(id);
        return {true, id, found, found != nullptr ? found->m_Serial : 0};
    }
    const CDS_List* found = g_DsLists.Find(id);
    return {false, id, found, found != nullptr ? found->m_Serial : 0};
}

// Each value a structure holds, with the way to take its mark off: a map's values, a list's items.
template <typename Visit> void EachHeldValue(const DsNestedChild& holder, Visit visit)
{
    if (holder.map)
    {
        auto* map = static_cast<CDS_Map*>(const_cast<void*>(holder.object));
        for (DsMapEntry* entry = map->FindFirst(); entry != nullptr; entry = map->EntryAfter(entry))
            visit(&entry->m_Value, [entry] { entry->m_Value.kind &= ~(KIND_MARKER_MAP | KIND_MARKER_LIST); });
        return;
    }
    auto* list = static_cast<CDS_List*>(const_cast<void*>(holder.object));
    for (int32_t i = 0; i < list->Size(); ++i)
        visit(list->GetItem(i), [list, i] { list->ItemToChange(i)->kind &= ~(KIND_MARKER_MAP | KIND_MARKER_LIST); });
}

// Each value marked as holding a structure below the map, walked with a list of its own rather than by recursion
// (a chain of structures may nest very deep): visit(isMap, id, first, disown) answers the structure to walk
// into, or null to pass it over; first tells the structure's first meeting in the walk, which alone walks into
// it, and disown takes the holder's mark off that value.
template <typename Visit> void WalkMarkedChildren(int32_t map, Visit visit)
{
    const DsNestedChild top = LiveChild(true, map);
    if (top.object == nullptr) return;
    std::unordered_set<uint64_t> seen{ChildKey(true, map)};
    std::vector<DsNestedChild> waiting{top};
    while (!waiting.empty())
    {
        const DsNestedChild holder = waiting.back();
        waiting.pop_back();
        EachHeldValue(holder,
                      [&](const RValue* value, auto disown)
                      {
                          bool isMap = false;
                          int32_t id = 0;
                          if (!DS_MarkedChild(value, &isMap, &id)) return;
                          const bool first = seen.count(ChildKey(isMap, id)) == 0;
                          if (visit(isMap, id, first, disown) != nullptr && first)
                          {
                              seen.insert(ChildKey(isMap, id));
                              waiting.push_back(LiveChild(isMap, id));
                          }
                      });
    }
}
} // namespace

std::vector<DsNestedChild> DsMap_NestedChildren(int32_t map)
{
    std::vector<DsNestedChild> children;
    WalkMarkedChildren(map,
                       [&](bool isMap, int32_t id, bool first, auto) -> const void*
                       {
                           const DsNestedChild child = LiveChild(isMap, id);
                           if (first && child.object != nullptr) children.push_back(child);
                           return child.object;
                       });
    return children;
}

void DsMap_DisownReplacedChildren(int32_t map, const std::vector<DsNestedChild>& recorded)
{
    if (recorded.empty()) return;
    std::unordered_map<uint64_t, const DsNestedChild*> given;
    for (const DsNestedChild& child : recorded)
        given.emplace(ChildKey(child.map, child.id), &child);
    WalkMarkedChildren(map,
                       [&](bool isMap, int32_t id, bool, auto disown) -> const void*
                       {
                           const auto found = given.find(ChildKey(isMap, id));
                           if (found == given.end()) return nullptr;
                           const DsNestedChild live = LiveChild(isMap, id);
                           if (live.object == found->second->object && live.serial == found->second->serial)
                               return live.object;
                           disown();
                           return nullptr;
                       });
}
