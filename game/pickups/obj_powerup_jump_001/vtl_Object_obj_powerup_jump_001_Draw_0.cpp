// The power-up glows additively.
#include "game/pickups/PowerUp.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_powerup_jump_001_Draw_0)
{
    trace.Line(1);
    PowerUpDraw(self, other, kPowerUpJump);
}
