// The graphics page: anti-aliasing, the amount of effects (one of three), frame skipping and full screen,
// each shown as it is set now, and a back button.
#include "game/menus/MenuScreen.h"

using namespace Game;

// Creates the window first, then fills it from inside a With block, so that the controls and their
// my_array entries belong to the window and not to the page. The controls share one callback and
// are told apart by their id strings, with the three effects radios sharing an id and differing in
// value. Nothing here changes an option: the globals are only read, to give each control its
// starting state. The slide-in comes last, when the window is complete.
GAME_EVENT(vtl_Object_obj_gui_menu_graphics_Create_0)
{
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    trace.Line(1);
    const Value window =
        MenuCreateWindow(self, other, large * 1.1, large * 1.05, LanguageText(TextId::graphics_title), "DEFAULT");
    trace.Line(3);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             MenuAddNavigator(s, o);
             const int32_t callback = Script::scr_callback_menu_graphics;
             auto caption = [&](double column, double row, int32_t text)
             {
                 CallScript(Script::scr_gui_create_label, s, o,
                            {column, row, LanguageText(text), "FONT_DEFAULT_MEDIUM", large * 0.88, tiny * 0.6,
                             "DEFAULT", 1, 1, 0});
             };
             // The toggle's own text is a blank, since its wording comes from a separate caption;
             // the option's current value is passed as its starting state.
             auto toggle = [&](double k, double row, double up, double down, const char* id,
                               const VariableSlotRecord& option)
             {
                 SetAt(s, VAR(my_array), ToIndex(k),
                       CallScript(Script::scr_gui_create_toggle, s, o,
                                  {4.25, row, k, up, down, 0, 0, " ", "FONT_DEFAULT_MEDIUM", -1, -1, id, callback,
                                   "DEFAULT", GetGlobal(option)}));
             };
             // The shown text depends on the language, but value is a fixed code, the same one the
             // option is compared with below. The numbers 1 and 5 are the entries above and below
             // the row of radios.
             auto radio = [&](double k, double column, int32_t text, const char* value)
             {
                 SetAt(s, VAR(my_array), ToIndex(k),
                       CallScript(Script::scr_gui_create_radio, s, o,
                                  {column, -0.94, k, 1, 5, 0, 0, LanguageText(text), "FONT_DEFAULT_MEDIUM", -1, -1,
                                   "radio_effects", callback, "DEFAULT", value, 0}));
             };
             caption(-2.59, -2.6, TextId::graphics_anti_aliasing);
             toggle(1, -2.6, 0, 4, "toggle_anti_aliasing", VAR(OPTION_GRAPHICS_ANTI_ALIASING));
             caption(-3.4, -1.7, TextId::graphics_effects);
             radio(2, -2.54, TextId::graphics_effects_low, "LOW");
             radio(3, 0.75, TextId::graphics_effects_medium, "MED");
             radio(4, 4.25, TextId::graphics_effects_high, "HIGH");
             const Value effects = GetGlobal(VAR(OPTION_GRAPHICS_EFFECTS));
             const char* const choices[3] = {"LOW", "MED", "HIGH"};
             // The radios sit at entries 2 to 4, so choice i belongs to entry i + 2. For "MED" i
             // is 1, and entries 2, 3 and 4 get 0, 1 and 0. A value that matches no choice leaves
             // the radios as they were created.
             for (int32_t i = 0; i < 3; ++i)
                 if (StateIs(effects, choices[i]))
                     for (int32_t k = 2; k <= 4; ++k)
                         SetOn(GetAt(s, VAR(my_array), k), VAR(my_status), k - 2 == i ? 1 : 0);
             caption(-2.12, 0.06, TextId::graphics_frame_skipping);
             toggle(5, 0.04, 4, 0, "toggle_frame_skipping", VAR(OPTION_GRAPHICS_FRAME_SKIPPING));
             caption(-2.8, 0.94, TextId::graphics_full_screen);
             toggle(6, 0.96, 5, 0, "toggle_fullscreen", VAR(OPTION_GRAPHICS_FULLSCREEN));
             MenuAddButton(s, o,
                           {7, 0, 4.06, LanguageText(TextId::button_back), large * 0.96, tiny * 0.6, "button_back",
                            callback, "DEFAULT", 6});
             Set(s, VAR(active_button), 1);
         });
    trace.Line(4);
    MenuSlideIn(self, other);
}
