// The controls page's buttons: an action button deactivates every button, shows its prompt and starts the
// remap (the press that chose it is cleared so it cannot become the binding); back leaves.
#include "game/menus/MenuScreen.h"

#include <string>

using namespace Game;

// Sorts the id it is given into three cases: one of the seven action ids, the back button, or
// anything else, which changes nothing. For an action the work runs inside With on the page named
// by my_parent, because the button list and the state that starts the remap live there, while the
// prompt goes to the pressed button. Back only picks its target menu by PAUSE_GAMEPLAY.
GAME_SCRIPT(scr_callback_menu_controls)
{
    trace.Line(1);
    Set(self, VAR(which_callback), Argument(argumentCount, arguments, 0));
    const Value id = Get(self, VAR(which_callback));
    static const char* const actions[7] = {"button_set_controls_left",    "button_set_controls_right",
                                           "button_set_controls_action1", "button_set_controls_action2",
                                           "button_set_controls_action3", "button_set_controls_action4",
                                           "button_set_controls_pause"};
    bool action = false;
    for (const char* a : actions) action = action || StateIs(id, a);
    trace.Line(2);
    if (action)
    {
        // Inside With, s stands for the page, so the button is kept under a second name for
        // reading its action text and writing its prompt.
        CInstance* pressed = self;
        CInstance* s = self;
        CInstance* o = other;
        With(ToIndex(GetReal(self, VAR(my_parent))), s, o,
             [&]
             {
                 const int32_t count = ToIndex(Call(BUILTIN(array_length_1d), s, o, {Get(s, VAR(my_array))}).Real());
                 // Counting starts at 1, so entry 0 of my_array is left untouched: with a length
                 // of 9, entries 1 to 8 are locked.
                 for (Set(s, VAR(id_which_button), 1); GetReal(s, VAR(id_which_button)) < count;
                      Set(s, VAR(id_which_button), GetReal(s, VAR(id_which_button)) + 1))
                 {
                     const Value button = GetAt(s, VAR(my_array), ToIndex(GetReal(s, VAR(id_which_button))));
                     SetOn(button, VAR(is_deactivated), 1);
                     SetOn(button, VAR(is_locked), 1);
                 }
                 CallScript(Script::scr_input_array_update, s, o);
                 // A value without text becomes an empty string, since building a std::string from
                 // a null pointer is undefined.
                 auto text = [](const Value& v) { return std::string(v.Text() ? v.Text() : ""); };
                 const std::string prompt = text(LanguageText(TextId::controls_waiting_before)) +
                                            text(Get(pressed, VAR(my_text_action))) +
                                            text(LanguageText(TextId::controls_waiting_after));
                 Set(pressed, VAR(my_text), prompt.c_str());
                 Set(s, VAR(fsm_state), "REMAP [INIT]");
             });
        Call(BUILTIN(io_clear), self, other);
    }
    else if (StateIs(id, "button_back"))
        CallScript(Script::scr_gui_goto_menu, self, other,
                   {GetGlobalReal(VAR(PAUSE_GAMEPLAY)) > 0.5 ? "MENU PAUSE [INI]" : "MENU OPTIONS [INI]"});
    return result;
}
