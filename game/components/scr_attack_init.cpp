// Sets the entity's attack up: strength and target, an empty rectangle at its origin, no damage yet, and no
// landed hit. The monster calls it again to clear a landed hit and its damage.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_attack_init)
{
    trace.Line(1);
    Set(self, VAR(can_attack), Argument(argumentCount, arguments, 0));
    Set(self, VAR(num_attack), Argument(argumentCount, arguments, 1));
    Set(self, VAR(my_target), Argument(argumentCount, arguments, 2));
    trace.Line(2);
    Set(self, VAR(draw_attack_box), 0);
    Set(self, VAR(num_attack_x1), Get(self, VAR(x)));
    Set(self, VAR(num_attack_x2), Get(self, VAR(x)));
    Set(self, VAR(num_attack_y1), Get(self, VAR(y)));
    Set(self, VAR(num_attack_y2), Get(self, VAR(y)));
    Set(self, VAR(num_damage), 0);
    Set(self, VAR(num_attack_mod), 1);
    Set(self, VAR(is_hitting), 0);
    return result;
}
