// The screen reddens as the monster's hit points fall; in debug mode its states and speeds are listed.
#include "game/monster/Monster.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_monster_001_Draw_64)
{
    trace.Line(1);
    MonsterDrawGuiDebug(self, other, true);
    trace.Line(2);
    const double hp = MonsterReal(self, VAR(num_hp));
    const double most = MonsterReal(self, VAR(num_hp_max));
    // A maximum of 0 leaves nothing to measure the loss against.
    if (MonsterOn(self, VAR(has_spawned)) && Less(hp, most)) MonsterDrawRedScreen(self, other, Equal(most, 0) ? 1 : 1 - hp / most);
}
