// The slider follows its window and takes the focus when the mouse moves over its track; pressed there and
// held, the value follows the mouse on a whole-number grid within the range, and a release (of the mouse, a
// move action, an arrow key or the pad's left or right) while focused tells the callback, as the release of a
// drag or of a key that moved the value does once the focus has gone elsewhere, and the window's lock does
// when the page leaves before that release.
#include "game/gui/GuiWidget.h"

using namespace Game;

static void ValueFromMouse(CInstance* self, CInstance* other)
{
    auto call = [&]<std::size_t N>(const BuiltinSlotRecord& f, const Value(&args)[N])
    { return Call(f, self, other, args).Real(); };
    const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y)), width = GetReal(self, VAR(my_width));
    const double low = GetReal(self, VAR(my_value_min)), high = GetReal(self, VAR(my_value_max));
    const double mx = call(BUILTIN(device_mouse_x_to_gui), {0});
    const double x1 = x - width * 0.5, x2 = x + width * 0.5;
    Set(self, VAR(x1), x1);
    Set(self, VAR(x2), x2);
    const double grid = call(BUILTIN(round), {(high - low) / GetReal(self, VAR(my_value_increment))});
    Set(self, VAR(mouse_grid_x), grid);
    const double slider = call(BUILTIN(round), {mx - GetGlobalReal(VAR(GUI_OFFSET_X))});
    Set(self, VAR(mouse_x_slider), slider);
    const double f = call(BUILTIN(lengthdir_x),
                          {call(BUILTIN(point_distance), {x1, y, slider, y}) /
                               call(BUILTIN(point_distance), {x1, y, x2, y}),
                           call(BUILTIN(point_direction), {x1, y, slider, y}) -
                               call(BUILTIN(point_direction), {x1, y, x2, y})});
    double value = low + f * (high - low);
    value = call(BUILTIN(round), {value / grid}) * grid;
    value = call(BUILTIN(clamp), {value, low, high});
    if (GuiAtMost(mx, x - width * 0.5)) value = low;
    if (GuiAtLeast(mx, x + width * 0.5)) value = high;
    Set(self, VAR(my_value), value);
}

// A page that is leaving (its window locked as a back key or a button closes it) no longer hears the release
// of a drag or of a held key that moved the value: the value shown is told as it locks, once.
static void TellWhatTheLeavingPageShows(CInstance* self, CInstance* other)
{
    const Value parent = Get(self, VAR(my_parent));
    if (!(GetReal(self, VAR(is_selected)) > 0.5) && !(GetReal(self, VAR(is_key_stepped)) > 0.5)) return;
    if (!Call(BUILTIN(instance_exists), self, other, {parent}).Truth() || !GetOn(parent, VAR(is_locked)).Truth())
        return;
    Set(self, VAR(is_selected), 0);
    Set(self, VAR(is_key_stepped), 0);
    Call(BUILTIN(script_execute), self, other, {Get(self, VAR(my_callback)), Get(self, VAR(my_id))});
}

GAME_EVENT(vtl_Object_obj_gui_slider_Step_0)
{
    trace.Line(1);
    TellWhatTheLeavingPageShows(self, other);
    if (!GuiWidgetStepBegin(self, other)) return;
    trace.Line(5);
    const double ruler = GetGlobalReal(VAR(GUI_RULER_TINY)), offset = GetGlobalReal(VAR(GUI_OFFSET_X));
    const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
    const double reach = GetReal(self, VAR(my_width)) * 0.5 + ruler * 0.35;
    auto hot = [&]
    { return GuiMouseIn(self, other, x - reach + offset, x + reach + offset, y - ruler * 0.35, y + ruler * 0.35); };
    auto offHot = [&]
    {
        if (!Call(BUILTIN(mouse_check_button), self, other, {1}).Truth()) Set(self, VAR(is_selected), 0);
    };
    GuiTrackFocus(self, other, hot, offHot);
    trace.Line(8);
    // A drag is the slider's whose track the button went down on: a pointer held since a press elsewhere (the
    // drag of the slider above) passes over it without moving its value.
    if (GuiFlag(self, VAR(is_active)) && GuiFlag(self, VAR(is_hover)) &&
        Call(BUILTIN(mouse_check_button_pressed), self, other, {1}).Truth())
        Set(self, VAR(is_selected), 1);
    trace.Line(9);
    if (GetReal(self, VAR(is_selected)) > 0.5) ValueFromMouse(self, other);
    trace.Line(10);
    // The navigator moves a focused slider with the arrow keys and the pad's left and right whatever the move
    // actions are bound to, so their release tells the callback too: the value shown is the value set.
    auto arrowReleased = [&]
    {
        for (int32_t key : {37, 39})
            if (Call(BUILTIN(keyboard_check_released), self, other, {key}).Truth()) return true;
        for (int32_t button : {32783, 32784})
            if (Call(BUILTIN(gamepad_button_check_released), self, other, {0, button}).Truth()) return true;
        return false;
    };
    // A value that a drag or the held keys moved is told on their release also when the focus left the slider
    // meanwhile (the pointer passing over another widget during the drag, a roll of the pad from right to down).
    const bool focused = GetReal(self, VAR(is_active)) > 0.5;
    const bool dragged = GetReal(self, VAR(is_selected)) > 0.5;
    const bool stepped = GetReal(self, VAR(is_key_stepped)) > 0.5;
    auto mouseReleased = [&] { return Call(BUILTIN(mouse_check_button_released), self, other, {1}).Truth(); };
    if ((focused && (mouseReleased() || ToIndex(GetGlobalReal(VAR(INPUT_LEFT_RELEASED))) > 0 ||
                     ToIndex(GetGlobalReal(VAR(INPUT_RIGHT_RELEASED))) > 0 || arrowReleased())) ||
        (!focused && ((dragged && mouseReleased()) || (stepped && arrowReleased()))))
    {
        Set(self, VAR(is_selected), 0);
        Set(self, VAR(is_key_stepped), 0);
        Call(BUILTIN(script_execute), self, other, {Get(self, VAR(my_callback)), Get(self, VAR(my_id))});
    }
}
