// Health bars over the hurt entities (buildings and spikes get theirs below the ground line, narrower for the
// wider buildings), and over every egg and baby monster that has health.
#include "game/hud/MeterBars.h"

#include <cmath>

using namespace Game;

// Makes two passes over the stage and leaves the drawing to the helpers MeterAbove and MeterBar.
// The first visits what the player can hit and sorts it by object into bars above the entity and
// bars under the ground line; the second handles eggs and babies by their has_health flag.
GAME_EVENT(vtl_Object_obj_gui_meters_Draw_0)
{
    trace.Line(1);
    if (!(GetGlobalReal(VAR(SHOW_HUD)) > 0.5)) return;
    CInstance* s = self;
    CInstance* o = other;
    trace.Line(2);
    With(Object::obj_playerCanHit, s, o,
         [&]
         {
             // Entities with a maximum health of 1 or less get no bar. The return ends this
             // instance's visit, not the whole pass.
             if (!MeterHurt(s) || !Greater(GetReal(s, VAR(num_health_max)), 1)) return;
             const int32_t object = Instance_GetObjectIndex(s);
             const bool grounded = object == Object::obj_construction_001 || object == Object::obj_house_001 ||
                                   object == Object::obj_barracks_001 || object == Object::obj_tower_001 ||
                                   object == Object::obj_turret_001 || object == Object::obj_wall_001 ||
                                   object == Object::obj_floorspike_001;
             if (!grounded)
             {
                 MeterAbove(s, o);
                 return;
             }
             Set(s, VAR(width_mod), 1);
             if (object == Object::obj_house_001) Set(s, VAR(width_mod), 3);
             if (object == Object::obj_barracks_001) Set(s, VAR(width_mod), 2);
             if (object == Object::obj_tower_001) Set(s, VAR(width_mod), 1);
             if (object == Object::obj_turret_001) Set(s, VAR(width_mod), 5);
             // A mirrored sprite has a negative width, hence fabs. A house 200 wide gets 200 * 0.3
             // / 3 = 20 to each side, a wall of that width 60.
             const double half = std::fabs(GetReal(s, VAR(sprite_width))) * 0.3 / GetReal(s, VAR(width_mod));
             const double tiny = GetGlobalReal(VAR(RULER_TINY)), x = GetReal(s, VAR(x));
             // With RULER_TINY at 100 the bar runs from 38.5 to 58.5 below the ground.
             const double top = GetGlobalReal(VAR(ROOM_GROUND)) + tiny * 0.35 * 1.1;
             MeterBar(s, o, x - half, top, x + half, top + tiny * 0.2);
         });
    trace.Line(3);
    for (int32_t object : {Object::obj_egg_001, Object::obj_baby_001})
    {
        // Each pass starts again from the event's own self and other.
        s = self;
        o = other;
        With(object, s, o,
             [&]
             {
                 if (GetReal(s, VAR(has_health)) > 0.5) MeterAbove(s, o);
             });
    }
}
