// An egg the monster lays; three at once make a family.
#include "game/Game.h"

using namespace Game;

// Puts the egg in the spawn state that its step event acts on, raises GAMEPLAY_FML, and sets
// achievement 6 when it is not yet held and three eggs exist.
GAME_EVENT(vtl_Object_obj_egg_001_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    trace.Line(2);
    SetGlobal(VAR(GAMEPLAY_FML), 1);
    trace.Line(3);
    constexpr int32_t kFamilyMatters = 6;
    // The new egg is counted too.
    if (!CallScript(Script::scr_achievement_get, self, other, {kFamilyMatters}).Truth() &&
        Call(BUILTIN(instance_number), self, other, {Object::obj_egg_001}).Real() >= 3)
        CallScript(Script::scr_achievement_set, self, other, {kFamilyMatters});
}
