// Switches the screen flash on or off; every setting starts unset (noone) and no flash is showing.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_flash_init)
{
    trace.Line(1);
    Set(self, VAR(can_flash), Argument(argumentCount, arguments, 0));
    for (const VariableSlotRecord* setting : {&VAR(flash_type), &VAR(flash_color), &VAR(flash_start),
                                              &VAR(flash_end), &VAR(flash_duration), &VAR(flash_ease)})
        Set(self, *setting, -4);
    Set(self, VAR(is_flashing), 0);
    return result;
}
