// A dying entity adds one to the combo and refills its timer; every hundredth count raises the multiplier.
#include "game/Game.h"

#include <cmath>

using namespace Game;

GAME_SCRIPT(scr_combo_exe)
{
    trace.Line(1);
    if (!Get(self, VAR(can_combo)).Truth() || Greater(GetReal(self, VAR(num_health)), 0)) return result;
    trace.Line(2);
    const double count = GetGlobalReal(VAR(GAMEPLAY_NUM_COMBO)) + 1;
    SetGlobal(VAR(GAMEPLAY_NUM_COMBO), count);
    trace.Line(3);
    if (Equal(std::fmod(count, 100), 0))
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO_MOD), GetGlobalReal(VAR(GAMEPLAY_NUM_COMBO_MOD)) + 1);
    trace.Line(4);
    SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), GetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO_INIT)));
    return result;
}
