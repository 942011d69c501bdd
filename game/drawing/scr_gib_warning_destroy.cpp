// One HUD step of the plain warning: count down, then dismiss each line as soon as it has spawned, until
// both slots are empty.
#include "game/drawing/SpawnWarning.h"

#include <cmath>

using namespace Game;

GAME_SCRIPT(scr_gib_warning_destroy)
{
    trace.Line(1);
    With(Object::obj_gui_hud, self, other, [&] {
        const double timer = GetReal(self, VAR(timer_announcement));
        if (Greater(timer, 0))
        {
            Set(self, VAR(timer_announcement), timer - 1);
            return;
        }
        if (!Equal(timer, 0)) return;
        const auto ready = [](CInstance* line)
        { return !StateIs(line, VAR(fsm_state), "NONE") && !(std::trunc(GetReal(line, VAR(has_spawned))) < 1); };
        SpawnWarningDismiss(self, other, VAR(gib_text_warning1), ready);
        SpawnWarningDismiss(self, other, VAR(gib_text_warning2), ready);
        if (Equal(GetReal(self, VAR(gib_text_warning1)), -4) && Equal(GetReal(self, VAR(gib_text_warning2)), -4))
            Set(self, VAR(timer_announcement), -1);
    });
    return result;
}
