// Held in the monster's jaws: calm no more and thinking no more, the entity waits out its eating time, then
// is lifted, counts for the combo, feeds the monster and starts to die, out of every attack's reach.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_state_eat_ini)
{
    trace.Line(1);
    Set(self, VAR(ai_active), 0);
    Set(self, VAR(is_pissed), 1);
    const double left = GetReal(self, VAR(timer_eat));
    if (Greater(left, 0))
    {
        Set(self, VAR(timer_eat), left - 1);
        return result;
    }
    trace.Line(2);
    const double y = GetReal(self, VAR(y));
    CallScript(Script::TweenFire, self, other,
               {Get(self, VAR(id)), Script::y__, 0, Script::EaseLinear, y, y - GetGlobalReal(VAR(RULER_TINY)), 10});
    CallScript(Script::scr_combo_exe, self, other);
    CallScript(Script::scr_state_die_ini, self, other, {1});
    trace.Line(3);
    Set(self, VAR(fsm_anim), "EAT [INI]");
    Set(self, VAR(fsm_state), "DIE [INI]");
    // Eaten is final: no later bite, blow or fire reaches the entity while it fades, so it feeds the monster
    // and counts into the combo once.
    Set(self, VAR(is_invincible), 1);
    return result;
}
