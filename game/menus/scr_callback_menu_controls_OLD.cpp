// The oldest controls page's buttons: an action button (while no countdown runs) starts its remap and shows
// the action's own prompt; back leaves.
#include "game/menus/ControlsScreen.h"

using namespace Game;

// Looks the given id up among seven actions by index and, on a match, hands the action's name to
// scr_input_remap and writes the waiting prompt on the button itself. An id that matches none
// falls through to the back button, and any other id changes nothing.
GAME_SCRIPT(scr_callback_menu_controls_OLD)
{
    trace.Line(1);
    Set(self, VAR(which_callback), Argument(argumentCount, arguments, 0));
    const Value id = Get(self, VAR(which_callback));
    // Paired by index with ControlsActions(), so both must keep the same order: a match at k = 2
    // remaps "ACTION1" and shows the jump text.
    static const struct
    {
        const char* name;
        int32_t prompt;
    } remaps[7] = {{"LEFT", TextId::oldest_action_move_left},
                   {"RIGHT", TextId::oldest_action_move_right},
                   {"ACTION1", TextId::oldest_action_jump},
                   {"ACTION2", TextId::oldest_action_breathe_fire},
                   {"ACTION3", TextId::oldest_action_eat},
                   {"ACTION4", TextId::oldest_action_rage},
                   {"PAUSE", TextId::pause_title}};
    trace.Line(2);
    for (int32_t k = 0; k < 7; ++k)
    {
        if (!StateIs(id, ControlsActions()[k].id)) continue;
        // A press during the parent's countdown is dropped here, before the remap starts or the
        // text changes.
        if (GetOn(Get(self, VAR(my_parent)), VAR(timer_key_in_use)).Real() > 0.5) return result;
        CallScript(Script::scr_input_remap, self, other, {remaps[k].name});
        const std::string prompt = ControlsText(LanguageText(TextId::controls_waiting_before)) +
                                   ControlsText(LanguageText(remaps[k].prompt)) +
                                   ControlsText(LanguageText(TextId::controls_waiting_after));
        Set(self, VAR(my_text), prompt.c_str());
        return result;
    }
    if (StateIs(id, "button_back"))
        CallScript(Script::scr_gui_goto_menu, self, other,
                   {GetGlobalReal(VAR(PAUSE_GAMEPLAY)) > 0.5 ? "MENU PAUSE [INI]" : "MENU OPTIONS [INI]"});
    return result;
}
