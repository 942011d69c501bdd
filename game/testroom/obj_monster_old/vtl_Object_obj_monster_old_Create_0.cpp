// The older prototype monster: its sprite and the wander cycle starting idle, without a step divider.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_monster_old_Create_0)
{
    trace.Line(1);
    constexpr int32_t kOther = 7, kUser0 = 10;
    Call(BUILTIN(event_perform), self, other, {kOther, kUser0});
    Set(self, VAR(image_speed), 10);
    Set(self, VAR(FSM_Movement), "IDLE [INI]");
    Set(self, VAR(is_active), 1);
    for (const VariableSlotRecord* modifier : {&VAR(image_xscale_mod), &VAR(image_yscale_mod), &VAR(image_angle_mod)})
        Set(self, *modifier, 0.1);
}
