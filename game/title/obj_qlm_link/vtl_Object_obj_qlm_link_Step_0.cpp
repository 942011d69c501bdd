// The link sits in the bottom-right corner of the GUI, lights up under the mouse and opens the developer's
// page on a left click. It is placed only once: a graphics-scale change rescales it where it is.
#include "game/Game.h"

using namespace Game;

namespace
{
// The developer's page the icon links to.
constexpr const char* kDeveloperPage = "https://skarnhold.example/news";
} // namespace

GAME_EVENT(vtl_Object_obj_qlm_link_Step_0)
{
    trace.Line(1);
    if (Get(self, VAR(change_graphics_scale)).Truth())
    {
        Set(self, VAR(SPR_default),
            CallScript(Script::scr_skeleton_init, self, other,
                       {Sprite::spr_logo_qlm_002_25, Sprite::spr_logo_qlm_002_25, Sprite::spr_logo_qlm_002_25,
                        Sprite::spr_logo_qlm_002_25, GetGlobal(VAR(ASSET_SCALE))}));
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_default)));
    }

    const double right = GetGlobalReal(VAR(GUI_RIGHT)), bottom = GetGlobalReal(VAR(GUI_BOTTOM));
    trace.Line(2);
    if (StateIs(self, VAR(fsm_state), "SPAWN [INI]"))
    {
        Set(self, VAR(visible), 1);
        Set(self, VAR(x), right);
        Set(self, VAR(y), bottom);
        // The origin moves to the sprite's bottom-right corner, on the sprite itself.
        const Value sprite = Get(self, VAR(sprite_index));
        Call(BUILTIN(sprite_set_offset), self, other,
             {sprite, Call(BUILTIN(sprite_get_width), self, other, {sprite}),
              Call(BUILTIN(sprite_get_height), self, other, {sprite})});
        Set(self, VAR(is_selected), 0);
        Set(self, VAR(fsm_state), "IDLE [EXE]");
    }

    trace.Line(3);
    if (StateIs(self, VAR(fsm_state), "IDLE [EXE]"))
    {
        const double mx = Call(BUILTIN(device_mouse_x_to_gui), self, other, {0}).Real();
        const double my = Call(BUILTIN(device_mouse_y_to_gui), self, other, {0}).Real();
        const double offset = GetGlobalReal(VAR(GUI_OFFSET_X));
        const double width = GetReal(self, VAR(sprite_width)), height = GetReal(self, VAR(sprite_height));
        const bool over = !Less(mx, right - width + offset) && !Greater(mx, right + offset) &&
                          !Less(my, bottom - height) && !Greater(my, bottom);
        Set(self, VAR(is_selected), over ? 1 : 0);
        if (over && Call(BUILTIN(mouse_check_button_pressed), self, other, {1}).Truth())
            Call(BUILTIN(url_open), self, other, {kDeveloperPage});
    }

    trace.Line(4);
    Set(self, VAR(depth), Call(BUILTIN(instance_exists), self, other, {Object::obj_gui_menus}).Truth() ? -9999 : -100000);
}
