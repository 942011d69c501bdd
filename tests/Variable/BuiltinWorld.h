// A filled built-in variable table, a current room, instances in it, and reads and writes by name through
// the variable access that compiled code uses.
#pragma once

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Platform/Console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The table, the current room and the error state are globals, so SetUp brings them to a known
// state and TearDown takes them back. A derived fixture that overrides either one has to call the
// version here as well.
class BuiltinWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A test that checks printed text has to turn this off again before it captures the
        // output.
        Console_SetQuiet(true);
        BuiltinVariables_Clear();
        BuiltinVariables_Init();
        Run_SetCurrentRoom(&m_Room);
        ForgetErrors();
    }

    void TearDown() override
    {
        // Each instance leaves the list before it is deleted, so m_Room, which is destroyed later,
        // holds no pointer to a freed instance. A test that moves an instance to another list puts
        // it back on the active one first.
        for (CInstance* instance : m_Instances)
        {
            m_Room.m_Active.Remove(instance);
            delete instance;
        }
        m_Instances.clear();
        g_DepthChangeQueue.Clear();
        Run_SetCurrentRoom(nullptr);
        BuiltinVariables_Clear();
        ForgetErrors();
        Console_SetQuiet(false);
    }

    // Undoes what a reported error leaves in the globals; otherwise an abort request or an old
    // message would carry over into the next check. The pointer is set to null after the release,
    // so a second call releases nothing.
    static void ForgetErrors()
    {
        g_ErrorAborting = false;
        g_ErrorOccurred = false;
        RoomRequest = ROOM_REQUEST_NONE;
        if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
        g_pLastErrorText = nullptr;
    }

    // Gives an empty string both for no record and for a record without text, so comparing with ""
    // checks that nothing was reported.
    static std::string LastError()
    {
        if (g_pLastErrorText == nullptr || g_pLastErrorText->m_pText == nullptr) return "";
        return g_pLastErrorText->m_pText;
    }

    // An instance in the current room's active list, with no object.
    CInstance* Spawn(float x = 0.0f, float y = 0.0f)
    {
        // The room's list only links the instance; m_Instances is what TearDown deletes from. Ids
        // count up from 100001, so no two instances of a test share one.
        auto* instance = new CInstance(x, y, m_NextId++, 5000, false);
        m_Room.m_Active.Append(instance);
        m_Instances.push_back(instance);
        return instance;
    }

    // An unknown name fails the test but does not stop it: the caller goes on with -1.
    static int32_t Id(const char* name)
    {
        int32_t id = BuiltinVariable_Find(name);
        EXPECT_GE(id, 0) << name << " is not registered";
        return id;
    }

    // The value read, released by the caller (Text and Real do it).
    static bool Read(const char* name, RValue* result, CInstance* self = nullptr, int32_t index = ARRAY_INDEX_NONE)
    {
        return Variable_GetValue(self, Id(name), index, result);
    }

    // A wrong kind is recorded as a failure, yet val is still read and returned.
    static double Real(const char* name, CInstance* self = nullptr, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue result{};
        EXPECT_TRUE(Read(name, &result, self, index)) << name;
        EXPECT_EQ(result.Kind(), VALUE_REAL) << name;
        double value = result.val;
        RValueRelease(&result);
        return value;
    }

    static std::string Text(const char* name, CInstance* self = nullptr, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue result{};
        EXPECT_TRUE(Read(name, &result, self, index)) << name;
        EXPECT_EQ(result.Kind(), VALUE_STRING) << name;
        const char* text = RValueStringPtr(&result);
        // Copied before the release, which may free the characters that text points to.
        std::string answer = text != nullptr ? text : "";
        RValueRelease(&result);
        return answer;
    }

    static bool Write(const char* name, double value, CInstance* self = nullptr, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue v{};
        v.val = value;
        v.kind = VALUE_REAL;
        return Variable_SetValue(self, Id(name), index, &v);
    }

    static bool WriteText(const char* name, const char* text, CInstance* self = nullptr,
                          int32_t index = ARRAY_INDEX_NONE)
    {
        RValue v{};
        ZVCreateString(&v, text);
        bool answer = Variable_SetValue(self, Id(name), index, &v);
        // The caller's string is given up right after the write, so a later read of the text shows
        // that the variable holds its own.
        RValueRelease(&v);
        return answer;
    }

    CRoom m_Room;
    std::vector<CInstance*> m_Instances;
    int32_t m_NextId = 100001;
};

// The value that a single-precision field gives back.
inline double Single(double value)
{
    // For example, 0.1 comes back as about 0.1000000015, which is not equal to the double 0.1.
    return static_cast<double>(static_cast<float>(value));
}
