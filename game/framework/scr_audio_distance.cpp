// Quietens a playing voice by the calling instance's horizontal distance from the view.
#include "game/Game.h"
#include "game/framework/SoundDistance.h"

using namespace Game;

GAME_SCRIPT(scr_audio_distance)
{
    trace.Line(1);
    const Value voice = Argument(argumentCount, arguments, 0);
    if (!Call(BUILTIN(audio_exists), self, other, {voice}).Truth()) return result;
    trace.Line(2);
    Set(self, VAR(sfx_distance_mod), SoundDistanceFactor(GetReal(self, VAR(x)), GetAt(self, VAR(view_xview), 0).Real(),
                                                         GetAt(self, VAR(view_wview), 0).Real()));
    const double factor = GetReal(self, VAR(sfx_distance_mod));
    const Value gain = Call(BUILTIN(random_range), self, other, {std::max(0.0, 0.5 - factor), std::max(0.0, 0.6 - factor)});
    Call(BUILTIN(audio_sound_gain), self, other, {voice, gain, 0});
    return result;
}
