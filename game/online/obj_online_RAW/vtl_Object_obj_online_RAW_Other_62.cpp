// The test text arrived: its body, or that the server could not be reached.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_online_RAW_Other_62)
{
    const Value load = Get(self, VAR(async_load));
    auto field = [&](const char* key) { return Call(BUILTIN(ds_map_find_value), self, other, {load, key}); };
    trace.Line(1);
    if (!Equal(field("id").Real(), GetReal(self, VAR(get)))) return;
    trace.Line(2);
    if (Equal(field("status").Real(), 0))
        Set(self, VAR(r_str), field("result"));
    else
        Set(self, VAR(r_str), "ERROR: COULD NOT REACH SERVER");
}
