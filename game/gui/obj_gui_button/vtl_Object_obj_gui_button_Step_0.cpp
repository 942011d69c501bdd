// The button follows its window, takes the focus when the mouse moves onto it, sinks while held and fires
// its callback once on a release over it, or on Enter, Space or a face button while it has the focus.
#include "game/gui/GuiWidget.h"

using namespace Game;

// The order of the returns matters: a locked or deactivated button still moves with its window,
// but keeps its old hover, focus and mouse values until a Step gets past them.
GAME_EVENT(vtl_Object_obj_gui_button_Step_0)
{
    trace.Line(1);
    // Resets x and y from the window, which also undoes the shift Draw left in them; without it a
    // focused button would creep further each frame.
    if (!GuiFollowParent(self, other)) return;
    const Value parent = Get(self, VAR(my_parent));
    trace.Line(3);
    if (GetOn(parent, VAR(is_locked)).Truth())
    {
        Set(self, VAR(is_locked), 1);
        return;
    }
    // The window's state overrides the button's own, so a lock set on the button alone lasts only
    // until its next Step.
    Set(self, VAR(is_locked), 0);
    trace.Line(4);
    if (GetReal(self, VAR(is_deactivated)) > 0.5) return;
    trace.Line(5);
    Set(self, VAR(visible), 1);
    const double buttonId = GetReal(self, VAR(my_button_id));
    auto loseFocusIfElsewhere = [&]
    {
        if (!Equal(GetOn(parent, VAR(active_button)).Real(), buttonId))
        {
            Set(self, VAR(is_hover), 0);
            Set(self, VAR(is_active), 0);
        }
    };
    // Read before the mouse code can write active_button. If the focus is 2 and the pointer moves
    // onto button 3 as Enter goes down, button 3 becomes active but heldFocus stays false, so the
    // key does not fire it.
    const bool heldFocus = GuiHeldFocus(self);
    trace.Line(6);
    loseFocusIfElsewhere();
    trace.Line(7);
    auto mouseX = [&] { return Call(BUILTIN(device_mouse_x_to_gui), self, other, {0}); };
    auto mouseY = [&] { return Call(BUILTIN(device_mouse_y_to_gui), self, other, {0}); };
    auto hover = [&] { return CallScript(Script::scr_mouse_hover, self, other).Truth(); };
    const double mx = mouseX().Real(), my = mouseY().Real();
    if (!Equal(mx, GetReal(self, VAR(last_mouse_x))) || !Equal(my, GetReal(self, VAR(last_mouse_y))))
    {
        Set(self, VAR(is_hover), 0);
        if (hover())
        {
            Set(self, VAR(is_hover), 1);
            Set(self, VAR(is_active), 1);
            SetOn(parent, VAR(active_button), buttonId);
        }
        else
            Set(self, VAR(is_selected), 0);
    }
    else
        loseFocusIfElsewhere();
    trace.Line(8);
    // Stored ahead of the drop-down return, so movement made while it is open is not taken for new
    // movement after it closes.
    Set(self, VAR(last_mouse_x), mouseX());
    Set(self, VAR(last_mouse_y), mouseY());
    trace.Line(9);
    // While the cross-promotion drop-down is open the buttons take the focus but never fire.
    if (Call(BUILTIN(instance_exists), self, other, {Object::obj_online_ads_dropDown}).Truth()) return;
    trace.Line(10);
    const bool active = GetReal(self, VAR(is_active)) > 0.5, hovering = GetReal(self, VAR(is_hover)) > 0.5;
    if (active && hovering && Call(BUILTIN(mouse_check_button), self, other, {1}).Truth())
        Set(self, VAR(is_selected), 1);
    trace.Line(11);
    if (active)
    {
        auto key = [&]
        {
            return Call(BUILTIN(keyboard_check_pressed), self, other, {13}).Truth() ||
                   Call(BUILTIN(keyboard_check_pressed), self, other, {32}).Truth() ||
                   Call(BUILTIN(gamepad_button_check_pressed), self, other, {0, 32769}).Truth() ||
                   Call(BUILTIN(gamepad_button_check_pressed), self, other, {0, 32771}).Truth();
        };
        const bool activated =
            (hovering && Call(BUILTIN(mouse_check_button_released), self, other, {1}).Truth()) || (heldFocus && key());
        if (activated)
        {
            Set(self, VAR(is_selected), 1);
            // Holds back a second call until the flag is cleared by a mouse release over the
            // button; a click's own release does that further down in this same Step.
            if (!(GetReal(self, VAR(has_executed)) > 0.5))
            {
                const Value sound = CallScript(Script::scr_audio_play, self, other, {Sound::sfx_combo_001});
                Set(self, VAR(id_sfx_menu), sound);
                Call(BUILTIN(audio_sound_pitch), self, other, {sound, 2});
                Call(BUILTIN(audio_sound_gain), self, other, {sound, 0.25, 0});
                Call(BUILTIN(script_execute), self, other, {Get(self, VAR(my_callback)), Get(self, VAR(my_id))});
                Set(self, VAR(has_executed), 1);
                // Cleared after the callback, so a lock the callback puts on this button is
                // dropped here, while one on the window is copied again next Step.
                Set(self, VAR(is_active), 0);
                Set(self, VAR(is_locked), 0);
            }
        }
    }
    trace.Line(12);
    // Tests the pointer afresh and ignores focus, because is_hover changes on movement or loss of
    // focus and may not match where the pointer rests.
    if (hover() && Call(BUILTIN(mouse_check_button_released), self, other, {1}).Truth())
    {
        Set(self, VAR(has_executed), 0);
        Set(self, VAR(is_selected), 0);
        Set(self, VAR(is_active), 0);
        Set(self, VAR(is_locked), 0);
    }
}
