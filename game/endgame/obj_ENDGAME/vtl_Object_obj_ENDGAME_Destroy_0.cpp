// The ending music stops with the sequence, when the game-over screen leaves the stage.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_ENDGAME_Destroy_0)
{
    trace.Line(1);
    CallScript(Script::scr_audio_stop, self, other, {Sound::bgm_ending_001});
}
