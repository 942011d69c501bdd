// The last screen: the ambience drops, one line of text and the button that ends the game, with the
// cross-promotion end slate over it when ads were downloaded.
#include "game/menus/MenuScreen.h"

using namespace Game;

// Sets up the closing screen on self, then works inside the window it creates to add the text, the
// navigator and the quit button, and slides the result in. The ads object is visited last, and it
// gets an end slate only when its ad_count is above zero, so without downloaded ads the plain
// screen remains.
GAME_EVENT(vtl_Object_obj_gui_menu_ad_Create_0)
{
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    trace.Line(1);
    Set(self, VAR(is_alive), 1);
    trace.Line(2);
    // The fade time of 0 makes the drop to a tenth of the volume immediate.
    Call(BUILTIN(audio_sound_gain), self, other, {Sound::bgm_ambient_001, 0.1, 0});
    trace.Line(3);
    const Value window = MenuCreateWindow(self, other, large * 1.9, large * 1.25, "", "DEFAULT");
    trace.Line(4);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             CallScript(Script::scr_gui_create_label, s, o,
                        {0, -0.69, LanguageText(TextId::ad_message), "FONT_DEFAULT_MEDIUM", large * 1.75, -1, "DEFAULT",
                         1, 1, 0});
             MenuAddNavigator(s, o);
             MenuAddButton(s, o,
                           {1, 0, 5.1, LanguageText(TextId::quit_answer), large * 1.36, tiny * 0.6, "button_quit_game",
                            Script::scr_callback_menu_ad});
             // 1 is the index the quit button was added under, so it starts with the focus.
             Set(s, VAR(active_button), 1);
         });
    trace.Line(5);
    MenuSlideIn(self, other);
    trace.Line(6);
    CInstance* a = self;
    CInstance* b = other;
    With(Object::obj_online_ads, a, b,
         [&]
         {
             if (GetReal(a, VAR(ad_count)) > 0)
                 Call(BUILTIN(instance_create), a, b, {0, 0, Object::obj_online_ads_endSlate});
         });
}
