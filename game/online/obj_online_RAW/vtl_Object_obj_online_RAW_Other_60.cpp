// The test picture arrived, or could not be fetched.
#include "game/Game.h"

using namespace Game;

// Loads whose id differs from the handle in get_banner are ignored; for the matching one, the
// status becomes the string that the Draw event waits for.
GAME_EVENT(vtl_Object_obj_online_RAW_Other_60)
{
    const Value load = Get(self, VAR(async_load));
    auto field = [&](const char* key) { return Call(BUILTIN(ds_map_find_value), self, other, {load, key}); };
    trace.Line(1);
    if (!Equal(field("id").Real(), GetReal(self, VAR(get_banner)))) return;
    trace.Line(2);
    Set(self, VAR(r_str_banner), Less(field("status").Real(), 0) ? "ERROR: COULD NOT REACH SERVER" : "LOADED");
}
