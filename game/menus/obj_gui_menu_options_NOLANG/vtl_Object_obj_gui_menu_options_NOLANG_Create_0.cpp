// The options page as it was before the language button: six buttons, focus on graphics.
#include "game/menus/MenuScreen.h"

using namespace Game;

// Builds the window, then inside With adds the navigator and six buttons that all report to the
// options callback under their id strings, and finally slides the window in. Nothing is read from
// MENU_OPTIONS_LANG, so the focus starts on button 1 each time.
GAME_EVENT(vtl_Object_obj_gui_menu_options_NOLANG_Create_0)
{
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    trace.Line(1);
    const Value window =
        MenuCreateWindow(self, other, large * 1.05, large * 1.15, LanguageText(TextId::options_title), "DEFAULT");
    trace.Line(3);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             MenuAddNavigator(s, o);
             const int32_t callback = Script::scr_callback_menu_options;
             auto button = [&](double k, double row, int32_t text, const char* id, const char* style)
             { MenuAddButton(s, o, {k, 0, row, LanguageText(text), large * 0.93, tiny * 0.6, id, callback, style}); };
             button(1, -2.8, TextId::menu_graphics, "button_graphics", "DEFAULT");
             button(2, -1.6, TextId::menu_audio, "button_audio", "DEFAULT");
             button(3, -0.4, TextId::menu_controls, "button_controls", "DEFAULT");
             // The four pages stand 1.2 apart, from -2.8 to 0.8; back follows after a wider gap of
             // 1.8 and erase after 1.6, which sets them off from the pages.
             button(4, 0.8, TextId::menu_credits, "button_credits", "DEFAULT");
             button(5, 2.6, TextId::button_back, "button_back", "DEFAULT");
             button(6, 4.2, TextId::options_erase_data, "button_erase_saved_data", "WARNING");
             Set(s, VAR(active_button), 1);
         });
    trace.Line(4);
    MenuSlideIn(self, other);
}
