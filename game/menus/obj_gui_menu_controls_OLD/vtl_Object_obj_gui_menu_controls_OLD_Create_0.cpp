// The oldest controls page: the same buttons, answering to their own callback.
#include "game/menus/ControlsScreen.h"

using namespace Game;

// Lays out one button per entry of the shared action table, labelled with the bindings in force,
// then the gamepad line and the back button. The window, not the screen object, holds the remap
// state that the Step event works on, so everything is created and reset while running as the
// window. The action buttons are also kept under names of their own.
GAME_EVENT(vtl_Object_obj_gui_menu_controls_OLD_Create_0)
{
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    trace.Line(1);
    Set(self, VAR(is_alive), 1);
    const Value window =
        MenuCreateWindow(self, other, large * 1.3, large * 1.3, LanguageText(TextId::controls_title), "DEFAULT");
    trace.Line(3);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             Set(s, VAR(is_remapping), 0);
             MenuAddNavigator(s, o);
             const ControlsAction* actions = ControlsActions();
             // The order has to follow the action table, because k - 1 indexes both: k = 3 takes
             // the third action and fills button_input_action1.
             const VariableSlotRecord* copies[7] = {&VAR(button_input_left),    &VAR(button_input_right),
                                                    &VAR(button_input_action1), &VAR(button_input_action2),
                                                    &VAR(button_input_action3), &VAR(button_input_action4),
                                                    &VAR(button_input_pause)};
             for (int32_t k = 1; k <= 7; ++k)
             {
                 const ControlsAction& a = actions[k - 1];
                 MenuAddButton(s, o,
                               {double(k), 0, a.row,
                                ControlsBindingText(s, o, LanguageText(a.name), GetGlobal(*a.key), GetGlobal(*a.pad)),
                                large * 1.16, tiny * 0.6, a.id, Script::scr_callback_menu_controls_OLD});
             }
             // A second loop, since it reads back the handles that adding the buttons has put into
             // my_array at 1 to 7.
             for (int32_t k = 1; k <= 7; ++k) Set(s, *copies[k - 1], GetAt(s, VAR(my_array), k));
             // Only the pad in slot 0 is looked at, the same slot the remap polls.
             const bool pad = Call(BUILTIN(gamepad_is_connected), s, o, {0}).Truth();
             Set(s, VAR(label_gamepad_detect),
                 CallScript(Script::scr_gui_create_label, s, o,
                            {0, 3.9, LanguageText(pad ? TextId::gamepad_connected : TextId::gamepad_not_connected),
                             "FONT_DEFAULT_SMALL", -1, -1, "SELECTED", 1, 1, 0}));
             Set(s, VAR(gamepad_detect), 0);
             // 8 continues the index run after the seven actions.
             MenuAddButton(s, o,
                           {8, 0, 5.3, LanguageText(TextId::button_back), large * 1.15, tiny * 0.6, "button_back",
                            Script::scr_callback_menu_controls_OLD});
             Set(s, VAR(active_button), 1);
             Set(s, VAR(which_key), 0);
             Set(s, VAR(which_button), 0);
             // At 0 the Step event skips its countdown; a value left above zero would make it end
             // a remap nobody began.
             Set(s, VAR(timer_key_in_use), 0);
             Set(s, VAR(state_remap), "");
         });
    trace.Line(4);
    MenuSlideIn(self, other);
}
