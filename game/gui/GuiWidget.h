// What the widgets and their builders share: the grid that places a widget inside its creator, the lock of
// everything a target names, and the first lines of every widget's Step.
#pragma once

#include "game/Game.h"

// The slot records live at global scope, and so do these helpers.

// One grid unit is GUI_RULER_TINY x 0.65 pixels; unit (0, 0) is the creator's centre.
inline double GuiGridOffset(double units, double creatorSize)
{
    return Game::GetGlobalReal(VAR(GUI_RULER_TINY)) * 0.65 * units + creatorSize * 0.5;
}

// is_locked on every instance the target names; an id that no longer exists, or that is no integer, is
// visited by nobody.
inline void GuiLockTarget(CInstance* self, CInstance* other, const Game::Value& target, bool locked)
{
    Game::Set(self, VAR(which_window), target);
    CInstance* s = self;
    CInstance* o = other;
    Game::With(Game::WithTarget(target.Real()), s, o, [&] { Game::Set(s, VAR(is_locked), locked ? 1 : 0); });
}

// A widget without its parent destroys itself (answering false); otherwise it takes its place beside the
// parent, whose position is read as the parent's Step left it.
inline bool GuiFollowParent(CInstance* self, CInstance* other)
{
    const Game::Value parent = Game::Get(self, VAR(my_parent));
    if (!Game::Call(BUILTIN(instance_exists), self, other, {parent}).Truth())
    {
        Game::Call(BUILTIN(instance_destroy), self, other);
        return false;
    }
    Game::Set(self, VAR(x), Game::GetOn(parent, VAR(x)).Real() + Game::GetReal(self, VAR(my_x)));
    Game::Set(self, VAR(y), Game::GetOn(parent, VAR(y)).Real() + Game::GetReal(self, VAR(my_y)));
    return true;
}

// A new widget remembers where the mouse is, in the GUI coordinates its Step compares, so that only a later
// movement takes the focus: a pointer resting in a scaled window, or parked outside it, moves nothing.
inline void GuiRememberMouse(CInstance* self, CInstance* other)
{
    Game::Set(self, VAR(last_mouse_x), Game::Call(BUILTIN(device_mouse_x_to_gui), self, other, {0}));
    Game::Set(self, VAR(last_mouse_y), Game::Call(BUILTIN(device_mouse_y_to_gui), self, other, {0}));
}

// The debug positioner of a widget just built, created at the caller's place (debug mode only).
inline void GuiAttachPositioner(CInstance* self, CInstance* other, const Game::Value& widget)
{
    const Game::Value positioner =
        Game::Call(BUILTIN(instance_create), self, other,
                   {Game::Get(self, VAR(my_x)), Game::Get(self, VAR(my_y)), Object::obj_gui_debug_positioner});
    Game::Set(self, VAR(my_debug_positioner), positioner);
    Game::SetOn(positioner, VAR(my_parent), widget);
}

// An icon's sprite for the current asset size, at the asset scale, which also becomes its rest scale.
inline void GuiIconPickSprite(CInstance* self, CInstance* other)
{
    const Game::Value sprite = Game::CallScript(
        Script::scr_skeleton_init, self, other,
        {Game::Get(self, VAR(SPR_sprite_100)), Game::Get(self, VAR(SPR_sprite_50)), Game::Get(self, VAR(SPR_sprite_25)),
         Game::Get(self, VAR(SPR_sprite_15)), Game::GetGlobal(VAR(ASSET_SCALE))});
    Game::Set(self, VAR(SPR_sprite), sprite);
    Game::Set(self, VAR(sprite_index), sprite);
    Game::Set(self, VAR(my_image_xscale), Game::Get(self, VAR(image_xscale)));
    Game::Set(self, VAR(my_image_yscale), Game::Get(self, VAR(image_yscale)));
}

// Input shared by the widgets that fire on a key: Enter, Space or one of the pad's three action buttons went
// down (or, with released, came up) in this Step.
inline bool GuiActionKey(CInstance* self, CInstance* other, bool released)
{
    const BuiltinSlotRecord& key = released ? BUILTIN(keyboard_check_released) : BUILTIN(keyboard_check_pressed);
    const BuiltinSlotRecord& pad =
        released ? BUILTIN(gamepad_button_check_released) : BUILTIN(gamepad_button_check_pressed);
    return Game::Call(key, self, other, {13}).Truth() || Game::Call(key, self, other, {32}).Truth() ||
           Game::Call(pad, self, other, {0, Game::GetGlobal(VAR(INPUT_ACTION1_BIND_GP))}).Truth() ||
           Game::Call(pad, self, other, {0, Game::GetGlobal(VAR(INPUT_ACTION2_BIND_GP))}).Truth() ||
           Game::Call(pad, self, other, {0, Game::GetGlobal(VAR(INPUT_ACTION3_BIND_GP))}).Truth();
}

// Whether the widget holds its window's focus as its Step begins. Only then does an action key reach it: a key
// pressed in the frame the mouse moves onto another widget is the focused widget's alone, not both widgets'.
inline bool GuiHeldFocus(CInstance* self)
{
    return Game::Equal(Game::GetOn(Game::Get(self, VAR(my_parent)), VAR(active_button)).Real(),
                       Game::GetReal(self, VAR(my_button_id)));
}

// A flag truncated to an integer, as some of the widgets test is_active and is_hover.
inline bool GuiFlag(CInstance* self, const VariableSlotRecord& variable)
{
    return Game::ToIndex(Game::GetReal(self, variable)) > 0;
}

// The focus number and the four neighbours of a widget, from five consecutive builder arguments.
inline void GuiSetFocusLinks(CInstance* widget, const Game::Value (&ids)[5])
{
    Game::Set(widget, VAR(my_button_id), ids[0]);
    Game::Set(widget, VAR(my_button_id_up), ids[1]);
    Game::Set(widget, VAR(my_button_id_down), ids[2]);
    Game::Set(widget, VAR(my_button_id_left), ids[3]);
    Game::Set(widget, VAR(my_button_id_right), ids[4]);
}

// The focus rules the toggle, slider and radio option share: another widget's focus clears this one's, and
// a mouse movement into the hot area takes the focus (off the hot area: offHot runs). The mouse seen is kept
// for the next Step.
template <typename Hot, typename OffHot> void GuiTrackFocus(CInstance* self, CInstance* other, Hot hot, OffHot offHot)
{
    const Game::Value parent = Game::Get(self, VAR(my_parent));
    const double buttonId = Game::GetReal(self, VAR(my_button_id));
    auto loseFocusIfElsewhere = [&]
    {
        if (!Game::Equal(Game::GetOn(parent, VAR(active_button)).Real(), buttonId))
        {
            Game::Set(self, VAR(is_hover), 0);
            Game::Set(self, VAR(is_active), 0);
        }
    };
    loseFocusIfElsewhere();
    auto mouseX = [&] { return Game::Call(BUILTIN(device_mouse_x_to_gui), self, other, {0}); };
    auto mouseY = [&] { return Game::Call(BUILTIN(device_mouse_y_to_gui), self, other, {0}); };
    if (!Game::Equal(mouseX().Real(), Game::GetReal(self, VAR(last_mouse_x))) ||
        !Game::Equal(mouseY().Real(), Game::GetReal(self, VAR(last_mouse_y))))
    {
        Game::Set(self, VAR(is_hover), 0);
        if (hot())
        {
            Game::Set(self, VAR(is_hover), 1);
            Game::Set(self, VAR(is_active), 1);
            Game::SetOn(parent, VAR(active_button), buttonId);
        }
        else
            offHot();
    }
    else
        loseFocusIfElsewhere();
    Game::Set(self, VAR(last_mouse_x), mouseX());
    Game::Set(self, VAR(last_mouse_y), mouseY());
}

// Inclusive bounds within the comparison epsilon, as the widgets' hot areas test them.
inline bool GuiAtLeast(double a, double b)
{
    return a > b || Game::Equal(a, b);
}
inline bool GuiAtMost(double a, double b)
{
    return a < b || Game::Equal(a, b);
}

// The first lines of the toggle's and the slider's Step: follow the window (or go with it), take its lock
// (answering false: the Step ends there), else show.
inline bool GuiWidgetStepBegin(CInstance* self, CInstance* other)
{
    if (!GuiFollowParent(self, other)) return false;
    if (Game::GetOn(Game::Get(self, VAR(my_parent)), VAR(is_locked)).Truth())
    {
        Game::Set(self, VAR(is_locked), 1);
        return false;
    }
    Game::Set(self, VAR(visible), 1);
    return true;
}

// Whether the GUI-space mouse lies in the rectangle, edges included, each bound reading the mouse anew.
inline bool GuiMouseIn(CInstance* self, CInstance* other, double left, double right, double top, double bottom)
{
    auto mx = [&] { return Game::Call(BUILTIN(device_mouse_x_to_gui), self, other, {0}).Real(); };
    auto my = [&] { return Game::Call(BUILTIN(device_mouse_y_to_gui), self, other, {0}).Real(); };
    return GuiAtLeast(mx(), left) && GuiAtMost(mx(), right) && GuiAtLeast(my(), top) && GuiAtMost(my(), bottom);
}

// What a builder reads of its caller (normally a window) before it places the new widget.
struct GuiCaller
{
    Game::Value id;
    double depth, x, y, width, height;
};
inline GuiCaller GuiCallerOf(CInstance* self)
{
    using namespace Game;
    return {Get(self, VAR(id)),         GetReal(self, VAR(depth)),    GetReal(self, VAR(my_x)),
            GetReal(self, VAR(my_y)),   GetReal(self, VAR(my_width)), GetReal(self, VAR(my_height))};
}

// A builder's new widget, created at (0, 0) and kept in the caller's my_child.
inline Game::Value GuiCreateChild(CInstance* self, CInstance* other, int32_t object)
{
    const Game::Value child = Game::Call(BUILTIN(instance_create), self, other, {0, 0, object});
    Game::Set(self, VAR(my_child), child);
    return child;
}
