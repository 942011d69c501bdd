// A message's band rises and fades in with it, to a short high-pitched sound.
#include "game/gui/GuiMessage.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_message_warning_bg_Create_0)
{
    trace.Line(1);
    MessageEnter(self, other, VAR(tween_y), VAR(tween_image_alpha));
    trace.Line(3);
    Set(self, VAR(color_bg), 8388608);
    Set(self, VAR(color_outline), Call(BUILTIN(make_colour_rgb), self, other, {80, 200, 255}));
    trace.Line(4);
    const Value sound = CallScript(Script::scr_audio_play, self, other, {Sound::sfx_combo_001});
    Set(self, VAR(id_sfx_menu), sound);
    Call(BUILTIN(audio_sound_pitch), self, other, {sound, 2});
    Call(BUILTIN(audio_sound_gain), self, other, {sound, 1, 0});
}
