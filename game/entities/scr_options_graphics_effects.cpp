// The one of three values that belongs to the effects level in the settings; 0 for a level it does not know.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_options_graphics_effects)
{
    trace.Line(1);
    Set(self, VAR(effects_value), 0);
    trace.Line(2);
    const Value level = GetGlobal(VAR(OPTION_GRAPHICS_EFFECTS));
    if (StateIs(level, "LOW")) Set(self, VAR(effects_value), Argument(argumentCount, arguments, 0));
    if (StateIs(level, "MED")) Set(self, VAR(effects_value), Argument(argumentCount, arguments, 1));
    if (StateIs(level, "HIGH")) Set(self, VAR(effects_value), Argument(argumentCount, arguments, 2));
    return Return(result, Get(self, VAR(effects_value)));
}
