// A standing house lets out a peasant now and then, and quickly while the village is short of them.
#include "game/buildings/Building.h"

using namespace Game;

namespace
{
// Row of the entities table; below, its column 3 is compared with column 4, which caps the number
// of peasants.
constexpr int32_t kPeasants = 1;
constexpr double kEmergency = 20;
} // namespace

static void FirstPeasantSoon(CInstance*& self, CInstance*&)
{
    Set(self, VAR(timer_spawn_peasant), 10);
}

// Counts a timer down by one per call and acts once it is at 0. The timer is rearmed before the
// cap is tested, so a full village waits out a whole new delay before the next try.
static void LetOutPeasants(CInstance*& self, CInstance*& other)
{
    if (GetGlobal(VAR(GAMEPLAY_GAMEOVER)).Truth()) return;
    if (Greater(GetReal(self, VAR(timer_spawn_peasant)), 0))
    {
        Set(self, VAR(timer_spawn_peasant), GetReal(self, VAR(timer_spawn_peasant)) - 1);
        return;
    }
    Set(self, VAR(timer_spawn_peasant), Call(BUILTIN(irandom_range), self, other, {1, 10}).Real() * 500);
    // Below 20 peasants a second draw replaces the first: a 4 gives a wait of 20 instead of 2000.
    if (Less(EntitiesCell(kPeasants, 3), kEmergency))
    {
        Set(self, VAR(timer_spawn_peasant), Call(BUILTIN(irandom_range), self, other, {1, 10}).Real() * 5);
        Call(BUILTIN(show_debug_message), self, other, {"EMERGENCY REPOPULATION!"});
    }
    if (Less(EntitiesCell(kPeasants, 3), EntitiesCell(kPeasants, 4)))
        Call(BUILTIN(instance_create), self, other, {Get(self, VAR(x)), Get(self, VAR(y)), Object::obj_peasant_001});
}

GAME_EVENT(vtl_Object_obj_house_001_Step_0)
{
    trace.Line(1);
    BuildingStep(self, other, kHouse, FirstPeasantSoon, LetOutPeasants, nullptr);
}
