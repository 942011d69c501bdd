// One attack of an entity against everything of the target object under its attack rectangle.
#include "game/components/Attack.h"

GAME_SCRIPT(scr_attack_exe)
{
    Attack(self, other, argumentCount, arguments, trace, false);
    return result;
}
