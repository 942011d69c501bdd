// Keeps a burning instance's crackle loop going, restarting it after a stop, at a gain that follows the
// instance's distance from the view and jitters a little every step.
#include "game/Game.h"
#include "game/framework/SoundDistance.h"

using namespace Game;

GAME_SCRIPT(scr_burning_sfx)
{
    trace.Line(1);
    if (!Get(self, VAR(is_burning)).Truth()) return result;
    trace.Line(2);
    if (!Call(BUILTIN(audio_exists), self, other, {Get(self, VAR(sfx_is_burning))}).Truth())
    {
        Set(self, VAR(sfx_is_burning), CallScript(Script::scr_audio_play, self, other, {23}));
        Call(BUILTIN(audio_sound_pitch), self, other,
             {Get(self, VAR(sfx_is_burning)), Call(BUILTIN(random_range), self, other, {0.8, 1.2})});
    }
    trace.Line(3);
    Set(self, VAR(sfx_distance_mod), SoundDistanceFactor(GetReal(self, VAR(x)), GetAt(self, VAR(view_xview), 0).Real(),
                                                         GetAt(self, VAR(view_wview), 0).Real()));
    const double factor = GetReal(self, VAR(sfx_distance_mod));
    const Value gain = Call(BUILTIN(random_range), self, other, {std::max(0.0, 0.5 - factor), std::max(0.0, 0.6 - factor)});
    Call(BUILTIN(audio_sound_gain), self, other, {Get(self, VAR(sfx_is_burning)), gain, 0});
    return result;
}
