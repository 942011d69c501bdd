// The point sits on its target, or glides to a new one with a fraction that grows by a tenth each step, so a
// pan always lands within 32 steps even when the target keeps moving.
#include "game/Game.h"

#include <cmath>
#include <cstring>

using namespace Game;

static bool Exists(CInstance* self, CInstance* other, const Value& target)
{
    return Call(BUILTIN(instance_exists), self, other, {target.Real()}).Truth();
}

GAME_EVENT(vtl_Object_obj_camera_target_001_Step_0)
{
    trace.Line(1);
    if (GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth()) return;

    trace.Line(2);
    const Value entry = Get(self, VAR(fsm_state));
    if (StateIs(entry, "SPAWN [INI]"))
    {
        Set(self, VAR(move_x_mod), 0.05);
        Set(self, VAR(move_y_mod), 0.05);
        Set(self, VAR(fsm_state), "FOLLOW TARGET [EXE]");
    }
    else if (StateIs(entry, "MOVE TO TARGET [INI]"))
    {
        Set(self, VAR(move_x_mod), 0.05);
        Set(self, VAR(move_y_mod), 0.05);
        Set(self, VAR(my_target_x), Get(self, VAR(x)));
        Set(self, VAR(my_target_y), Get(self, VAR(y)));
        Set(self, VAR(fsm_state), "MOVE TO TARGET [EXE]");
    }

    trace.Line(3);
    const Value state = Get(self, VAR(fsm_state));
    const Value target = Get(self, VAR(my_target));
    if (StateIs(state, "MOVE TO TARGET [EXE]"))
    {
        // A player outside the visible width cannot be hurt while the view pans away. Once the stage's end has
        // made the monster untouchable for its closing, a pan still under way leaves it so; a rage's own
        // untouchability, which its end takes back, is left to the rage as well.
        const double left = GetAt(self, VAR(view_xview), 0).Real();
        const double right = left + GetAt(self, VAR(view_wview), 0).Real();
        if (!Exists(self, other, Object::obj_ENDGAME))
            With(WithTarget(GetGlobalReal(VAR(ID_PLAYER))), self, other,
                 [&]
                 {
                     const double px = GetReal(self, VAR(x));
                     const bool inView = px - left > 1e-10 && px - right < -1e-10;
                     const bool raging = TestText(self, VAR(fsm_attack),
                                                  [](const char* text)
                                                  { return text != nullptr && std::strstr(text, "RAGE") != nullptr; });
                     if (inView && raging) return;
                     Set(self, VAR(is_invincible), inView ? 0 : 1);
                 });
        if (!Exists(self, other, target))
        {
            Set(self, VAR(fsm_state), "FOLLOW TARGET [EXE]");
            return;
        }
        const double goalX = GetOn(target, VAR(x)).Real() + GetReal(self, VAR(x_offset));
        const double goalY = GetOn(target, VAR(y)).Real() + GetReal(self, VAR(y_offset));
        Set(self, VAR(my_target_x), goalX);
        Set(self, VAR(my_target_y), goalY);
        double modX = GetReal(self, VAR(move_x_mod)) * 1.1;
        double modY = GetReal(self, VAR(move_y_mod)) * 1.1;
        if (modX > 1 + 1e-10) modX = 1;
        if (modY > 1 + 1e-10) modY = 1;
        Set(self, VAR(move_x_mod), modX);
        Set(self, VAR(move_y_mod), modY);
        const double x = GetReal(self, VAR(x)) + (goalX - GetReal(self, VAR(x))) * modX;
        const double y = GetReal(self, VAR(y)) + (goalY - GetReal(self, VAR(y))) * modY;
        Set(self, VAR(x), x);
        Set(self, VAR(y), y);
        trace.Line(4);
        const double close = 0.01 * GetGlobalReal(VAR(RULER_TINY));
        if (std::fabs(x - goalX) - close < -1e-10 && std::fabs(y - goalY) - close < -1e-10)
        {
            Set(self, VAR(x), goalX);
            Set(self, VAR(y), goalY);
            Set(self, VAR(fsm_state), "FOLLOW TARGET [EXE]");
        }
    }
    else if (StateIs(state, "FOLLOW TARGET [EXE]"))
    {
        if (!Exists(self, other, target)) return;
        Set(self, VAR(x), GetOn(target, VAR(x)).Real() + GetReal(self, VAR(x_offset)));
        Set(self, VAR(y), GetOn(target, VAR(y)).Real() + GetReal(self, VAR(y_offset)));
    }
    else if (StateIs(state, "LOCK Y [EXE]"))
    {
        if (!Exists(self, other, GetGlobal(VAR(ID_CAMERA))) || !Exists(self, other, target)) return;
        const double goalX = GetOn(target, VAR(x)).Real() + GetReal(self, VAR(x_offset));
        if (!Equal(GetReal(self, VAR(x)), goalX)) Set(self, VAR(x), goalX);
    }
}
