// The stack, queue and priority-queue containers: values kept by copy, compared with RValueCompare.
// Nesting marks mean nothing here: these containers never destroy a nested list or map.
// Each ToText gives its text form, or null when the text would pass the longest string.
#pragma once

#include "Files/Base/RValue.h"

#include <cstdint>

class CDS_Stack
{
public:
    CDS_Stack() = default;
    virtual ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    void Push(const RValue* value);
    // The former top stays in its slot until a later store: the caller copies it.
    RValue* Pop();
    RValue* Top() const { return m_Count > 0 ? &m_pItems[m_Count - 1] : nullptr; }
    int32_t Size() const { return m_Count; }
    bool Empty() const { return m_Count == 0; }
    void Clear();
    void Copy(const CDS_Stack* source);
    char* ToText() const;
    bool FromText(const char* text, bool legacy);

    int32_t m_Count = 0;
    int32_t m_Capacity = 0;
    RValue* m_pItems = nullptr;
    // Raised when an array value is stored, lowered by Clear: while it is down no slot owns an array, so
    // growing the slots has no owner to move.
    bool m_MayHoldArrays = false;
};

class CDS_Queue
{
public:
    CDS_Queue() = default;
    virtual ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    void Enqueue(const RValue* value);
    // The dequeued value stays readable in its slot until a later store: the caller copies it.
    RValue* Dequeue();
    RValue* Head() const { return m_End > m_Head ? &m_pItems[m_Head] : nullptr; }
    RValue* Tail() const { return m_End > m_Head ? &m_pItems[m_End - 1] : nullptr; }
    int32_t Size() const { return m_End - m_Head; }
    bool Empty() const { return m_End == m_Head; }
    void Clear();
    void Copy(const CDS_Queue* source);
    char* ToText() const;
    bool FromText(const char* text, bool legacy);

    int32_t m_End = 0;
    int32_t m_Head = 0;
    int32_t m_Capacity = 0;
    RValue* m_pItems = nullptr;
    // Raised when an array value is stored, lowered by Clear: while it is down no slot owns an array, so
    // growing the slots has no owner to move.
    bool m_MayHoldArrays = false;
};

class CDS_Priority
{
public:
    CDS_Priority() = default;
    virtual ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    void Add(const RValue* value, const RValue* priority);
    RValue* FindPriority(const RValue* value) const;
    RValue* FindMin() const;
    RValue* FindMax() const;
    // result receives the value and the pair goes; an empty queue gives real 0.
    void DeleteMin(RValue* result);
    void DeleteMax(RValue* result);
    void DeleteValue(const RValue* value);
    void ChangePriority(const RValue* value, const RValue* priority);
    int32_t Size() const { return m_Count; }
    bool Empty() const { return m_Count == 0; }
    void Clear();
    void Copy(const CDS_Priority* source);
    char* ToText() const;
    bool FromText(const char* text, bool legacy);

    int32_t m_Count = 0;
    int32_t m_ValueCapacity = 0;
    RValue* m_pValues = nullptr;
    int32_t m_PriorityCapacity = 0;
    RValue* m_pPriorities = nullptr;
    // Raised when an array value is stored, lowered by Clear: while it is down no slot owns an array, so
    // growing the slots has no owner to move.
    bool m_MayHoldArrays = false;

private:
    int32_t Extreme(int32_t sign) const;
    int32_t IndexOf(const RValue* value) const;
    void RemoveAt(int32_t index);
};

CDS_Stack* DsStack_FromIndex(int32_t id);
CDS_Queue* DsQueue_FromIndex(int32_t id);
CDS_Priority* DsPriority_FromIndex(int32_t id);
