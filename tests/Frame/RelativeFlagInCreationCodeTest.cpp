// The relative flag of the drag-and-drop actions lasts for the code that set it: an instance's creation code and
// a room's creation code start with it clear and leave it as they found it, as an event's code does.
#include "tests/Frame/FrameWorld.h"

#include "Files/Base/Code_Function.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Run/Run_Main.h"

#include <string>
#include <vector>

using namespace FrameScene;

namespace
{
void CallAction(CInstance* self, const char* name, std::vector<double> arguments)
{
    int32_t id = -1;
    if (!Code_Function_Find(name, &id))
    {
        Function_Action_Init();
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

TEST_F(FrameWorld, AnInstancesCreationCodeLeavesNoRelativeFlagToTheNextOnesCode)
{
    // The first instance's code moves it 8 to the right, relatively; the second's moves it to (8, 0).
    std::vector<bool> flags;
    g_TestLinkHook = [&](CInstance* self, CInstance*)
    {
        flags.push_back(g_ArgumentRelative);
        if (self->m_ID == 100001) CallAction(self, "action_set_relative", {1});
        CallAction(self, "action_move_to", {8, 0});
    };
    g_ArgumentRelative = false;
    Start({Object("obj", {})},
          {Room("rm", {Place(0, 100001, 100, 0, TEST_CODE_HOOK), Place(0, 100002, 100, 0, TEST_CODE_HOOK)}, false,
                TEST_CODE_HOOK)});
    g_TestLinkHook = nullptr;
    ASSERT_NE(Instance(100001), nullptr);
    ASSERT_NE(Instance(100002), nullptr);
    EXPECT_FLOAT_EQ(Instance(100001)->m_X, 108.0f);
    EXPECT_FLOAT_EQ(Instance(100002)->m_X, 8.0f) << "the second instance's code starts without the flag";
    EXPECT_EQ(flags, std::vector<bool>(3, false)) << "each creation code, the room's too, starts without it";
    EXPECT_FALSE(g_ArgumentRelative);
}
