// A room's creation code runs with the global instance as self and other when the header's object model is
// on: what it writes to its own variables lands on the global instance, and the built-ins that read and write
// an instance's own fields find an instance there.
#include "tests/Frame/FrameWorld.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/ObjectBase.h"
#include "Files/Base/RValue.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Variable/BuiltinVariable.h"

#include <vector>

using namespace FrameScene;

namespace
{
void CallSelf(CInstance* self, const char* name, std::vector<double> arguments)
{
    int32_t id = -1;
    if (!Code_Function_Find(name, &id))
    {
        Run_Command_Init();
        ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
    }
    std::vector<RValue> values;
    for (double a : arguments)
        values.push_back(ZVReal(a));
    std::vector<RValue*> pointers;
    for (RValue& v : values)
        pointers.push_back(&v);
    RValue result;
    RValue_SetUndefined(&result);
    ZVCallBuiltin(self, self, &result, int32_t(pointers.size()), id, pointers.data());
    RValueRelease(&result);
}
} // namespace

TEST_F(FrameWorld, RoomCodeOnTheGlobalInstanceWritesItsVariablesAndReachesAnInstanceThroughSelf)
{
    Start({Object("obj", {})}, {Room("first", {}), Room("coded", {}, false, TEST_CODE_HOOK)});
    ASSERT_NE(GlobalInstance, nullptr);
    g_GameHeader.objectModel = true;
    bool ran = false;
    g_TestLinkHook = [&](CInstance* self, CInstance* other)
    {
        ran = true;
        ASSERT_EQ(self, other);
        EXPECT_EQ(self->m_ObjectKind, OBJECT_KIND_INSTANCE) << "self is instance-shaped";
        const RValue seven = ZVReal(7);
        Variable_SetValue(self, g_TestVariable.id, ARRAY_INDEX_NONE, &seven);
        const RValue twelve = ZVReal(12);
        Variable_SetValue(self, g_TestVariableX.id, ARRAY_INDEX_NONE, &twelve);
        CallSelf(self, "motion_set", {90, 3});
        CallSelf(self, "instance_destroy", {});
    };
    Run_GotoRoom(1);
    g_TestLinkHook = nullptr;
    g_GameHeader.objectModel = false;
    EXPECT_TRUE(ran);
    EXPECT_EQ(Run_Room, Run_RuntimeRooms[1]);
    RValue value;
    RValue_SetUndefined(&value);
    ASSERT_TRUE(Global_GetValue(g_TestVariable.id, ARRAY_INDEX_NONE, &value));
    EXPECT_EQ(value.Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(value.val, 7.0) << "the room code's own variable is the global one";
    RValueRelease(&value);
}

// What room creation code does to its self (here a new depth, which queues the instance to move in its room's
// list at the end of the stage) leaves with the instance it ran on: no queue names it once it is freed.
TEST_F(FrameWorld, RoomCodeLeavesNoQueueNamingTheInstanceItRanOn)
{
    Start({Object("obj", {})}, {Room("first", {}), Room("coded", {}, false, TEST_CODE_HOOK)});
    const bool tableMade = BuiltinVariable_Find("depth") < 0;
    if (tableMade) BuiltinVariables_Init();
    for (const bool objectModel : {false, true})
    {
        g_GameHeader.objectModel = objectModel;
        const CInstance* seen = nullptr;
        g_TestLinkHook = [&](CInstance* self, CInstance*)
        {
            seen = self;
            const RValue depth = ZVReal(7);
            EXPECT_TRUE(Variable_SetValue(self, BuiltinVariable_Find("depth"), ARRAY_INDEX_NONE, &depth));
        };
        Run_GotoRoom(1);
        g_TestLinkHook = nullptr;
        ASSERT_NE(seen, nullptr) << "the room code ran";
        for (int32_t i = 0; i < g_DepthChangeQueue.m_Count; ++i)
            EXPECT_NE(g_DepthChangeQueue.m_pItems[i], seen) << "object model " << objectModel;
        Run_GotoRoom(0);
    }
    g_GameHeader.objectModel = false;
    if (tableMade) BuiltinVariables_Clear();
}
