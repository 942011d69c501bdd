// Pauses a voice or every voice of a sound; the audio debug switch can silence these calls.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_audio_pause)
{
    trace.Line(1);
    Set(self, VAR(audio_name), Argument(argumentCount, arguments, 0));
    if (GetGlobal(VAR(DEBUG_AUDIO)).Truth()) Call(BUILTIN(audio_pause_sound), self, other, {Get(self, VAR(audio_name))});
    return result;
}
