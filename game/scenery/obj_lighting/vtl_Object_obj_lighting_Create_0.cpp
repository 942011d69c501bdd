// The sky's light, behind everything; it brings the haze with it.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_lighting_Create_0)
{
    trace.Line(1);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(num_burning), 1);
    Set(self, VAR(num_burning_sky), 1);
    Set(self, VAR(visible), 1);
    trace.Line(2);
    Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_haze_001});
}
