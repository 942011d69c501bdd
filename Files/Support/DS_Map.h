// The map container (ds_map): entries keyed by any value in a fixed-size hash table, and the helpers
// through which the runner's subsystems hand results to game code as maps.
#pragma once

#include "Files/Base/RValue.h"
#include "Platform/Assert.h"
#include "Platform/Hash.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct DsMapEntry
{
    RValue m_Key;
    RValue m_Value;
};

// A slot of a large map's lookup index: a node and its key hash; no node marks an empty slot.
struct DsMapIndexSlot
{
    uint32_t hash;
    HashNode<DsMapEntry>* node;
};

// Buckets of a map made without a count, and the most a count may ask for.
constexpr int32_t DS_MAP_DEFAULT_BUCKETS = 4096;
constexpr int32_t DS_MAP_MAX_BUCKETS = 1 << 20;

class CDS_Map
{
public:
    CDS_Map();
    // A count that is not a power of two rounds up to one; 0 or less gives the default.
    explicit CDS_Map(int32_t buckets);
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    DsMapEntry* Find(const RValue* key) const;
    // The value under the string key, or null.
    const RValue* FindCString(const char* key) const;
    bool Exists(const RValue* key) const { return Find(key) != nullptr; }
    // False, with the old value kept, when the key is present.
    bool Add(const RValue* key, const RValue* value);
    bool AddCString(const char* key, double real, const char* string);
    // previous (when given) receives the replaced value, or value itself when the key was new.
    void Set(const RValue* key, const RValue* value, RValue* previous);
    // True when a value was replaced, false when the entry was added.
    bool Replace(const RValue* key, const RValue* value);
    // The children of a marked value are not destroyed.
    bool Delete(const RValue* key);
    int32_t Size() const
    {
        ZV_ASSERT(m_pTable != nullptr, "a map holds its table from construction until it is destroyed");
        return m_pTable->m_Count;
    }
    bool Empty() const { return Size() == 0; }
    DsMapEntry* FindFirst() const;
    DsMapEntry* FindLast() const;
    // Neighbours of the first entry whose key matches exactly (reals by ==, so 0 matches -0 when the map
    // holds only the other zero).
    DsMapEntry* FindNext(const RValue* key) const;
    DsMapEntry* FindPrevious(const RValue* key) const;
    // The entry after this one in iteration order, by its place in the map rather than by its key. The runner's
    // own walks go FindFirst, EntryAfter, ...: FindNext matches keys by the game's rule, which names no
    // undefined, truth-value, object or NaN key, so a walk by it may stop early.
    DsMapEntry* EntryAfter(const DsMapEntry* entry) const;
    // Removes every entry and destroys the children of marked values.
    void Clear();
    // Clear, then free the table; the owner deletes the object.
    void Destroy();
    // Becomes a copy of source. The copies carry no nesting marks: the source alone owns its children.
    void Copy(const CDS_Map* source);

    // Text forms (ds_map_write and ds_map_read); ToText is null when the text would pass the longest string.
    char* ToText() const;
    // False, with the map unchanged, when the text is not a whole map.
    bool FromText(const char* text);

    std::unique_ptr<HashMap<DsMapEntry>> m_pTable;
    // Set while the map clears, so that a chain of marks leading back here cannot clear it again.
    bool m_Clearing = false;

    // Once a map holds half as many entries as it has buckets, its chains grow long: lookups then go through
    // an open-addressed index by hash (linear probing, at most three quarters full) of the first node of each
    // hash in its chain, and walk the chain from there, so the first match is the one the chain would give.
    // Nodes of a hash after the first (a key that a read text names twice) take no slot, so placing them
    // costs no walk past the others. Null while the map is small.
    DsMapIndexSlot* m_pIndex = nullptr;
    uint32_t m_IndexMask = 0;

    // Tells this map from one made later at the same id and address: an event's owner checks by it that the
    // game did not destroy the map it was handed and make another in its place.
    const uint64_t m_Serial = s_LastSerial.fetch_add(1) + 1;
    static inline std::atomic<uint64_t> s_LastSerial{0};

private:
    HashNode<DsMapEntry>* FindNode(const RValue* key, uint32_t hash) const;
    HashNode<DsMapEntry>* FindNodeExact(const RValue* key) const;
    void Append(uint32_t hash, const RValue* key, const RValue* value);
    // Appends a node of the hash to its chain (and the index), answering its blank entry.
    DsMapEntry* Link(uint32_t hash);
    void BuildIndex();
    HashNode<DsMapEntry>* IndexFirst(uint32_t hash) const;
    void IndexInsert(uint32_t hash, HashNode<DsMapEntry>* node);
    void IndexRemove(uint32_t hash, const HashNode<DsMapEntry>* node);
    void DropIndex();
    void RemoveAll(bool destroyChildren);
};

// The key hash: a string's text, else the 8 payload bytes, so 0 and -0 are different keys.
uint32_t DsMap_KeyHash(const RValue* key);

CDS_Map* DsMap_FromIndex(int32_t id);
// Destroys a map by id as ds_map_destroy does: an id outside the table is reported, a free slot ignored.
void DsMap_Destroy(int32_t id);
// Destroys the map of a nested mark: quietly nothing when the id names no live map or one that is
// clearing right now.
void DsMap_DestroyChild(int32_t id);
// A structure that a map holds through a nesting mark, as it stood when it was recorded.
struct DsNestedChild
{
    bool map;
    int32_t id;
    const void* object;
    uint64_t serial;
};
// The structures a map holds through nesting marks, at every depth. A holder that hands the map to game code (an
// event's async_load) records them, so that destroying the map afterwards destroys only what it handed over.
std::vector<DsNestedChild> DsMap_NestedChildren(int32_t map);
// Takes the mark off each value, in the map and in the recorded children it still reaches, that names a recorded
// id now held by another structure: the game destroyed the one it was given and made its own, which takes the
// id, and destroying the map must leave that one alone. Marks the recording does not name are left as they are.
void DsMap_DisownReplacedChildren(int32_t map, const std::vector<DsNestedChild>& recorded);
// A new map from count triples (key text, real, string text or null): the string when given, else the
// real, added in order. Answers the map's id.
int32_t CreateDsMapFromPairs(int32_t count, ...);
// Adds to a map the caller has just made, with no id check: false when the id names no map or the key is
// there already.
bool DsMap_AddRealUnchecked(int32_t map, const char* key, double value);
bool DsMap_AddStringUnchecked(int32_t map, const char* key, const char* value);
