// The audio page: the sound-effect and music volumes on sliders from 0 to 10, and a back button.
#include "game/menus/MenuScreen.h"

using namespace Game;

// Creates the window and then, running as that window, stacks two caption and slider pairs above a
// back button. The sliders start from the current global volume options, and they report to the
// same callback as the button. Focusable items take the indices 1 to 3 of the window's my_array;
// captions take none.
GAME_EVENT(vtl_Object_obj_gui_menu_audio_Create_0)
{
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    const double medium = GetGlobalReal(VAR(GUI_RULER_MEDIUM));
    trace.Line(1);
    const Value window =
        MenuCreateWindow(self, other, large, large * 0.85, LanguageText(TextId::audio_title), "DEFAULT");
    trace.Line(3);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             MenuAddNavigator(s, o);
             const int32_t callback = Script::scr_callback_menu_audio;
             auto caption = [&](double row, int32_t text)
             {
                 CallScript(Script::scr_gui_create_label, s, o,
                            {0, row, LanguageText(text), "FONT_DEFAULT_MEDIUM", large * 0.95, tiny * 0.6, "DEFAULT", 1,
                             1, 0});
             };
             // The new slider is stored in my_array by hand, at the same k that is passed to the
             // script; the two must agree. The option is read once, when the page is built.
             auto slider = [&](double k, double row, const char* id, const VariableSlotRecord& option)
             {
                 SetAt(s, VAR(my_array), ToIndex(k),
                       CallScript(Script::scr_gui_create_slider, s, o,
                                  {0, row, k, 0, 0, 0, 0, medium, tiny * 0.05, id, callback, "DEFAULT", 0, 10,
                                   GetGlobal(option), 10}));
             };
             // Each slider sits 1.14 below its caption: -1.7 to -0.56, and 0.56 to 1.7.
             caption(-1.7, TextId::audio_effects_volume);
             slider(1, -0.56, "slider_sound_effects", VAR(OPTION_AUDIO_SFX_VOLUME));
             caption(0.56, TextId::audio_music_volume);
             slider(2, 1.7, "slider_music", VAR(OPTION_AUDIO_MUSIC_VOLUME));
             MenuAddButton(
                 s, o, {3, 0, 3, LanguageText(TextId::button_back), large * 0.88, tiny * 0.6, "button_back", callback});
             Set(s, VAR(active_button), 1);
         });
    trace.Line(4);
    MenuSlideIn(self, other);
}
