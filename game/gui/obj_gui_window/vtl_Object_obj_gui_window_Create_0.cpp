// A window opens with a quick, high-pitched catapult at full gain, whatever the effects volume.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_window_Create_0)
{
    trace.Line(1);
    Set(self, VAR(my_parent), Get(self, VAR(id)));
    trace.Line(2);
    const Value sound = CallScript(Script::scr_audio_play, self, other, {Sound::sfx_catapult});
    Set(self, VAR(id_sfx_menu), sound);
    trace.Line(3);
    Call(BUILTIN(audio_sound_pitch), self, other, {sound, 4});
    trace.Line(4);
    Call(BUILTIN(audio_sound_gain), self, other, {sound, 1, 0});
}
