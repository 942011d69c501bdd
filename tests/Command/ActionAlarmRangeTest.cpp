// A relative alarm that would pass the largest counter holds there instead of wrapping to a negative count,
// which would switch the alarm off.
#include "CommandTestSupport.h"

#include "Files/Function/Function_Action.h"
#include "Files/Function/FunctionServices.h"

#include <cstdint>

namespace CommandTest
{
namespace
{
class ActionAlarmRange : public CommandWorld
{
protected:
    void SetUp() override
    {
        CommandWorld::SetUp();
        Function_Action_Init();
        g_ArgumentRelative = true;
    }
    void TearDown() override
    {
        g_ArgumentRelative = false;
        CommandWorld::TearDown();
    }
};
} // namespace

TEST_F(ActionAlarmRange, ARelativeAlarmPastTheLargestCountHoldsThere)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    struct Case
    {
        int32_t current;
        double steps;
        int32_t expected;
    } cases[] = {{3, 2147483647.0, INT32_MAX}, {INT32_MAX, 1, INT32_MAX}, {10, -4, 6}};
    for (const Case& c : cases)
    {
        self->SetAlarm(0, c.current);
        Call("action_set_alarm", self, {c.steps, 0});
        EXPECT_EQ(self->GetAlarm(0), c.expected) << c.current << " + " << c.steps;
    }
}
} // namespace CommandTest
