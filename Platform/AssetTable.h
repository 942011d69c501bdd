// A table of assets addressed by index, each with its name. The count never shrinks while the game runs: a
// deleted asset leaves an empty slot, because instances, saved games and game code hold indices.
#pragma once

#include "Platform/MemoryManager.h"
#include "Platform/cARRAY.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

template <class T> class CAssetTable
{
public:
    int32_t Count() const { return m_Items.Length(); }

    // Entries past the new count are destroyed with their names.
    void SetCount(int32_t count)
    {
        for (int32_t i = count > 0 ? count : 0; i < m_Items.Length(); ++i)
            Delete(i);
        m_Items.SetLength(count);
        m_Names.SetLength(count);
    }

    T* Data(int32_t index) const { return index >= 0 && index < m_Items.Length() ? m_Items[index] : nullptr; }
    bool Exists(int32_t index) const { return Data(index) != nullptr; }

    // "<undefined>" for an index that holds nothing; "" for an asset without a name.
    const char* Name(int32_t index) const
    {
        if (!Exists(index)) return "<undefined>";
        return m_Names[index] != nullptr ? m_Names[index] : "";
    }

    // The name as it was given: null for an index that holds nothing or an asset without a name.
    const char* StoredName(int32_t index) const { return Exists(index) ? m_Names[index] : nullptr; }

    // The first asset of that name, or -1.
    int32_t Find(const char* name) const
    {
        if (name == nullptr) return -1;
        for (int32_t i = 0; i < m_Items.Length(); ++i)
            if (m_Items[i] != nullptr && m_Names[i] != nullptr && std::strcmp(m_Names[i], name) == 0) return i;
        return -1;
    }

    // Takes the asset; the name is copied.
    void Set(int32_t index, T* item, const char* name)
    {
        delete m_Items[index];
        MemoryManager::Free(m_Names[index]);
        m_Items[index] = item;
        m_Names[index] = CopyName(name);
    }

    // Fills an empty slot, which keeps having no name.
    void Fill(int32_t index, T* item)
    {
        if (m_Items[index] == nullptr) m_Items[index] = item;
    }

    // Appends the asset under the name made of the prefix and its index ("__newpath3").
    int32_t Add(T* item, const char* namePrefix)
    {
        const int32_t index = m_Items.Length();
        SetCount(index + 1);
        char name[64];
        std::snprintf(name, sizeof name, "%s%d", namePrefix, index);
        Set(index, item, name);
        return index;
    }

    // Frees every name copy; the assets stay in their slots, without names. Followed by SetCount(0), it
    // empties the table in two steps: every name first, then every asset.
    void FreeNames()
    {
        for (int32_t i = 0; i < m_Names.Length(); ++i)
        {
            MemoryManager::Free(m_Names[i]);
            m_Names[i] = nullptr;
        }
    }

    bool Delete(int32_t index)
    {
        if (!Exists(index)) return false;
        delete m_Items[index];
        m_Items[index] = nullptr;
        MemoryManager::Free(m_Names[index]);
        m_Names[index] = nullptr;
        return true;
    }

private:
    static char* CopyName(const char* name)
    {
        if (name == nullptr) return nullptr;
        const size_t length = std::strlen(name);
        auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
        std::memcpy(copy, name, length + 1);
        return copy;
    }

    cARRAY_CLASS<T> m_Items;
    cARRAY_MEMORY<char> m_Names;
};
