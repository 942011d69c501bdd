// The animals and props: cows, chickens, crates, barrels, hay and wagons about the village.
#include "game/units/Misc.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_misc_001_Step_0)
{
    trace.Line(1);
    MiscStep(self, other);
}
