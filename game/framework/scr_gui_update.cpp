// The GUI layer takes the port's size; its rectangle keeps the same insets as the stage's.
#include "game/Game.h"

using namespace Game;

// Sizes the GUI layer from port 0, then derives the edges, the size and the centre in that order,
// as each step reads the globals of the one before. The port sizes must already be set on self, as
// scr_view_init does.
GAME_SCRIPT(scr_gui_update)
{
    trace.Line(1);
    const Value portWidth = GetAt(self, VAR(view_wport), 0);
    const Value portHeight = GetAt(self, VAR(view_hport), 0);
    Call(BUILTIN(display_set_gui_size), self, other, {portWidth, portHeight});
    trace.Line(2);
    const Value os = GetGlobal(VAR(DEVICE_OS));
    if (StateIs(os, "WINDOWS") || StateIs(os, "IOS"))
    {
        const double inset = StateIs(os, "WINDOWS") ? 2 : 0;
        SetGlobal(VAR(GUI_TOP), 1);
        SetGlobal(VAR(GUI_BOTTOM), portHeight.Real() - inset);
        SetGlobal(VAR(GUI_LEFT), 1);
        // With a port 960 wide, Windows gets 958 here and a width of 957 below; iOS gets 960 and
        // 959.
        SetGlobal(VAR(GUI_RIGHT), portWidth.Real() - inset);
    }
    trace.Line(3);
    // Other systems get here too, with the edges their globals already held.
    SetGlobal(VAR(GUI_WIDTH), GetGlobalReal(VAR(GUI_RIGHT)) - GetGlobalReal(VAR(GUI_LEFT)));
    SetGlobal(VAR(GUI_HEIGHT), GetGlobalReal(VAR(GUI_BOTTOM)) - GetGlobalReal(VAR(GUI_TOP)));
    SetGlobal(VAR(GUI_CENTER_X), Call(BUILTIN(round), self, other, {GetGlobalReal(VAR(GUI_WIDTH)) * 0.5}));
    SetGlobal(VAR(GUI_CENTER_Y), Call(BUILTIN(round), self, other, {GetGlobalReal(VAR(GUI_HEIGHT)) * 0.5}));
    SetGlobal(VAR(GUI_CENTER), GetGlobal(VAR(GUI_CENTER_X)));
    SetGlobal(VAR(GUI_MIDDLE), GetGlobal(VAR(GUI_CENTER_Y)));
    return result;
}
