// Small builders shared by the variable, variable-list, object-base and function tests: a clean state of
// the name tables, objects, the current room and the global instance, and values to compare.
#pragma once

#include "Files/Base/Code_Function.h"
#include "Files/Base/ObjectBase.h"
#include "Files/Base/Options.h"
#include "Files/Base/RValue.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VariableList.h"
#include "Files/Object/Object_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Variable/BuiltinVariable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

inline RValue Real(double value)
{
    RValue v{};
    v.val = value;
    v.kind = VALUE_REAL;
    return v;
}

inline RValue Int32(int32_t value)
{
    RValue v{};
    v.v32 = value;
    v.kind = VALUE_INT32;
    return v;
}

inline RValue Int64(int64_t value)
{
    RValue v{};
    v.v64 = value;
    v.kind = VALUE_INT64;
    return v;
}

inline RValue Bool(double value)
{
    RValue v{};
    v.val = value;
    v.kind = VALUE_BOOL;
    return v;
}

inline RValue OfKind(uint32_t kind)
{
    RValue v{};
    v.kind = kind;
    return v;
}

// A string value that owns one reference of a new record.
inline RValue String(const char* text)
{
    RValue v{};
    RValue_SetUndefined(&v);
    ZVCreateString(&v, text);
    return v;
}

inline void Drop(RValue* value)
{
    if (RValue_CanOwn(value)) RValueRelease(value);
    RValue_SetUndefined(value);
}

inline std::string Text(const RValue& value)
{
    const char* text = RValueStringPtr(&value);
    return text != nullptr ? text : "<null>";
}

// An object that tells when it is deleted, for ownership tests.
class TrackedObject : public CInstanceBase
{
public:
    explicit TrackedObject(bool* deleted) : m_pDeleted(deleted) {}
    ~TrackedObject() override { *m_pDeleted = true; }
    bool* m_pDeleted;
};

// Every test starts from empty tables: no user names, no objects, no room, a global instance of `slots`.
class VariableWorld : public ::testing::Test
{
protected:
    static constexpr int32_t kSlots = 8;

    void SetUp() override
    {
        Variable_FreeNames();
        BuiltinVariables_Clear();
        Object_Init();
        Run_SetCurrentRoom(nullptr);
        Run_ClearQueues();
        g_ActivationQueue.Clear();
        g_VariableNameTables = false;
        g_Options.missingVariablesFail = false;
        GlobalInstance_Create(kSlots, kSlots);
    }

    void TearDown() override
    {
        for (CInstance* instance : m_Instances)
        {
            g_InstanceIdMap.Remove(instance->m_ID);
            delete instance;
        }
        m_Instances.clear();
        m_Room.m_Active = InstanceList{};
        m_Room.m_Deactive = InstanceList{};
        Run_SetCurrentRoom(nullptr);
        Run_ClearQueues();
        g_ActivationQueue.Clear();
        GlobalInstance_Free();
        Object_ClearAll();
        BuiltinVariables_Clear();
        Variable_FreeNames();
    }

    // An object with an optional parent, named as given.
    int32_t AddObject(const char* name, int32_t parent = -1)
    {
        int32_t index = Object_Add();
        CObject* object = FindObject(index);
        object->SetName(name);
        object->m_ParentIndex = parent;
        Object_LinkParents();
        return index;
    }

    // An instance of the object, in the id map and, when active, in the room's active list.
    CInstance* AddInstance(int32_t id, int32_t objectIndex, bool deactivated = false)
    {
        auto* instance = new CInstance(0.0f, 0.0f, id, objectIndex, true);
        instance->m_Deactivated = deactivated ? 1 : 0;
        g_InstanceIdMap.Insert(id, instance);
        if (deactivated)
            m_Room.m_Deactive.Append(instance);
        else
            m_Room.m_Active.InsertByDepth(instance);
        m_Instances.push_back(instance);
        return instance;
    }

    void EnterRoom() { Run_SetCurrentRoom(&m_Room); }

    CRoom m_Room;
    std::vector<CInstance*> m_Instances;
};
