// What the entity gives when it is destroyed or eaten; the dying state pays the health reward to the monster.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_reward_init)
{
    trace.Line(1);
    Set(self, VAR(can_reward_score), Argument(argumentCount, arguments, 0));
    Set(self, VAR(num_reward_score), Argument(argumentCount, arguments, 1));
    Set(self, VAR(can_reward_health), Argument(argumentCount, arguments, 2));
    Set(self, VAR(num_reward_health), Argument(argumentCount, arguments, 3));
    return result;
}
