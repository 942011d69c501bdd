// The remap of one action: after its button is pressed, every button waits while the next key or pad button
// is captured; one that another action uses is refused with a notice for 35 Steps, any other becomes the
// action's binding at once. The gamepad line and the texts follow the pad's connection.
#include "game/menus/ControlsScreen.h"

using namespace Game;

static void EntryStates(CInstance* window, CInstance* other)
{
    const Value state = Get(window, VAR(fsm_state));
    const Value focused = GetAt(window, VAR(my_array), ToIndex(GetReal(window, VAR(active_button))));
    if (StateIs(state, "REMAP [INIT]"))
    {
        SetOn(Get(window, VAR(my_array_input)), VAR(can_be_used), 0);
        SetOn(focused, VAR(is_active), 1);
        Set(window, VAR(fsm_state), "REMAP [STEP]");
    }
    else if (StateIs(state, "TAKEN [INIT]"))
    {
        SetOn(focused, VAR(my_text), LanguageText(TextId::controls_already_in_use));
        Set(window, VAR(timer_is_taken), 35);
        Set(window, VAR(fsm_state), "TAKEN [STEP]");
    }
    else if (StateIs(state, "RESTORE [INIT]"))
    {
        SetOn(Get(window, VAR(my_array_input)), VAR(can_be_used), 1);
        const int32_t count = ToIndex(Call(BUILTIN(array_length_1d), window, other, {Get(window, VAR(my_array))}).Real());
        for (Set(window, VAR(id_which_button), 1); GetReal(window, VAR(id_which_button)) < count;
             Set(window, VAR(id_which_button), GetReal(window, VAR(id_which_button)) + 1))
        {
            const Value button = GetAt(window, VAR(my_array), ToIndex(GetReal(window, VAR(id_which_button))));
            for (const VariableSlotRecord* flag :
                 {&VAR(is_locked), &VAR(is_locked_last), &VAR(is_hover), &VAR(is_active), &VAR(is_selected),
                  &VAR(has_executed), &VAR(is_deactivated)})
                SetOn(button, *flag, 0);
        }
        Set(window, VAR(fsm_state), "NONE");
    }
}

static void Remap(CInstance* window, CInstance* other)
{
    ControlsCapture(window, other);
    if (!(ToIndex(GetReal(window, VAR(which_key))) > 0 || ToIndex(GetReal(window, VAR(which_button))) > 0)) return;
    Call(BUILTIN(io_clear), window, other);
    if (ControlsTaken(window)) Set(window, VAR(fsm_state), "TAKEN [INIT]");
    if (StateIs(window, VAR(fsm_state), "TAKEN [INIT]")) return;
    ControlsStore(window);
    const double active = GetReal(window, VAR(active_button));
    ControlsShowBinding(window, other, ToIndex(active));
    for (int32_t k = 1; k <= 7; ++k)
    {
        if (!Equal(active, k)) continue;
        const ControlsAction& a = ControlsActions()[k - 1];
        const Value key = GetAt(window, VAR(array_controls), At(k, 0));
        const Value pad = GetAt(window, VAR(array_controls), At(k, 1));
        if (!Equal(GetGlobalReal(*a.key), key.Real())) SetGlobal(*a.key, key);
        if (!Equal(GetGlobalReal(*a.pad), pad.Real())) SetGlobal(*a.pad, pad);
    }
    Set(window, VAR(fsm_state), "RESTORE [INIT]");
}

GAME_EVENT(vtl_Object_obj_gui_menu_controls_Step_0)
{
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(GetReal(self, VAR(my_window))), s, o,
         [&]
         {
             trace.Line(1);
             if (ControlsFollowPad(s, o))
             {
                 const int32_t count =
                     ToIndex(Call(BUILTIN(array_length_1d), s, o, {Get(s, VAR(my_array))}).Real());
                 for (Set(s, VAR(which_input), 1); GetReal(s, VAR(which_input)) < count - 1;
                      Set(s, VAR(which_input), GetReal(s, VAR(which_input)) + 1))
                     ControlsShowBinding(s, o, ToIndex(GetReal(s, VAR(which_input))));
             }
             trace.Line(2);
             // The capture starts on the Step after the one that asked for it: the button that asked may have
             // stepped before the screen, and its pad button still reads as pressed in this Step (clearing the
             // input clears only the keyboard and the mouse), so it would be taken as the new binding.
             const bool asked = StateIs(s, VAR(fsm_state), "REMAP [INIT]");
             EntryStates(s, o);
             trace.Line(3);
             const Value state = Get(s, VAR(fsm_state));
             if (StateIs(state, "REMAP [STEP]"))
             {
                 if (!asked) Remap(s, o);
             }
             else if (StateIs(state, "TAKEN [STEP]"))
             {
                 if (GetReal(s, VAR(timer_is_taken)) > 0.5)
                     Set(s, VAR(timer_is_taken), GetReal(s, VAR(timer_is_taken)) - 1);
                 else
                 {
                     ControlsShowBinding(s, o, ToIndex(GetReal(s, VAR(active_button))));
                     Set(s, VAR(fsm_state), "RESTORE [INIT]");
                 }
             }
         });
}
