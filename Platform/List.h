// The growable pointer list: pointers without duplicates, in the order they were first added.
#pragma once

#include "Platform/MemoryManager.h"

#include <cstdint>

class CInstance;

template <typename T> class PointerList
{
public:
    explicit PointerList(int32_t capacity = 32)
        : m_pItems(static_cast<T**>(
              MemoryManager::Alloc(sizeof(T*) * size_t(capacity > 0 ? capacity : 1), __FILE__, __LINE__, true))),
          m_Capacity(capacity > 0 ? capacity : 1), m_Count(0)
    {
    }
    ~PointerList() { MemoryManager::Free(m_pItems); }
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;

    // Index of the pointer, appending it when it is not in the list yet.
    int32_t AddUnique(T* p)
    {
        if (m_Count == m_Capacity)
        {
            m_Capacity *= 2;
            MemoryManager::SetLength(&m_pItems, sizeof(T*) * size_t(m_Capacity), __FILE__, __LINE__);
        }
        for (int32_t i = 0; i < m_Count; ++i)
            if (m_pItems[i] == p) return i;
        m_pItems[m_Count] = p;
        return m_Count++;
    }

    void Clear() { m_Count = 0; }
    int32_t Count() const { return m_Count; }
    T* operator[](int32_t i) const { return m_pItems[i]; }

    T** m_pItems;
    int32_t m_Capacity;
    int32_t m_Count;
};

// The one list that with-statements over an object and the activation collectors fill and empty per use.
extern PointerList<CInstance>* g_pSharedPointerList;
PointerList<CInstance>* PointerList_EnsureShared();
