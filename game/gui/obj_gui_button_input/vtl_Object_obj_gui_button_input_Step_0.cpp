// Moves its window's focus with the arrow keys and the pad: a widget's own neighbour wins, a widget without
// one is left by walking the window's list in order (wrapping, skipping locked widgets); on a slider left and
// right change the value instead, repeating while held.
#include "game/Game.h"

using namespace Game;

struct ButtonInputNavigation
{
    CInstance* window;
    CInstance* input;

    Value List() const { return Get(window, VAR(my_array)); }
    int32_t Length() const
    {
        return ToIndex(Call(BUILTIN(array_length_1d), window, input, {List()}).Real());
    }
    Value Current() const
    {
        return GetAt(window, VAR(my_array), ToIndex(GetReal(window, VAR(active_button))));
    }
    bool Pressed(int32_t key, int32_t button) const
    {
        return Call(BUILTIN(keyboard_check_pressed), window, input, {key}).Truth() ||
               Call(BUILTIN(gamepad_button_check_pressed), window, input, {0, button}).Truth();
    }
    bool Held(int32_t key, int32_t button) const
    {
        return Call(BUILTIN(keyboard_check), window, input, {key}).Truth() ||
               Call(BUILTIN(gamepad_button_check), window, input, {0, button}).Truth();
    }

    // Steps through the list until an unlocked widget is found, giving up after the game's loop guard.
    void Search(int32_t direction, const char* bailMessage) const
    {
        SetGlobal(VAR(DO_EXIT), GetGlobal(VAR(DO_EXIT_DEFAULT)));
        do
        {
            SetGlobal(VAR(DO_EXIT), GetGlobalReal(VAR(DO_EXIT)) - 1);
            double active = GetReal(window, VAR(active_button)) + direction;
            const double last = Length() - 1;
            if (direction < 0 && active < 1) active = last;
            if (direction > 0 && active > last) active = 1;
            Set(window, VAR(active_button), active);
        } while (GetOn(Current(), VAR(is_locked)).Truth() && GetGlobalReal(VAR(DO_EXIT)) > 0);
        if (GetGlobalReal(VAR(DO_EXIT)) <= 0) Call(BUILTIN(show_debug_message), window, input, {bailMessage});
    }

    // A neighbour link when the widget has one (taken only while the widget itself is unlocked), else a search.
    void Move(const VariableSlotRecord& neighbour, int32_t direction, const char* bailMessage) const
    {
        const Value current = Current();
        const Value target = GetOn(current, neighbour);
        if (Equal(target.Real(), 0))
            Search(direction, bailMessage);
        else if (!GetOn(current, VAR(is_locked)).Truth())
            Set(window, VAR(active_button), target);
    }

    // One repeat tick of a held slider key; the value moves only when the countdown runs out.
    void Adjust(int32_t sign) const
    {
        const Value slider = Current();
        Set(input, VAR(timer_key_held), GetReal(input, VAR(timer_key_held)) - 1);
        if (GetReal(input, VAR(timer_key_held)) > 0) return;
        const double increment = GetOn(slider, VAR(my_value_increment)).Real();
        const double low = GetOn(slider, VAR(my_value_min)).Real(), high = GetOn(slider, VAR(my_value_max)).Real();
        Set(input, VAR(timer_key_held_init), increment - (high - low) * increment * 0.1 > 2e-10 ? 2 : 4);
        Set(input, VAR(timer_key_held), Get(input, VAR(timer_key_held_init)));
        CInstance* s = window;
        CInstance* o = input;
        With(ToIndex(slider.Real()), s, o,
             [&]
             {
                 const double lo = GetReal(s, VAR(my_value_min)), hi = GetReal(s, VAR(my_value_max));
                 const double step =
                     Call(BUILTIN(round), s, o, {(hi - lo) / GetReal(s, VAR(my_value_increment))}).Real();
                 const double value = GetReal(s, VAR(my_value)) + sign * step;
                 Set(s, VAR(my_value), value);
                 // The key's release tells the callback, even once the focus has moved on.
                 Set(s, VAR(is_key_stepped), 1);
                 if (sign < 0 && value <= lo) Set(s, VAR(my_value), lo);
                 if (sign > 0 && value >= hi) Set(s, VAR(my_value), hi);
             });
    }
};

GAME_EVENT(vtl_Object_obj_gui_button_input_Step_0)
{
    trace.Line(1);
    const Value parent = Get(self, VAR(my_parent));
    if (!Call(BUILTIN(instance_exists), self, other, {parent}).Truth())
    {
        Call(BUILTIN(instance_destroy), self, other);
        return;
    }
    trace.Line(2);
    if (Call(BUILTIN(instance_exists), self, other, {Object::obj_online_ads_dropDown}).Truth()) return;
    if (!(GetReal(self, VAR(can_be_used)) > 0.5)) return;
    trace.Line(3);
    if (GetOn(parent, VAR(is_locked)).Truth()) return;
    trace.Line(4);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(parent.Real()), s, o,
         [&]
         {
             const ButtonInputNavigation nav{s, o};
             trace.Line(5);
             for (Set(s, VAR(which_child), 1); GetReal(s, VAR(which_child)) < nav.Length();
                  Set(s, VAR(which_child), GetReal(s, VAR(which_child)) + 1))
                 SetOn(GetAt(s, VAR(my_array), ToIndex(GetReal(s, VAR(which_child)))), VAR(is_active), 0);
             trace.Line(6);
             if (nav.Pressed(38, 32781)) nav.Move(VAR(my_button_id_up), -1, "Had to bail on INPUT_UP_PRESSED");
             trace.Line(7);
             if (Equal(GetOn(nav.Current(), VAR(object_index)).Real(), Object::obj_gui_slider))
             {
                 if (nav.Held(37, 32783)) nav.Adjust(-1);
                 if (nav.Held(39, 32784)) nav.Adjust(1);
             }
             else
             {
                 if (nav.Pressed(37, 32783))
                     nav.Move(VAR(my_button_id_left), -1, "Had to bail on INPUT_LEFT_PRESSED");
                 if (nav.Pressed(39, 32784))
                     nav.Move(VAR(my_button_id_right), 1, "Had to bail on INPUT_RIGHT_PRESSED");
             }
             trace.Line(8);
             if (nav.Pressed(40, 32782)) nav.Move(VAR(my_button_id_down), 1, "Had to bail on INPUT_DOWN_PRESSED");
             trace.Line(9);
             SetOn(nav.Current(), VAR(is_active), 1);
         });
}
