// An option that is on turns the rest of its group off while its window is open. It follows its window, takes
// the focus when the mouse moves over it, and on a click or an action key while focused becomes the group's
// choice and tells the callback once, until a release re-arms it.
#include "game/gui/GuiWidget.h"

using namespace Game;

// Every other option with this option's id string, in any window, goes off.
static void TurnOthersOff(CInstance* self, CInstance* other)
{
    const Value group = Get(self, VAR(my_id));
    const int32_t own = Instance_GetID(self);
    CInstance* s = self;
    CInstance* o = other;
    With(Object::obj_gui_radio, s, o,
         [&]
         {
             if (Instance_GetID(s) == own) return;
             const Value id = Get(s, VAR(my_id));
             const bool same = group.Text() != nullptr
                                   ? StateIs(id, group.Text())
                                   : id.Text() == nullptr && id.IsNumber() && Equal(id.Real(), group.Real());
             if (same) Set(s, VAR(my_status), 0);
         });
}

GAME_EVENT(vtl_Object_obj_gui_radio_Step_0)
{
    trace.Line(1);
    const Value parent = Get(self, VAR(my_parent));
    if (!Call(BUILTIN(instance_exists), self, other, {parent}).Truth())
    {
        Call(BUILTIN(instance_destroy), self, other);
        return;
    }
    // A window that is closing keeps its look but no longer speaks for the group: the same screen opened again
    // while the old one slides out must keep the choice its own options show.
    const bool locked = GetOn(parent, VAR(is_locked)).Truth();
    trace.Line(2);
    if (!locked && GetReal(self, VAR(my_status)) > 0.5) TurnOthersOff(self, other);
    trace.Line(3);
    GuiFollowParent(self, other);
    trace.Line(4);
    if (locked) return;
    trace.Line(5);
    Set(self, VAR(visible), 1);
    trace.Line(6);
    const double ruler = GetGlobalReal(VAR(GUI_RULER_TINY)), offset = GetGlobalReal(VAR(GUI_OFFSET_X));
    const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
    const double width = GetReal(self, VAR(my_width)), height = GetReal(self, VAR(my_height));
    auto hot = [&]
    {
        return GuiMouseIn(self, other, x - width - ruler * 0.3 + offset, x + ruler * 0.35 + offset, y - height * 0.5,
                          y + height * 0.5);
    };
    const bool heldFocus = GuiHeldFocus(self);
    GuiTrackFocus(self, other, hot, [] {});
    trace.Line(9);
    if (GuiFlag(self, VAR(is_active)) &&
        ((GuiFlag(self, VAR(is_hover)) && Call(BUILTIN(mouse_check_button_released), self, other, {1}).Truth()) ||
         (heldFocus && GuiActionKey(self, other, false))))
    {
        Set(self, VAR(my_status), GetReal(self, VAR(my_status)) > 0.5 ? 0 : 1);
        if (!(GetReal(self, VAR(has_executed)) > 0.5))
        {
            Set(self, VAR(my_status), 1);
            TurnOthersOff(self, other);
            Call(BUILTIN(script_execute), self, other, {Get(self, VAR(my_callback)), Get(self, VAR(my_id))});
            Set(self, VAR(has_executed), 1);
        }
    }
    trace.Line(10);
    const bool rearmArea =
        GuiMouseIn(self, other, x - width - ruler * 0.3 + offset, x + ruler * 0.5 + offset, y - height * 0.5,
                   y + height * 0.6);
    if ((rearmArea && Call(BUILTIN(mouse_check_button_released), self, other, {1}).Truth()) ||
        GuiActionKey(self, other, true))
        Set(self, VAR(has_executed), 0);
}
