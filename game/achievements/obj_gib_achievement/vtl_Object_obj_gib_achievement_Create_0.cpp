// One line of an achievement notice; its creator sets the text, place and look right after this.
#include "game/Game.h"

using namespace Game;

// Only fields are prepared here; the tweens are fired by the first unpaused Step in "CREATE
// [INI]", so the scale and place given by the creator in between are the ones they end on.
GAME_EVENT(vtl_Object_obj_gib_achievement_Create_0)
{
    trace.Line(1);
    // The id is kept so that Step can fade the band out together with the notice.
    Set(self, VAR(my_bg), Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_gui_achievement_bg}));
    trace.Line(2);
    Set(self, VAR(scale_init_x), Get(self, VAR(image_xscale)));
    Set(self, VAR(scale_init_y), Get(self, VAR(image_yscale)));
    Set(self, VAR(image_xscale_mod), 1);
    Set(self, VAR(image_yscale_mod), 1);
    Set(self, VAR(pulse), 0);
    trace.Line(3);
    Set(self, VAR(FSM_State), "CREATE [INI]");
    Set(self, VAR(my_font), "FONT_DEFAULT_MEDIUM");
    Set(self, VAR(my_text), "");
    // Step lowers this by one each time, so the text stays for 25 steps before it leaves.
    Set(self, VAR(timer_display), 25);
    trace.Line(4);
    Set(self, VAR(x), GetGlobalReal(VAR(GUI_CENTER)));
    Set(self, VAR(y), GetGlobalReal(VAR(GUI_TOP)) + GetGlobalReal(VAR(RULER_TINY)));
    trace.Line(5);
    Set(self, VAR(my_blend_mode), 1);
    trace.Line(6);
    CallScript(Script::scr_audio_play, self, other, {Sound::sfx_combo_001});
}
