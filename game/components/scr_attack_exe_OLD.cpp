// The earlier attack: a shield stops every hit, a bite only marks the damage, no games-played count, and an
// emptied monster announces the end.
#include "game/components/Attack.h"

GAME_SCRIPT(scr_attack_exe_OLD)
{
    Attack(self, other, argumentCount, arguments, trace, true);
    return result;
}
