// The icon follows its window, takes the focus when the mouse moves onto it, pops and fires its callback once
// per press, and eases its scale toward a larger size while focused and back to rest otherwise.
#include "game/gui/GuiWidget.h"

using namespace Game;

// Starts both axes from the present scale but aims at the rest scale times factor, so repeated
// calls do not compound: a rest scale of 0.5 with factor 1.5 aims at 0.75 however large the icon
// is now.
static void TweenScale(CInstance* self, CInstance* other, int32_t ease, double factor)
{
    const Value own = Get(self, VAR(id));
    Set(self, VAR(tween_xscale),
        CallScript(Script::TweenFire, self, other,
                   {own, Script::image_xscale__, 0, ease, Get(self, VAR(image_xscale)),
                    GetReal(self, VAR(my_image_xscale)) * factor, 10}));
    Set(self, VAR(tween_yscale),
        CallScript(Script::TweenFire, self, other,
                   {own, Script::image_yscale__, 0, ease, Get(self, VAR(image_yscale)),
                    GetReal(self, VAR(my_image_yscale)) * factor, 10}));
}

GAME_EVENT(vtl_Object_obj_gui_icon_Step_0)
{
    trace.Line(1);
    // Done ahead of the lock test, so an icon in a locked window still changes its sprite, and
    // ahead of the tweens, which need the new rest scale.
    if (GetReal(self, VAR(change_graphics_scale)) > 0.5) GuiIconPickSprite(self, other);
    trace.Line(2);
    Set(self, VAR(is_alive), 1);
    trace.Line(3);
    if (!GuiFollowParent(self, other)) return;
    const Value parent = Get(self, VAR(my_parent));
    trace.Line(5);
    // Leaving here also skips the easing at the end, so a locked window's icons start no new
    // tween.
    if (GetOn(parent, VAR(is_locked)).Truth())
    {
        Set(self, VAR(is_locked), 1);
        return;
    }
    trace.Line(6);
    // Drops the lock copied from the window in favour of is_locked_last, which Create sets to 0.
    Set(self, VAR(is_locked), Get(self, VAR(is_locked_last)));
    Set(self, VAR(is_locked_last), Get(self, VAR(is_locked)));
    trace.Line(7);
    // An icon that fails this test ignores input but still reaches the easing below, with
    // is_active as it was last left.
    if (!(GetReal(self, VAR(is_locked)) > 0.5) && !(GetReal(self, VAR(is_deactivated)) > 0.5))
    {
        Set(self, VAR(visible), 1);
        const double buttonId = GetReal(self, VAR(my_button_id));
        // Taken before the mouse code can claim the focus, so a key pressed as the pointer arrives
        // does not fire this icon.
        const bool heldFocus = GuiHeldFocus(self);
        auto loseFocusIfElsewhere = [&]
        {
            if (!Equal(GetOn(parent, VAR(active_button)).Real(), buttonId))
            {
                Set(self, VAR(is_hover), 0);
                Set(self, VAR(is_active), 0);
            }
        };
        loseFocusIfElsewhere();
        auto mouseX = [&] { return Call(BUILTIN(device_mouse_x_to_gui), self, other, {0}); };
        auto mouseY = [&] { return Call(BUILTIN(device_mouse_y_to_gui), self, other, {0}); };
        auto hover = [&] { return CallScript(Script::scr_mouse_hover, self, other).Truth(); };
        if (!Equal(mouseX().Real(), GetReal(self, VAR(last_mouse_x))) ||
            !Equal(mouseY().Real(), GetReal(self, VAR(last_mouse_y))))
        {
            Set(self, VAR(is_hover), 0);
            const Value sprite = Get(self, VAR(SPR_sprite));
            // The tweens keep changing the scale, so the size is worked out again before hover()
            // runs: a sprite 200 wide at scale 1.25 gives 250.
            Set(self, VAR(my_width),
                Call(BUILTIN(sprite_get_width), self, other, {sprite}).Real() * GetReal(self, VAR(image_xscale)));
            Set(self, VAR(my_height),
                Call(BUILTIN(sprite_get_height), self, other, {sprite}).Real() * GetReal(self, VAR(image_yscale)));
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
        Set(self, VAR(last_mouse_x), mouseX());
        Set(self, VAR(last_mouse_y), mouseY());
        trace.Line(8);
        const bool active = GuiFlag(self, VAR(is_active)), hovering = GuiFlag(self, VAR(is_hover));
        if (active && hovering && Call(BUILTIN(mouse_check_button), self, other, {1}).Truth())
            Set(self, VAR(is_selected), 1);
        trace.Line(9);
        if (active && ((hovering && Call(BUILTIN(mouse_check_button_released), self, other, {1}).Truth()) ||
                       (heldFocus && GuiActionKey(self, other, false))))
        {
            // The pop and the pressed look come with every activation; has_executed holds back
            // only the callback.
            TweenScale(self, other, Script::EaseOutElastic, 1.5);
            Set(self, VAR(is_selected), 1);
            if (!(GetReal(self, VAR(has_executed)) > 0.5))
            {
                // Unlike the button, the icon keeps is_active after firing; the release below
                // clears it.
                Call(BUILTIN(script_execute), self, other, {Get(self, VAR(my_callback)), Get(self, VAR(my_id))});
                Set(self, VAR(has_executed), 1);
            }
        }
        trace.Line(10);
        // Runs after the firing code, so a click fires and is rearmed in one Step, while a key
        // press stays spent until a release. The key half does not ask for focus: letting go of an
        // action key resets any icon that gets this far.
        if ((hover() && Call(BUILTIN(mouse_check_button_released), self, other, {1}).Truth()) ||
            GuiActionKey(self, other, true))
        {
            Set(self, VAR(has_executed), 0);
            Set(self, VAR(is_selected), 0);
            Set(self, VAR(is_active), 0);
            Set(self, VAR(is_locked), 0);
        }
    }
    trace.Line(11);
    // Reads is_active again because the release code may just have cleared it; after a click the
    // icon therefore heads for its rest scale, not 1.25 times it.
    if (GetReal(self, VAR(is_active)) > 0.5)
        TweenScale(self, other, Script::EaseOutBack, 1.25);
    else
        TweenScale(self, other, Script::EaseOutBack, 1);
}
