// A building's hit sound: the fire effect at a random fraction of its gain and a slightly varied pitch.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_sfx_building_hit)
{
    trace.Line(1);
    Set(self, VAR(id_sfx_gib), CallScript(Script::scr_audio_play, self, other, {9}));
    const Value voice = Get(self, VAR(id_sfx_gib));
    trace.Line(2);
    const double gain = Call(BUILTIN(audio_sound_get_gain), self, other, {voice}).Real() *
                        Call(BUILTIN(random_range), self, other, {0.2, 0.5}).Real();
    Call(BUILTIN(audio_sound_gain), self, other, {voice, gain, 0});
    trace.Line(3);
    Call(BUILTIN(audio_sound_pitch), self, other, {voice, Call(BUILTIN(random_range), self, other, {0.9, 1.25})});
    return result;
}
