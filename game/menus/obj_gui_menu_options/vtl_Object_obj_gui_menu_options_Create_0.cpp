// The options page: graphics, audio, controls, credits, the language (named in itself, stepping through the
// languages), back and erase; the focus returns to the language button when the page was rebuilt for it.
#include "game/menus/MenuScreen.h"

using namespace Game;

// Enters the new window through With, adds the navigator, seven buttons sharing one callback and a
// caption for the language button, then slides the window in. MENU_OPTIONS_LANG carries one fact
// from the previous page into this one: it decides the first focus and is cleared at the end, so
// it counts for a single build.
GAME_EVENT(vtl_Object_obj_gui_menu_options_Create_0)
{
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    trace.Line(1);
    const Value window =
        MenuCreateWindow(self, other, large * 1.05, large * 1.2, LanguageText(TextId::options_title), "DEFAULT");
    trace.Line(3);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             MenuAddNavigator(s, o);
             const int32_t callback = Script::scr_callback_menu_options;
             auto button = [&](double k, double row, const Value& text, const char* id, const char* style)
             { MenuAddButton(s, o, {k, 0, row, text, large * 0.93, tiny * 0.6, id, callback, style}); };
             button(1, -3.3, LanguageText(TextId::menu_graphics), "button_graphics", "DEFAULT");
             button(2, -2.1, LanguageText(TextId::menu_audio), "button_audio", "DEFAULT");
             button(3, -0.9, LanguageText(TextId::menu_controls), "button_controls", "DEFAULT");
             button(4, 0.3, LanguageText(TextId::menu_credits), "button_credits", "DEFAULT");
             // The caption is the name scr_lang_name returns for the current LANG_DATA, not a text
             // from the language table, so it is fixed when the page is built.
             button(5, 1.5, CallScript(Script::scr_lang_name, s, o, {GetGlobal(VAR(LANG_DATA))}), "button_language",
                    "DEFAULT");
             button(6, 3.4, LanguageText(TextId::button_back), "button_back", "DEFAULT");
             button(7, 4.6, LanguageText(TextId::options_erase_data), "button_erase_saved_data", "WARNING");
             // The caption sits at row 2.3, between the language button at 1.5 and back at 3.4,
             // and is drawn at 0.8 of its size.
             const Value label = CallScript(Script::scr_gui_create_label, s, o,
                                            {0, 2.3, LanguageText(TextId::options_language), "FONT_DEFAULT_MEDIUM",
                                             large * 1.03, tiny * 0.6, "DEFAULT", 1, 1, 0});
             SetOn(label, VAR(image_xscale), 0.8);
             SetOn(label, VAR(image_yscale), 0.8);
             // Number 5 is the language button; renumbering the buttons means changing it here
             // too.
             Set(s, VAR(active_button), GetGlobalReal(VAR(MENU_OPTIONS_LANG)) > 0.5 ? 5 : 1);
         });
    trace.Line(4);
    MenuSlideIn(self, other);
    trace.Line(5);
    // Cleared only after the focus has been chosen from it; cleared earlier, the focus would
    // always land on graphics.
    SetGlobal(VAR(MENU_OPTIONS_LANG), 0);
}
