// The power-up flies in, bobs at rest, and gives the monster a spell of free jump when it touches it.
#include "game/pickups/PowerUp.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_powerup_jump_001_Step_0)
{
    trace.Line(1);
    PowerUpStep(self, other, kPowerUpJump);
}
