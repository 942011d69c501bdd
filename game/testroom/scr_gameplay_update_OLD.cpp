// The first stage loop: a clock that always runs, and a start of ten houses and fifteen peasants with the
// archers, catapults and turrets kept away. It never spawns anything itself.
#include "game/testroom/StageLoops.h"

#include <cmath>

using namespace Game;

// Whether any of the 37 building slots is still free.
static bool SlotLeft(CInstance* self)
{
    for (int32_t entry = 32; entry <= 68; ++entry)
        if (Equal(GetAt(self, VAR(buildings_array), entry).Real(), 0)) return true;
    return false;
}

static void Start(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(num_buildings), 0);
    // The placement has no attempt budget: it tries for ten houses while a slot is left, and with fewer
    // free slots than that it fills those and stops rather than trying for ever.
    do
    {
        if (!SlotLeft(self)) break;
        Set(self, VAR(array_slot), Call(BUILTIN(irandom_range), self, other, {-18, 18}));
        Set(self, VAR(try_x), GetGlobalReal(VAR(ROOM_CENTER_X)) + GetReal(self, VAR(array_slot)) * 200);
        Set(self, VAR(try_y), GetGlobal(VAR(ROOM_GROUND)));
        if (!Equal(GetAt(self, VAR(buildings_array), ToIndex(GetReal(self, VAR(array_slot)) + 50)).Real(), 0)) continue;
        Set(self, VAR(num_buildings), GetReal(self, VAR(num_buildings)) + 1);
        const Value house = CallScript(
            Script::scr_skeleton_create, self, other,
            {Get(self, VAR(try_x)), Get(self, VAR(try_y)), GetGlobalAt(VAR(ENTITIES_ARRAY), 0, 0), "idle_001"});
        With(StageInstance(house), self, other,
             [&]
             {
                 Set(self, VAR(my_slot), GetReal(other, VAR(array_slot)) + 50);
                 SetAt(other, VAR(buildings_array), ToIndex(GetReal(other, VAR(array_slot)) + 50), Get(self, VAR(id)));
             });
    } while (!Equal(GetReal(self, VAR(num_buildings)), 10));
    Call(BUILTIN(show_debug_message), self, other, {Get(self, VAR(buildings_array))});
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    const double left = std::trunc(GetGlobalReal(VAR(ROOM_LEFT)) + small);
    const double right = std::trunc(GetGlobalReal(VAR(ROOM_RIGHT)) - small);
    for (Set(self, VAR(num_entity), 0); Less(GetReal(self, VAR(num_entity)), 15);
         Set(self, VAR(num_entity), GetReal(self, VAR(num_entity)) + 1))
        Call(BUILTIN(instance_create), self, other,
             {Call(BUILTIN(irandom_range), self, other, {left, right}), GetGlobal(VAR(ROOM_GROUND)),
              GetGlobalAt(VAR(ENTITIES_ARRAY), 1, 0)});
}

GAME_SCRIPT(scr_gameplay_update_OLD)
{
    trace.Line(1);
    const double countdown = GetReal(self, VAR(timer_gameplay_mod));
    if (Greater(countdown, 0))
    {
        Set(self, VAR(timer_gameplay_mod), countdown - 1);
        return result;
    }
    Set(self, VAR(timer_gameplay_mod), Get(self, VAR(timer_gameplay_mod_init)));
    StageCountUp(self, VAR(timer_gameplay));
    if (!Equal(GetReal(self, VAR(timer_gameplay)), 1)) return result;
    trace.Line(2);
    for (const int32_t row : {3, 5, 4})
        StageKindCell(row, 4, 0);
    Start(self, other);
    return result;
}
