// The play settings of a sound of the table: priority, loop, base gain and kind, with no fade.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_audio_set_properties)
{
    trace.Line(1);
    Set(self, VAR(audio_priority), Argument(argumentCount, arguments, 0));
    Set(self, VAR(audio_loop), Argument(argumentCount, arguments, 1));
    Set(self, VAR(audio_volume), Argument(argumentCount, arguments, 2));
    Set(self, VAR(audio_volume_time), 0);
    Set(self, VAR(audio_type), Argument(argumentCount, arguments, 3));
    return result;
}
