// Once the entity's health is gone, each call adds one to the combo, refills its timer and plays a coin
// whose pitch climbs with the combo up to double.
#include "game/Game.h"

#include <algorithm>

using namespace Game;

GAME_SCRIPT(scr_coin_exe)
{
    trace.Line(1);
    if (!Get(self, VAR(gives_coin)).Truth() || Greater(GetReal(self, VAR(num_health)), 0)) return result;
    trace.Line(2);
    SetGlobal(VAR(GAMEPLAY_NUM_COMBO), GetGlobalReal(VAR(GAMEPLAY_NUM_COMBO)) + 1);
    SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), GetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO_INIT)));
    trace.Line(3);
    Set(self, VAR(id_sfx_givescoin), CallScript(Script::scr_audio_play, self, other, {3, 34, 0, 0.05}));
    trace.Line(4);
    Call(BUILTIN(audio_sound_pitch), self, other,
         {Get(self, VAR(id_sfx_givescoin)), std::min(1.0, GetGlobalReal(VAR(GAMEPLAY_NUM_COMBO)) * 0.1) + 1});
    return result;
}
