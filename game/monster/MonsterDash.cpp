// The dash: a rush in the held direction that drains health each step unless a power-up, the rampage or
// the free steps of an empty monster cover it; it can be cut into a bite or a fire breath.
#include "game/monster/Monster.h"

#include <cmath>

using namespace Game;

// A standing wall right ahead, met below its top, stops the dash before it starts.
void MonsterWallStop(CInstance*& self, CInstance*& other)
{
    CInstance* monster = self;
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    With(Object::obj_wall_001, self, other, [&] {
        const double ahead = std::nearbyint(GetReal(monster, VAR(x)) + GetReal(monster, VAR(num_hspeed)));
        if (Less(std::fabs(ahead - std::nearbyint(GetReal(self, VAR(x)))), tiny) &&
            Greater(GetReal(monster, VAR(y)), GetReal(self, VAR(bbox_top))) && !StateHolds(self, VAR(fsm_state), "DIE"))
        {
            Set(monster, VAR(num_hspeed), 0);
            Set(monster, VAR(num_hspeed_target), 0);
        }
    });
}

void MonsterDashEntry(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(is_dashing), 1);
    // A dash can cut a fire breath's wind-up short; the jump that the wind-up held back comes back with it.
    Set(self, VAR(can_jump), 1);
    const Value level = Greater(MonsterReal(self, VAR(timer_unlimited_dash)), 0) ? Value(9) : Get(self, VAR(num_level));
    Set(self, VAR(num_dash_distance), CallScript(Script::scr_level_exe, self, other, {4, 10, level}));
    const double rush = MonsterReal(self, VAR(move_speed_x_min)) * MonsterReal(self, VAR(num_dash_distance));
    Set(self, VAR(num_hspeed_target), rush * MonsterReal(self, VAR(is_facing)));
    Set(self, VAR(timer_input_dash), 0);
    if (MonsterGlobalOn(VAR(INPUT_LEFT_HELD)))
    {
        Set(self, VAR(num_hspeed_target), -rush);
        MonsterWallStop(self, other);
    }
    if (MonsterGlobalOn(VAR(INPUT_RIGHT_HELD)))
    {
        Set(self, VAR(num_hspeed_target), rush);
        MonsterWallStop(self, other);
    }
    Set(self, VAR(num_hspeed), MonsterReal(self, VAR(num_hspeed_target)) * 0.9);
    Set(self, VAR(timer_dash), Greater(MonsterReal(self, VAR(num_health)), 0) ? 0 : 10);
    MonsterPlay(self, other, Sound::sfx_dash, 0.8, 1.2);
    MonsterSnarl(self, other);
    Set(self, VAR(fsm_anim), "DASH [INI]");
    Set(self, VAR(fsm_attack), "DASH [EXE]");
}

static void EndDash(CInstance* self)
{
    Set(self, VAR(is_dashing), 0);
    Set(self, VAR(num_hspeed_target), 0);
    Set(self, VAR(fsm_anim), "IDLE [INI]");
    Set(self, VAR(fsm_attack), "IDLE [INI]");
}

void MonsterDash(CInstance*& self, CInstance*& other)
{
    With(MonsterInstanceOf(GetGlobal(VAR(ID_CAMERA))), self, other, [&] { MonsterEaseZoom(self, 1.5, 0.1); });
    const double target = MonsterReal(self, VAR(num_hspeed_target));
    if ((Less(target, 0) && MonsterGlobalOn(VAR(INPUT_LEFT_HELD))) ||
        (Greater(target, 0) && MonsterGlobalOn(VAR(INPUT_RIGHT_HELD))))
    {
        // At the room's edge the rush goes on without moving anything.
        const double x = MonsterReal(self, VAR(x));
        const double small = GetGlobalReal(VAR(RULER_SMALL));
        const bool edge = (Less(x, GetGlobalReal(VAR(ROOM_LEFT)) + small) && target < 0) ||
                          (Greater(x, GetGlobalReal(VAR(ROOM_RIGHT)) - small) && target > 0);
        Set(self, VAR(is_dashing), edge ? 0 : 1);
        if (!MonsterOn(self, VAR(is_rampaging)))
        {
            const double free = MonsterReal(self, VAR(timer_dash));
            if (Greater(free, 0))
                Set(self, VAR(timer_dash), free - 1);
            else if (!Greater(MonsterReal(self, VAR(timer_unlimited_dash)), 0))
                CallScript(Script::scr_health_update, self, other,
                           {-(MonsterReal(self, VAR(num_level)) + 1) * MonsterReal(self, VAR(num_health_cost_dash))});
        }
        if (!Greater(MonsterReal(self, VAR(num_health)), 0) && !Greater(MonsterReal(self, VAR(timer_dash)), 0) &&
            !Greater(MonsterReal(self, VAR(timer_unlimited_dash)), 0))
            EndDash(self);
    }
    else
        EndDash(self);
    if (MonsterGlobalOn(VAR(INPUT_ACTION3_PRESSED)) &&
        !Less(MonsterReal(self, VAR(y)) + GetGlobalReal(VAR(RULER_TINY)), GetGlobalReal(VAR(ROOM_GROUND))))
    {
        Set(self, VAR(num_hspeed_target), 0);
        Set(self, VAR(fsm_attack), "EAT [INI]");
    }
    if (MonsterGlobalOn(VAR(INPUT_ACTION2_PRESSED)))
    {
        Set(self, VAR(num_hspeed_target), 0);
        Set(self, VAR(fsm_attack), "ATTACK FIRE [INI]");
    }
}
