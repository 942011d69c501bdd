// Holds the animation speed at the normal speed times the game's speed factor; any other change of it lasts
// until the object's next step.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_speed_mod_exe)
{
    trace.Line(1);
    if (!Get(self, VAR(can_speed_mod)).Truth()) return result;
    const double target = GetReal(self, VAR(image_speed_default)) * GetGlobalReal(VAR(SPEED_MOD));
    Set(self, VAR(is_image_speed_mod), Equal(GetReal(self, VAR(image_speed)), target) ? 0 : 1);
    Set(self, VAR(image_speed), target);
    return result;
}
