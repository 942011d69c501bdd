// The oldest remap: the next key or pad button goes straight into the action's bindings unless another
// action uses it; Escape cancels; every remap ends through one countdown that restores the row and the
// buttons.
#include "game/menus/ControlsScreen.h"

using namespace Game;

// The action a remap names, or null.
static int32_t RemapRow(const Value& name)
{
    // The position is the row in the action table, and the button sits one higher in my_array:
    // "ACTION1" gives row 2 and button 3. Reordering the names would bind the wrong action.
    static const char* const names[7] = {"LEFT", "RIGHT", "ACTION1", "ACTION2", "ACTION3", "ACTION4", "PAUSE"};
    for (int32_t k = 0; k < 7; ++k)
        if (StateIs(name, names[k])) return k;
    // Callers test for row >= 0 before they index anything with it.
    return -1;
}

// Rebuilds the text from the global bindings, so it shows a new binding and equally wipes the
// notice that a key is in use.
static void RowLabel(CInstance* window, CInstance* other, int32_t row)
{
    const ControlsAction& a = ControlsActions()[row];
    const Value button = GetAt(window, VAR(my_array), row + 1);
    SetOn(button, VAR(my_text),
          ControlsBindingText(window, other, LanguageText(a.name), GetGlobal(*a.key), GetGlobal(*a.pad)));
}

// Unlocks the buttons from index 1 up, the back button included; index 0 holds none. The counter
// is a variable of the window and is left at the array's length afterwards.
static void ReleaseButtons(CInstance* window, CInstance* other)
{
    const int32_t count = ToIndex(Call(BUILTIN(array_length_1d), window, other, {Get(window, VAR(my_array))}).Real());
    for (Set(window, VAR(id_which_button), 1); GetReal(window, VAR(id_which_button)) < count;
         Set(window, VAR(id_which_button), GetReal(window, VAR(id_which_button)) + 1))
    {
        const Value button = GetAt(window, VAR(my_array), ToIndex(GetReal(window, VAR(id_which_button))));
        SetOn(button, VAR(is_locked), 0);
        SetOn(button, VAR(is_deactivated), 0);
    }
}

// Polled once per Step while a remap is asked for. It returns with is_remapping still up until an
// input arrives, then cancels, binds or refuses. It leaves state_remap alone, because the
// countdown it starts needs the name to find the row.
static void Capture(CInstance* window, CInstance* other)
{
    // The first Step of a wait only begins it: the button that asked may have stepped before the screen, and
    // its pad button still reads as pressed in this Step (clearing the input clears only the keyboard and the
    // mouse), so it would be taken as the new binding.
    if (!(GetReal(window, VAR(is_remapping)) > 0.5))
    {
        Set(window, VAR(is_remapping), 1);
        return;
    }
    Set(window, VAR(which_key), Get(window, VAR(keyboard_lastkey)));
    // The loop does not stop at a hit, so of several buttons pressed in one Step the last in the
    // list wins: 32781 together with 32776 gives 32776.
    for (int32_t button : {32781, 32782, 32783, 32784, 32769, 32770, 32771, 32772, 32773, 32775, 32774, 32776})
        if (Call(BUILTIN(gamepad_button_check_pressed), window, other, {0, button}).Truth())
            Set(window, VAR(which_button), button);
    const double key = GetReal(window, VAR(which_key)), pad = GetReal(window, VAR(which_button));
    if (!(ToIndex(key) > 0 || ToIndex(pad) > 0)) return;
    const int32_t row = RemapRow(Get(window, VAR(state_remap)));
    // Escape is tested before anything is stored, so the old bindings stay; a countdown of 1 ends
    // the remap on the next Step.
    if (Equal(key, 27))
        Set(window, VAR(timer_key_in_use), 1);
    else if (row >= 0)
    {
        bool free = true;
        for (int32_t k = 0; k < 7; ++k)
        {
            // The action's own row is skipped, so pressing the key it already has is accepted
            // rather than refused.
            if (k == row) continue;
            const ControlsAction& a = ControlsActions()[k];
            if (Equal(key, GetGlobalReal(*a.key)) || Equal(pad, GetGlobalReal(*a.pad))) free = false;
        }
        const Value button = GetAt(window, VAR(my_array), row + 1);
        if (free)
        {
            const ControlsAction& a = ControlsActions()[row];
            // Key and pad are stored independently: with key 65 and pad 0 only the key changes and
            // the pad binding stays.
            if (key > 0.5) SetGlobal(*a.key, key);
            if (pad > 0.5) SetGlobal(*a.pad, pad);
            RowLabel(window, other, row);
            SetOn(button, VAR(is_selected), 0);
            SetOn(button, VAR(has_executed), 0);
            Set(window, VAR(timer_key_in_use), 1);
            ReleaseButtons(window, other);
        }
        else
        {
            SetOn(button, VAR(my_text), LanguageText(TextId::controls_already_in_use));
            // The notice stays until the 35th Step from here, when the countdown reaches 0 and the
            // row's text is restored.
            Set(window, VAR(timer_key_in_use), 35);
        }
    }
    // The input is used up, and with is_remapping down the next remap again begins with its
    // waiting Step.
    Call(BUILTIN(io_clear), window, other);
    Set(window, VAR(which_key), 0);
    Set(window, VAR(which_button), 0);
    Set(window, VAR(is_remapping), 0);
}

// Runs as the window and gives the countdown precedence: while it is above zero the body returns
// early, so no input is captured during a notice. The Step that brings it to zero restores the row
// and clears the request; capturing is possible again only from a later Step.
GAME_EVENT(vtl_Object_obj_gui_menu_controls_OLD_Step_0)
{
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(GetReal(self, VAR(my_window))), s, o,
         [&]
         {
             trace.Line(1);
             ControlsFollowPad(s, o);
             trace.Line(2);
             if (GetReal(s, VAR(timer_key_in_use)) > 1e-10)
             {
                 Set(s, VAR(timer_key_in_use), GetReal(s, VAR(timer_key_in_use)) - 1);
                 // The small tolerance stands in for a comparison with zero; a timer of 1 becomes
                 // 0 here and finishes at once.
                 if (GetReal(s, VAR(timer_key_in_use)) <= 1e-10)
                 {
                     Call(BUILTIN(io_clear), s, o);
                     Set(s, VAR(which_key), 0);
                     Set(s, VAR(which_button), 0);
                     Set(s, VAR(is_remapping), 0);
                     // The row must be looked up before state_remap is reset below, or the button
                     // to restore could not be found.
                     const int32_t row = RemapRow(Get(s, VAR(state_remap)));
                     if (row >= 0)
                     {
                         RowLabel(s, o, row);
                         const Value button = GetAt(s, VAR(my_array), row + 1);
                         for (const VariableSlotRecord* v :
                              {&VAR(last_mouse_x), &VAR(last_mouse_y), &VAR(is_selected), &VAR(has_executed)})
                             SetOn(button, *v, 0);
                     }
                     Set(s, VAR(state_remap), "");
                     ReleaseButtons(s, o);
                 }
                 return;
             }
             trace.Line(3);
             if (!StateIs(s, VAR(state_remap), "")) Capture(s, o);
         });
}
