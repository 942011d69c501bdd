// The graphics page's widgets: each setting takes effect at once (texture filtering, the effects amount, the
// frame-skip add-on, the window mode), and a new graphics scale is tried through a room change, after a
// warning when the display is too small for it.
#include "game/menus/MenuScreen.h"

using namespace Game;

// Whether the display is shorter than a scale needs. The settings name the second scale "HIGH"; the older
// name "MED" is held to the same bound.
static bool ScaleTooLarge(CInstance* self, CInstance* other, const Value& scale)
{
    const double height = Call(BUILTIN(display_get_height), self, other).Real();
    const struct
    {
        const char* name;
        double bound;
    } bounds[] = {{"LOW", 320}, {"MED", 640}, {"HIGH", 640}, {"HD", 1280}, {"4K", 2560}};
    for (const auto& b : bounds)
        if (StateIs(scale, b.name)) return height - b.bound < -1e-10;
    return false;
}

static bool SameValue(const Value& a, const Value& b)
{
    if (a.Text() != nullptr || b.Text() != nullptr)
        return a.Text() != nullptr && b.Text() != nullptr && std::strcmp(a.Text(), b.Text()) == 0;
    return Equal(a.Real(), b.Real());
}

GAME_SCRIPT(scr_callback_menu_graphics)
{
    trace.Line(1);
    Set(self, VAR(which_callback), Argument(argumentCount, arguments, 0));
    const Value id = Get(self, VAR(which_callback));
    // Only the toggles have a status: the radios and the back button call here too.
    auto isOn = [&] { return GetReal(self, VAR(my_status)) > 0.5; };
    trace.Line(2);
    if (StateIs(id, "toggle_anti_aliasing"))
    {
        const bool on = isOn();
        Call(BUILTIN(texture_set_interpolation), self, other, {on ? 1 : 0});
        SetGlobal(VAR(OPTION_GRAPHICS_ANTI_ALIASING), on ? 1 : 0);
    }
    else if (StateIs(id, "radio_effects"))
        SetGlobal(VAR(OPTION_GRAPHICS_EFFECTS), Get(self, VAR(my_value)));
    else if (StateIs(id, "toggle_frame_skipping"))
    {
        const bool on = isOn();
        CallScript(Script::scr_instance_destroy, self, other, {Object::RXF_FrameSkip_obj});
        if (on) Call(BUILTIN(instance_create), self, other, {0, 0, Object::RXF_FrameSkip_obj});
        SetGlobal(VAR(OPTION_GRAPHICS_FRAME_SKIPPING), on ? 1 : 0);
    }
    else if (StateIs(id, "toggle_fullscreen"))
    {
        if (!SameValue(Get(self, VAR(my_status)), GetGlobal(VAR(OPTION_GRAPHICS_FULLSCREEN))))
        {
            const bool on = isOn();
            Call(BUILTIN(window_set_fullscreen), self, other, {on ? 1 : 0});
            SetGlobal(VAR(OPTION_GRAPHICS_FULLSCREEN), on ? 1 : 0);
            // The switch changes no port, and the GUI keeps the size the start gave it, which the texts and
            // rulers of every scale are laid out for: sized again from the port, it would move every screen
            // laid out at start at each scale but "HIGH".
            CallScript(Script::scr_stage_update, self, other);
        }
    }
    else if (StateIs(id, "radio_graphics"))
    {
        const Value scale = Get(self, VAR(my_value));
        if (!SameValue(scale, GetGlobal(VAR(OPTION_GRAPHICS_SCALE))))
        {
            SetGlobal(VAR(OPTION_GRAPHICS_SCALE_LAST), GetGlobal(VAR(OPTION_GRAPHICS_SCALE)));
            SetGlobal(VAR(OPTION_GRAPHICS_SCALE), scale);
            if (ScaleTooLarge(self, other, scale))
                CallScript(Script::scr_gui_goto_menu, self, other, {"MENU GRAPHICS SCALE [INI]"});
            else
            {
                SetGlobal(VAR(OPTION_GRAPHICS_SCALE), scale);
                SetGlobal(VAR(FSM_GAME), "CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]");
                CallScript(Script::scr_instance_destroy, self, other, {GetOn(Get(self, VAR(my_parent)), VAR(my_parent))});
            }
        }
    }
    else if (StateIs(id, "button_back"))
        CallScript(Script::scr_gui_goto_menu, self, other,
                   {GetGlobalReal(VAR(PAUSE_GAMEPLAY)) > 0.5 ? "MENU PAUSE [INI]" : "MENU OPTIONS [INI]"});
    return result;
}
