// The list container (ds_list): values in a growable slot array, searched and sorted by RValueCompare.
#pragma once

#include "Files/Base/RValue.h"

#include <atomic>
#include <cstdint>
#include <cstring>

// A list never holds more values than this; a store further out is refused and reported by the caller.
constexpr int64_t DS_LIST_MAX_COUNT = int64_t(1) << 26;

class CDS_List
{
public:
    CDS_List() = default;
    // Clears, destroying nested children, then frees the slot array.
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    void Add(const RValue* value)
    {
        // Slots past the count hold nothing (they are never read), so a plain value goes straight in.
        if (m_Count < m_Capacity && HoldsNothing(value->kind))
        {
            CopyPlain(&m_pItems[m_Count], value);
            ++m_Count;
            return;
        }
        AddSlow(*value);
    }
    // pos == count appends; outside 0..count nothing happens.
    void Insert(int32_t pos, const RValue* value);
    // Lengthens the list with real 0 up to pos. previous (when given) receives what pos held. False, with
    // nothing changed, when pos is negative or too far out to be held.
    bool Set(int64_t pos, const RValue* value, RValue* previous)
    {
        // Storing a plain value over a plain value needs no counting, and every slot below m_PlainCount is
        // plain: one comparison answers for both the position and the old slot.
        if (previous == nullptr && uint64_t(pos) < uint64_t(uint32_t(m_PlainCount)) && HoldsNothing(value->kind))
        {
            CopyPlain(m_pItems + pos, value);
            return true;
        }
        return SetSlow(pos, *value, previous);
    }
    void Replace(int32_t pos, const RValue* value);
    void Delete(int32_t pos);
    const RValue* GetItem(int32_t pos) const { return pos >= 0 && pos < m_Count ? &m_pItems[pos] : nullptr; }
    // The slot at pos for a caller that changes it in place (nullptr outside the list). The list no longer
    // counts on it holding nothing.
    RValue* ItemToChange(int32_t pos);
    int32_t FindIndex(const RValue* value) const;
    int32_t Size() const { return m_Count; }
    bool Empty() const { return m_Count == 0; }
    // Removes every value and destroys the children of marked ones; the slot array stays for reuse.
    void Clear();
    // Becomes a copy of source. The copies carry no nesting marks: the source alone owns its children.
    void Copy(const CDS_List* source);
    void Sort(bool ascending);
    void Shuffle();
    // Text forms (ds_list_write and ds_list_read); ToText is null when the text would pass the longest string.
    char* ToText() const;
    // False, with the list unchanged, when the text is not a whole list.
    bool FromText(const char* text, bool legacy);

    int32_t m_Count = 0;
    // The list's capacity by its growth rule; the slot array may hold more (m_Allocated).
    int32_t m_Capacity = 0;
    int32_t m_Allocated = 0;
    // Every slot below this holds nothing that is counted or marked (never more than m_Count). Adding leaves it
    // behind; the next slow set brings it up to the count while m_Holding is clear.
    int32_t m_PlainCount = 0;
    // Slots at and past m_Count are raw memory: written before they are read.
    RValue* m_pItems = nullptr;
    // Set while the list clears, so that a chain of marks leading back here cannot clear it again.
    bool m_Clearing = false;
    // Clear while no slot below the count can hold a counted or marked value: clearing then has nothing to
    // release or destroy. Raised by every way such a value gets in, lowered when the list is emptied or a scan
    // finds none.
    bool m_Holding = false;

    // Tells this list from one made later at the same id and address: a holder that handed the list over with a
    // map checks by it that the game did not destroy the list and make another in its place.
    const uint64_t m_Serial = s_LastSerial.fetch_add(1) + 1;
    static inline std::atomic<uint64_t> s_LastSerial{0};

private:
    // Neither counted nor carrying a nesting mark: such a value can be overwritten or dropped as plain bytes.
    static bool HoldsNothing(uint32_t kindWord) { return kindWord <= KIND_MASK && kindWord - 1u >= 3u; }
    // Keeps m_PlainCount and m_Holding true after the slot at pos took a value with this kind word.
    void NoteStored(int32_t pos, uint32_t kindWord);
    // Works both out again from the slots.
    void Rescan();
    // Read field by field (a value built just before the call was stored that way, and one 16-byte read of it
    // would wait for those stores to reach the cache), written in one 16-byte store. The store goes through a
    // whole RValue, not a byte copy: typed, it cannot touch the list's own fields, so a caller's loop keeps the
    // count in a register instead of reloading it after every store.
    static void CopyPlain(RValue* slot, const RValue* value)
    {
        typedef long long Pair __attribute__((vector_size(16)));
        const Pair pair = {value->v64, (long long)(uint64_t(value->flags) | uint64_t(value->kind) << 32)};
        RValue copy;
        std::memcpy(static_cast<void*>(&copy), &pair, sizeof pair);
        *slot = copy;
    }
    void Grow(int32_t capacity);
    void GrowForAdd();
    // By copy, as SetSlow: the value may be one of the list's own slots, which growing moves.
    void AddSlow(RValue value);
    // The value comes by copy: it may be one of the list's own slots, and the fast path's caller keeps it in
    // registers instead of memory.
    bool SetSlow(int64_t pos, RValue value, RValue* previous);
};

CDS_List* DsList_FromIndex(int32_t id);
// Destroys the list of a nested mark: quietly nothing when the id names no live list or one that is
// clearing right now.
void DsList_DestroyChild(int32_t id);
