// The power-up glows additively over a faint plain copy.
#include "game/pickups/PowerUp.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_powerup_attack_fire_001_Draw_0)
{
    trace.Line(1);
    PowerUpDraw(self, other, kPowerUpAttackFire);
}
