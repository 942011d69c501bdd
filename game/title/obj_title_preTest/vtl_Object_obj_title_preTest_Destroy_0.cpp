// The fire, the sparks, the music and the crackle all end with the title.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_title_preTest_Destroy_0)
{
    trace.Line(1);
    CallScript(Script::scr_part_burning_del, self, other);
    CallScript(Script::scr_part_sparks_del, self, other);
    trace.Line(2);
    CallScript(Script::scr_audio_stop, self, other, {Get(self, VAR(id_sfx_ambient))});
    CallScript(Script::scr_audio_stop, self, other, {Get(self, VAR(sfx_is_burning))});
}
