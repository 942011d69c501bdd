// Asks for an animation state once: while the current animation state already names it, nothing changes, so
// a state may call this every step.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_anim_set)
{
    trace.Line(1);
    Set(self, VAR(which_animation), Argument(argumentCount, arguments, 0));
    trace.Line(2);
    const Value name = Get(self, VAR(which_animation));
    const Value at = Call(BUILTIN(string_pos), self, other, {name, Get(self, VAR(fsm_anim))});
    if (Equal(at.Real(), 0))
    {
        const Value text = Call(BUILTIN(string), self, other, {name});
        Set(self, VAR(fsm_anim), (std::string(text.Text() != nullptr ? text.Text() : "") + " [INI]").c_str());
    }
    return result;
}
