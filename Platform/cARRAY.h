// The engine's growable arrays: plain records, owned objects, and owned engine-memory blocks.
// Growth always reads as zero, also where a shorter length left old entries behind in the block.
#pragma once

#include "Platform/MemoryManager.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace cARRAY_Detail
{
template <typename T> void Resize(T*& items, int32_t& count, int32_t length, const char* file, int line)
{
    if (length <= 0)
    {
        MemoryManager::Free(items);
        items = nullptr;
        count = 0;
        return;
    }
    MemoryManager::SetLength(&items, sizeof(T) * size_t(length), file, line);
    if (length > count) std::memset(static_cast<void*>(items + count), 0, sizeof(T) * size_t(length - count));
    count = length;
}
} // namespace cARRAY_Detail

// Plain records, moved by the allocator.
template <typename T> class cARRAY_STRUCTURE
{
    static_assert(std::is_trivially_copyable_v<T>, "records are moved with their bytes");

public:
    cARRAY_STRUCTURE() = default;
    ~cARRAY_STRUCTURE() { SetLength(0); }
    cARRAY_STRUCTURE(const cARRAY_STRUCTURE&) = delete;
    cARRAY_STRUCTURE& operator=(const cARRAY_STRUCTURE&) = delete;

    // Length 0 frees the array.
    void SetLength(int32_t length)
    {
        cARRAY_Detail::Resize(m_pArray, m_Count, length, __FILE__, __LINE__);
    }
    int32_t Length() const { return m_Count; }
    T& operator[](int32_t i) { return m_pArray[i]; }
    const T& operator[](int32_t i) const { return m_pArray[i]; }

    int32_t m_Count = 0;
    T* m_pArray = nullptr;
};

// References to objects made with new; length 0 deletes every object held.
template <typename T> class cARRAY_CLASS
{
public:
    cARRAY_CLASS() = default;
    ~cARRAY_CLASS() { SetLength(0); }
    cARRAY_CLASS(const cARRAY_CLASS&) = delete;
    cARRAY_CLASS& operator=(const cARRAY_CLASS&) = delete;

    void SetLength(int32_t length)
    {
        if (length <= 0)
            for (int32_t i = 0; i < m_Count; ++i)
                delete m_pArray[i];
        cARRAY_Detail::Resize(m_pArray, m_Count, length, __FILE__, __LINE__);
    }
    int32_t Length() const { return m_Count; }
    T*& operator[](int32_t i) { return m_pArray[i]; }
    T* operator[](int32_t i) const { return m_pArray[i]; }

    int32_t m_Count = 0;
    T** m_pArray = nullptr;
};

// Pointers to engine memory (texts); length 0 frees every element the manager owns, then the array.
template <typename T> class cARRAY_MEMORY
{
public:
    cARRAY_MEMORY() = default;
    ~cARRAY_MEMORY() { SetLength(0); }
    cARRAY_MEMORY(const cARRAY_MEMORY&) = delete;
    cARRAY_MEMORY& operator=(const cARRAY_MEMORY&) = delete;

    void SetLength(int32_t length)
    {
        if (length <= 0)
            for (int32_t i = 0; i < m_Count; ++i)
                if (MemoryManager::IsManaged(m_pArray[i]))
                    MemoryManager::Free(const_cast<std::remove_const_t<T>*>(m_pArray[i]));
        cARRAY_Detail::Resize(m_pArray, m_Count, length, __FILE__, __LINE__);
    }

    // Grows by one and moves the elements from index up; an index past the end appends.
    void Insert(int32_t index, T* item)
    {
        const int32_t old = m_Count;
        if (index < 0) index = 0;
        if (index > old) index = old;
        SetLength(old + 1);
        std::memmove(static_cast<void*>(m_pArray + index + 1), m_pArray + index, sizeof(T*) * size_t(old - index));
        m_pArray[index] = item;
    }

    int32_t Length() const { return m_Count; }
    T*& operator[](int32_t i) { return m_pArray[i]; }
    T* operator[](int32_t i) const { return m_pArray[i]; }

    int32_t m_Count = 0;
    T** m_pArray = nullptr;
};
