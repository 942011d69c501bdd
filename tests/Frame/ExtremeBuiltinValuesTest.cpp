// Instance and room built-in variables written with values that are no number or lie far outside every
// integer range, then carried through steps and draws: motion, animation, alarms, paths, time lines,
// collisions, the depth order, views and backgrounds all meet them, and each turns them into integers somewhere.
#include "tests/Frame/DeviceFrameWorld.h"

#include "Files/Code/Code_Variable.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Room.h"
#include "Files/Variable/BuiltinVariable.h"

#include <cstring>
#include <limits>

using namespace FrameScene;

namespace
{
// The built-in variables of one instance (the first block of the table) and those of the current room's
// records; the global values that share the instance block have no setter.
bool OfAnInstanceOrTheRoom(const char* name, int32_t id)
{
    if (id < BuiltinVariable_Find("argument_relative")) return true;
    return std::strncmp(name, "view_", 5) == 0 || std::strncmp(name, "background_", 11) == 0 ||
           std::strcmp(name, "room_width") == 0 || std::strcmp(name, "room_height") == 0;
}
} // namespace

TEST_F(DeviceFrameWorld, BuiltinVariablesWrittenWithExtremeValuesRunThroughStepsAndDraws)
{
    Pack::Room room = Room("rm", {Place(0, 100001, 8, 8), Place(1, 100002, 40, 24)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Start({Object("obj_a", {{EVENT_COLLISION, 1, TEST_CODE_LOG}}),
           Object("obj_b", {{EVENT_COLLISION, 0, TEST_CODE_LOG}})},
          {room});
    BuiltinVariables_Clear();
    BuiltinVariables_Init();
    const int32_t red = ColourSprite(8, 8, 0xFFFF0000u);
    Instance(100002)->SetSpriteIndex(red);
    Run_Room->m_EnableViews = 1;
    *Run_Room->m_pViews[0] = RoomView{1, 0, 0, float(kW), float(kH), 0, 0, kW, kH, 0, 32, 32, -1, -1, -1, -1};

    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300, -3e9};
    for (int32_t id = 0; id < g_BuiltinVariableCount; ++id)
    {
        const char* name = g_BuiltinVariables[id].m_pName;
        if (g_BuiltinVariables[id].m_Settable == 0 || !OfAnInstanceOrTheRoom(name, id)) continue;
        for (double written : values)
        {
            SCOPED_TRACE(std::string(name) + " = " + std::to_string(written));
            CInstance* self = Command_CreateInstance(0, 8, 8);
            ASSERT_NE(self, nullptr);
            const int32_t made = self->m_ID;
            self->SetSpriteIndex(red);
            RValue before{};
            Variable_GetValue(self, id, 0, &before);
            RValue value{};
            value.val = written;
            Variable_SetValue(self, id, 0, &value);
            Frames(2);
            if (CInstance* still = FindInstance(made)) Command_DestroyInstance(still);
            // The room's records are shared by every case: each gets back what it held.
            if (before.Kind() == VALUE_REAL && id >= BuiltinVariable_Find("argument_relative"))
                Variable_SetValue(nullptr, id, 0, &before);
            RValueRelease(&before);
        }
    }
    Frames(1);
    EXPECT_EQ(At(Screen(), 44, 28), 0xFFFF0000u) << "the instance that no write touched is drawn where it stands";
    BuiltinVariables_Clear();
}
