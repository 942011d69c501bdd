// Sets up the opacity component and gives the object its starting opacity at once, switch or not.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_alpha_init)
{
    trace.Line(1);
    Set(self, VAR(can_alpha), Argument(argumentCount, arguments, 0));
    Set(self, VAR(alpha_init), Argument(argumentCount, arguments, 1));
    Set(self, VAR(image_alpha), Get(self, VAR(alpha_init)));
    Set(self, VAR(is_alphaing), 0);
    return result;
}
