// The engine hash map: integer keys, a fixed power-of-two bucket array, chains in insertion order.
// The bucket count never changes, so iteration order (bucket = key AND mask) stays stable for callers.
#pragma once

#include "Platform/MemoryManager.h"

#include <cstdint>
#include <type_traits>

// How Delete and Clear treat the value of a removed node.
enum HashDeleteMode : int32_t
{
    HASH_KEEP_VALUE = 0,
    HASH_DELETE_VALUE = 1,  // delete the object (destructor and storage)
    HASH_FREE_VALUE = 2,    // MemoryManager::Free
    HASH_DESTRUCT_FREE = 3, // destructor in place, then MemoryManager::Free
};

template <typename T> struct HashNode
{
    HashNode* m_pPrev;
    HashNode* m_pNext;
    int32_t m_Key;
    T* m_pValue;
};

template <typename T> struct HashBucket
{
    HashNode<T>* m_pFirst;
    HashNode<T>* m_pLast;
};

template <typename T> class HashIterator;

template <typename T> class HashMap
{
public:
    // bucketCount is rounded up to a power of two.
    explicit HashMap(int32_t bucketCount = 4096)
    {
        uint32_t count = 1;
        while (count < uint32_t(bucketCount > 1 ? bucketCount : 1) && count < 0x40000000u)
            count <<= 1;
        m_Mask = int32_t(count - 1);
        m_Count = 0;
        m_pBuckets = static_cast<HashBucket<T>*>(
            MemoryManager::Alloc(sizeof(HashBucket<T>) * count, "Platform/Hash", __LINE__, true));
    }

    // Frees the nodes and the buckets; values belong to the owner, who clears with a mode first.
    ~HashMap()
    {
        Clear(HASH_KEEP_VALUE);
        MemoryManager::Free(m_pBuckets);
    }

    HashMap(const HashMap&) = delete;
    HashMap& operator=(const HashMap&) = delete;

    T* Find(int32_t key) const
    {
        for (HashNode<T>* node = m_pBuckets[Index(key)].m_pFirst; node != nullptr; node = node->m_pNext)
            if (node->m_Key == key) return node->m_pValue;
        return nullptr;
    }

    // Appends without looking for an existing node of the key: a key may be held several times.
    HashNode<T>* Insert(int32_t key, T* value)
    {
        auto* node = static_cast<HashNode<T>*>(MemoryManager::Alloc(sizeof(HashNode<T>), __FILE__, __LINE__, false));
        HashBucket<T>& bucket = m_pBuckets[Index(key)];
        node->m_pPrev = bucket.m_pLast;
        node->m_pNext = nullptr;
        node->m_Key = key;
        node->m_pValue = value;
        if (bucket.m_pLast != nullptr)
            bucket.m_pLast->m_pNext = node;
        else
            bucket.m_pFirst = node;
        bucket.m_pLast = node;
        ++m_Count;
        return node;
    }

    // Removes the first node of the key.
    bool Delete(int32_t key, int32_t mode)
    {
        HashBucket<T>& bucket = m_pBuckets[Index(key)];
        HashNode<T>* node = bucket.m_pFirst;
        while (node != nullptr && node->m_Key != key)
            node = node->m_pNext;
        if (node == nullptr) return false;
        if (node->m_pPrev != nullptr)
            node->m_pPrev->m_pNext = node->m_pNext;
        else
            bucket.m_pFirst = node->m_pNext;
        if (node->m_pNext != nullptr)
            node->m_pNext->m_pPrev = node->m_pPrev;
        else
            bucket.m_pLast = node->m_pPrev;
        Release(node, mode);
        return true;
    }

    void Clear(int32_t mode)
    {
        for (int32_t i = m_Mask; i >= 0; --i)
        {
            HashNode<T>* node = m_pBuckets[i].m_pFirst;
            m_pBuckets[i].m_pFirst = nullptr;
            m_pBuckets[i].m_pLast = nullptr;
            while (node != nullptr)
            {
                HashNode<T>* next = node->m_pNext;
                Release(node, mode);
                node = next;
            }
        }
    }

    int32_t Count() const { return m_Count; }
    int32_t Mask() const { return m_Mask; }

    HashBucket<T>* m_pBuckets;
    int32_t m_Mask;
    int32_t m_Count;

private:
    uint32_t Index(int32_t key) const { return uint32_t(key) & uint32_t(m_Mask); }

    void Release(HashNode<T>* node, int32_t mode)
    {
        T* value = node->m_pValue;
        if (value != nullptr)
        {
            if constexpr (!std::is_void_v<T>)
            {
                if (mode == HASH_DELETE_VALUE)
                    delete value;
                else if (mode == HASH_DESTRUCT_FREE)
                {
                    value->~T();
                    MemoryManager::Free(value);
                }
            }
            if (mode == HASH_FREE_VALUE) MemoryManager::Free(value);
        }
        MemoryManager::Free(node);
        --m_Count;
    }
};

// Walks a map bucket by bucket, each chain in insertion order. Deleting the current node is not supported.
template <typename T> class HashIterator
{
public:
    T* Begin(const HashMap<T>* map)
    {
        m_pMap = map;
        m_Bucket = 0;
        m_pNode = nullptr;
        return NextBucket();
    }

    T* NextBucket()
    {
        for (; m_Bucket >= 0 && m_Bucket <= m_pMap->m_Mask; ++m_Bucket)
        {
            HashNode<T>* head = m_pMap->m_pBuckets[m_Bucket].m_pFirst;
            if (head != nullptr)
            {
                m_pNode = head;
                return head->m_pValue;
            }
        }
        m_Bucket = -1;
        m_pNode = nullptr;
        return nullptr;
    }

    T* Next()
    {
        if (m_pNode == nullptr) return nullptr;
        m_pNode = m_pNode->m_pNext;
        if (m_pNode != nullptr) return m_pNode->m_pValue;
        ++m_Bucket;
        if (m_Bucket <= m_pMap->m_Mask) return NextBucket();
        m_Bucket = -1;
        return nullptr;
    }

    HashNode<T>* Current() const { return m_pNode; }

    int32_t m_Bucket = -1;
    HashNode<T>* m_pNode = nullptr;
    const HashMap<T>* m_pMap = nullptr;
};
