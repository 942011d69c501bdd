// Sizes view 0, its port, the window and the application surface from the device type, and makes the room
// the smallest power of two at least twice the port, so the camera never sees past the room's edge.
#include "game/Game.h"

using namespace Game;

// Settles the device type first, since the type picks the port and every later size comes from the
// port: the view copies it, the window and the surface follow, and the room is computed last. The
// port, view and new room sizes are left on self, while the room given as the argument receives
// the final width and height.
GAME_SCRIPT(scr_view_init)
{
    struct Preset
    {
        const char* type;
        double width, height;
    };
    static constexpr Preset presets[] = {
        {"WINDOWS 100 TEST", 3840, 2560}, {"WINDOWS 100", 3840, 2560}, {"WINDOWS 75", 2880, 1920},
        {"WINDOWS 50", 1920, 1280},       {"WINDOWS 25", 960, 640},    {"WINDOWS 15", 480, 320},
        {"IPAD RETINA", 2048, 1536},      {"IPHONE 5", 1136, 640},     {"IPAD", 1024, 768},
        {"IPHONE RETINA", 960, 640},      {"IPHONE", 480, 320},
    };
    const Value room = Argument(argumentCount, arguments, 0);
    trace.Line(1);
    // Must run before the type is read for the table, which has no autodetect row. A display width
    // above 0 turns the type into "WINDOWS 25", so the port becomes 960 by 640.
    if (StateIs(GetGlobal(VAR(DEVICE_TYPE)), "WINDOWS AUTODETECT") &&
        Greater(Call(BUILTIN(display_get_width), self, other).Real(), 0))
        SetGlobal(VAR(DEVICE_TYPE), "WINDOWS 25");
    trace.Line(2);
    const Value type = GetGlobal(VAR(DEVICE_TYPE));
    // A type without a row here leaves the port as it was, and the sizes below are then built from
    // that.
    for (const Preset& preset : presets)
    {
        if (!StateIs(type, preset.type)) continue;
        SetAt(self, VAR(view_wport), 0, preset.width);
        SetAt(self, VAR(view_hport), 0, preset.height);
        break;
    }
    trace.Line(3);
    SetAt(self, VAR(view_xview), 0, 0);
    SetAt(self, VAR(view_yview), 0, 0);
    // The view equals the port, so one room unit covers one port pixel.
    SetAt(self, VAR(view_wview), 0, GetAt(self, VAR(view_wport), 0));
    SetAt(self, VAR(view_hview), 0, GetAt(self, VAR(view_hport), 0));
    trace.Line(4);
    const double viewWidth = GetAt(self, VAR(view_wview), 0).Real();
    const double viewHeight = GetAt(self, VAR(view_hview), 0).Real();
    // A 4K view is drawn into a window a quarter of its size.
    if (StateIs(GetGlobal(VAR(DEVICE_TYPE)), "WINDOWS 100 TEST") || StateIs(GetGlobal(VAR(OPTION_GRAPHICS_SCALE)), "4K"))
        Call(BUILTIN(window_set_size), self, other, {viewWidth * 0.25, viewHeight * 0.25});
    else
        Call(BUILTIN(window_set_size), self, other, {viewWidth, viewHeight});
    trace.Line(5);
    const Value portWidth = GetAt(self, VAR(view_wport), 0);
    const Value portHeight = GetAt(self, VAR(view_hport), 0);
    // The surface keeps the full port size even when the window was made a quarter of it.
    Call(BUILTIN(surface_resize), self, other, {Get(self, VAR(application_surface)), portWidth, portHeight});
    trace.Line(6);
    // Doubles the port and rounds the exponent up: 960 gives 1920, whose log2 of about 10.9
    // becomes 11, so the side is 2048. A port of 3840 gives 8192.
    const auto roomSide = [&](double port) {
        const Value log = Call(BUILTIN(log2), self, other, {port * 2});
        return Call(BUILTIN(power), self, other, {2, Call(BUILTIN(ceil), self, other, {log})});
    };
    Set(self, VAR(room_new_width), roomSide(portWidth.Real()));
    Set(self, VAR(room_new_height), roomSide(portHeight.Real()));
    trace.Line(7);
    Call(BUILTIN(room_set_width), self, other, {room, Get(self, VAR(room_new_width))});
    Call(BUILTIN(room_set_height), self, other, {room, Get(self, VAR(room_new_height))});
    return result;
}
